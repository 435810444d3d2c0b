// A temporary device: a fresh host folder made the device root for one test, with a
// builder for folders, files, links, sizes, times and permissions given by host-relative
// paths ("a/b.txt"). The folder and everything in it goes when the fixture ends.
#pragma once

#include <ctime>
#include <string>

class TempDevice {
public:
    // base: host folder to create the device in; empty means $TMPDIR or /tmp.
    explicit TempDevice(const std::string& base = "");
    ~TempDevice();
    TempDevice(const TempDevice&) = delete;
    TempDevice& operator=(const TempDevice&) = delete;

    // Host path of a host-relative path inside the device ("" is the root itself).
    std::string Host(const std::string& rel = "") const;

    TempDevice& Folder(const std::string& rel);
    TempDevice& File(const std::string& rel, const std::string& content = "");
    // A file of exactly `bytes` bytes, in a repeating pattern.
    TempDevice& SizedFile(const std::string& rel, long long bytes);
    TempDevice& Link(const std::string& rel, const std::string& target);
    TempDevice& Mode(const std::string& rel, unsigned mode);
    TempDevice& ModifiedAt(const std::string& rel, std::time_t when);

    bool Exists(const std::string& rel) const;    // without following a final link
    bool IsFolder(const std::string& rel) const;  // without following a final link
    bool IsLink(const std::string& rel) const;
    std::string Read(const std::string& rel) const;
    unsigned ModeOf(const std::string& rel) const;
    std::time_t ModifiedTime(const std::string& rel) const;
    int CountEntries(const std::string& rel = "") const;  // without "." and ".."

private:
    std::string m_root;
};

// Removes a host folder tree without following links, making read-only folders writable.
void RemoveHostTree(const std::string& path);

// True when the host folder's file system keeps user extended attributes.
bool HostSupportsUserXattrs(const std::string& folder);
