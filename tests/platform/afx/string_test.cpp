// CString: the text members of dialogs.
#include "platform/afx/string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the raw pointer so that a CString passes through its own conversion; null must not reach
// it.
std::u16string Str(LPCWSTR psz)
{
    return psz;
}

TEST(CStringTest, IsAValueOverItsOwnCopyOfTheText)
{
    const CString empty;
    const CString fromNull(static_cast<LPCWSTR>(nullptr));
    for (const CString* p : {&empty, &fromNull}) {
        // Even an empty or null-built string converts to a readable pointer, never null.
        ASSERT_NE(static_cast<LPCWSTR>(*p), nullptr);
        EXPECT_EQ(Str(*p), u"");
        EXPECT_TRUE(p->IsEmpty());
        EXPECT_EQ(p->GetLength(), 0);
    }

    char16_t buffer[] = u"A\u00C4 & b";
    CString text(buffer);
    // Changes the source after construction, so a string that merely pointed at it would show Z.
    buffer[0] = u'Z';
    CString copy = text;
    text = u"other";
    EXPECT_EQ(Str(copy), u"A\u00C4 & b");
    EXPECT_EQ(copy.GetLength(), 6);
    EXPECT_FALSE(copy.IsEmpty());
    // Its own text, and a tail of it, assigned back.
    const CString& same = copy;
    copy = same;
    EXPECT_EQ(Str(copy), u"A\u00C4 & b");
    copy = static_cast<LPCWSTR>(copy) + 2;
    // The pointer lay two characters inside the text being replaced, so the assignment must copy
    // before it lets the old text go.
    EXPECT_EQ(Str(copy), u" & b");
    copy = static_cast<LPCWSTR>(nullptr);
    EXPECT_TRUE(copy.IsEmpty());
}

}  // namespace
