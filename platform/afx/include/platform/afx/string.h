// CString: a small value type over UTF-16 text for the members of dialogs.
#pragma once

#include <string>

#include "platform/win32/types.h"

class CString {
public:
    CString() = default;
    // Implicit both ways, as dialog code assigns and passes text freely.
    CString(LPCWSTR psz);
    CString(const CString& other);
    CString(CString&& other) noexcept = default;
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept = default;
    CString& operator=(LPCWSTR psz);
    ~CString() = default;

    // Never null: empty text is u"".
    operator LPCWSTR() const { return m_text.c_str(); }
    int GetLength() const { return static_cast<int>(m_text.size()); }
    BOOL IsEmpty() const { return m_text.empty() ? TRUE : FALSE; }

private:
    // Without memory the text is left empty: nothing throws out of here.
    void Assign(const char16_t* psz, std::size_t cch) noexcept;

    std::u16string m_text;
};
