/*
 * Copies and assignments from raw text all end in Assign, which turns a failed allocation or an
 * excessive length into empty text. Callers get no error, so an unexpectedly empty string may mean
 * that memory ran out.
 */
#include "platform/afx/string.h"

#include <new>
#include <stdexcept>

CString::CString(LPCWSTR psz)
{
    *this = psz;
}

CString::CString(const CString& other)
{
    Assign(other.m_text.data(), other.m_text.size());
}

CString& CString::operator=(const CString& other)
{
    if (this != &other)
        Assign(other.m_text.data(), other.m_text.size());
    return *this;
}

CString& CString::operator=(LPCWSTR psz)
{
    // Null is taken as empty text.
    Assign(psz, psz != nullptr ? std::char_traits<char16_t>::length(psz) : 0);
    return *this;
}

void CString::Assign(const char16_t* psz, std::size_t cch) noexcept
{
    try {
        // assign copes with text that lies inside this string's own buffer.
        m_text.assign(psz != nullptr ? psz : u"", cch);
    } catch (const std::bad_alloc&) {
        m_text.clear();
    } catch (const std::length_error&) {
        m_text.clear();
    }
}
