// Feeds arbitrary bytes to the reader of shortcut files, as another program may have
// written them. libFuzzer hands each input over in a heap block of exactly its own size,
// so that a read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/shortcut_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    std::u16string target;
    const DWORD dwError = device::ParseShortcutText(reinterpret_cast<const char*>(data), size, target);
    if (dwError == ERROR_SUCCESS) {
        // A target is one line of text with something in it, which a caller can copy
        // whole as a terminated string.
        if (target.empty() || target == u"\"\"" || target.find(u'\0') != std::u16string::npos ||
            target.find(u'\n') != std::u16string::npos)
            std::abort();
    } else if (dwError != ERROR_BAD_FORMAT || !target.empty()) {
        std::abort();
    }
    return 0;
}
