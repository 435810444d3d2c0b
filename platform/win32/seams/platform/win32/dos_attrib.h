// The stored attribute bits (hidden, system, archive) live in the extended attribute
// "user.DOSATTRIB", in the layout that SMB file servers on Linux read and write, so that
// files shared with such a server keep their bits both ways.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace device {

inline constexpr const char* kDosAttribName = "user.DOSATTRIB";

// Reads the attribute bits from a stored value: the hex text "0x%x" with its NUL, alone
// or followed by a versioned record (versions 1 to 5). False when the value is neither,
// an empty value included: the caller then takes the default bits.
bool ParseDosAttrib(const std::vector<std::uint8_t>& value, std::uint32_t& attributes);

// The value to store for new attribute bits. An existing versioned record keeps every
// byte but its attribute field (and, from version 3 on, the flag that marks that field
// valid); with no value, an empty one or the plain hex form, the hex form is written. False for an
// existing value that is not understood: it is left alone rather than overwritten.
bool UpdateDosAttrib(const std::vector<std::uint8_t>* existing, std::uint32_t attributes,
                     std::vector<std::uint8_t>& out);

// Reads the stored value of an entry. 1: found; 0: none stored, or no user extended
// attributes on that file system; -1: another error (errno kept).
int ReadDosAttrib(const std::string& xattrPath, std::vector<std::uint8_t>& value);
// The same for the entry `name` in the folder dirFd, without following a final link: one
// call relative to the descriptor where the kernel has it, else by pFolderHostPath + name
// when given, else through /proc/self/fd. *pbUnsupported, when given, is set when the
// file system has no user extended attributes at all.
int ReadDosAttribAt(int dirFd, const char* name, const std::string* pFolderHostPath, std::vector<std::uint8_t>& value,
                    bool* pbUnsupported = nullptr);
// Writes it. 0 or an errno value (ENOTSUP where the file system has no user attributes).
int WriteDosAttrib(const std::string& xattrPath, const std::vector<std::uint8_t>& value);

}  // namespace device
