// Whether the desktop has a program for an address, read from a desktop of the test's own:
// one viewer that takes plain text and https addresses, and nothing else.
#include <gtest/gtest.h>

#include <QString>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/shell/shell_internal.h"
#include "tests/support/temp_device.h"

namespace {

// The machine's shared MIME database, which the test's desktop borrows: types come from
// it, programs only from the test.
std::string SystemMimeFolder()
{
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string mime = list.substr(start, end - start) + "/mime";
        if (std::filesystem::exists(mime + "/mime.cache"))
            return mime;
        start = end + 1;
    }
    return std::string();
}

// ctest runs each test in a process of its own, so the desktop's folders are read here
// for the first time.
TEST(DesktopPrograms, TheDesktopsAssociationsDecide)
{
    const std::string mime = SystemMimeFolder();
    if (mime.empty())
        GTEST_SKIP() << "this machine has no shared MIME database to type files with";

    TempDevice desktop;
    desktop.Folder("data")
        .Link("data/mime", mime)
        .Folder("data/applications")
        .File("data/applications/viewer.desktop", "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %u\n"
                                                  "MimeType=text/plain;x-scheme-handler/https;\n")
        // The index that the desktop's own tools keep beside the entries.
        .File("data/applications/mimeinfo.cache",
              "[MIME Cache]\ntext/plain=viewer.desktop;\nx-scheme-handler/https=viewer.desktop;\n")
        .Folder("config")
        .Folder("files")
        .File("files/notes.txt", "plain words\n")
        .File("files/main.c", "int main(void) { return 0; }\n")
        .File("files/data.zzq", std::string("\x00\x01\x02\xff\xfe", 5))
        .Folder("files/Docs");
    setenv("XDG_DATA_HOME", desktop.Host("data").c_str(), 1);
    setenv("XDG_DATA_DIRS", desktop.Host("nowhere").c_str(), 1);
    setenv("XDG_CONFIG_HOME", desktop.Host("config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", desktop.Host("nowhere").c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");

    const auto file = [&](const char* rel) { return QUrl::fromLocalFile(QString::fromStdString(desktop.Host(rel))); };
    const struct {
        const char* name;
        QUrl url;
        bool bHasProgram;
    } cases[] = {
        {"plain text", file("files/notes.txt"), true},
        {"a type that derives from plain text", file("files/main.c"), true},
        {"bytes of no known type", file("files/data.zzq"), false},
        {"a folder, with no file manager", file("files/Docs"), false},
        {"a secure web address", QUrl(QStringLiteral("https://folvane.example.org/")), true},
        {"a plain web address, with no browser for it", QUrl(QStringLiteral("http://folvane.example.org/")), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::DesktopHasProgramFor(c.url), c.bHasProgram) << c.name;
}

}  // namespace
