// Feeds arbitrary bytes to the reader of stored attribute bits, as an SMB server or
// another program may have left them in user.DOSATTRIB, then writes new bits into them
// and reads them back. The value's buffer is exactly its own size (none when empty), so
// that a read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/win32/dos_attrib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    const std::vector<std::uint8_t> value(data, data + size);
    std::uint32_t parsed = 0;
    const bool bParsed = device::ParseDosAttrib(value, parsed);

    for (const std::uint32_t attributes : {0u, 0x27u, parsed ^ 0x06u, 0xFFFFFFFFu}) {
        std::vector<std::uint8_t> out;
        const bool bUpdated = device::UpdateDosAttrib(&value, attributes, out);
        // What can be read can be written, and an empty value holds nothing to keep.
        if (bUpdated != (bParsed || value.empty()))
            std::abort();
        if (!bUpdated)
            continue;
        std::uint32_t reread = 0;
        if (!device::ParseDosAttrib(out, reread) || reread != attributes)
            std::abort();
        // A record keeps its length; only the hex text is ever written anew.
        if (out.size() != value.size() && !(out.size() <= 11 && out.back() == 0))
            std::abort();
    }
    return 0;
}
