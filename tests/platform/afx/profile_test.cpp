#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "platform/afx/winapp.h"
#include "tests/platform/afx/afx_test_app.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureAfxTestApp();
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        m_app.SetRegistryKey(u"Tenmoor");
    }
    QString ProfileFile() const { return QDir(m_dir.path()).filePath(QStringLiteral("Tenmoor/Folvane.conf")); }
    void WriteProfileFile(const QByteArray& text) const
    {
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Tenmoor")));
        QFile file(ProfileFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir m_dir;
    CWinApp m_app{u"Folvane", u"Folvane.htc"};
};

TEST_F(ProfileTest, ValuesRoundTripThroughTheCompanysFile)
{
    EXPECT_EQ(m_app.GetProfileInt(u"Splitter", u"Column0", 125), 125);
    EXPECT_TRUE(m_app.WriteProfileInt(u"Splitter", u"Column0", 210));
    EXPECT_TRUE(m_app.WriteProfileInt(u"FolderView", u"SortColumn", -3));

    // Written at once, as sections of the file for Tenmoor / Folvane.
    QFile file(ProfileFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[Splitter]\nColumn0=210")) << text.toStdString();
    EXPECT_TRUE(text.contains("[FolderView]\nSortColumn=-3")) << text.toStdString();

    EXPECT_EQ(m_app.GetProfileInt(u"Splitter", u"Column0", 125), 210);
    EXPECT_EQ(m_app.GetProfileInt(u"FolderView", u"SortColumn", 0), -3);
    EXPECT_EQ(m_app.GetProfileInt(u"FolderView", u"Column0", 77), 77);  // same key, other section
}

TEST_F(ProfileTest, AnythingButAnIntegerGivesTheDefault)
{
    WriteProfileFile("[FolderView]\n"
                     "Good=42\n"
                     "Word=wide\n"
                     "Empty=\n"
                     "Trailing=12px\n"
                     "Huge=99999999999\n"
                     "Fraction=1.5\n"
                     "List=1, 2\n"
                     "Hex=0x10\n");
    EXPECT_EQ(m_app.GetProfileInt(u"FolderView", u"Good", -1), 42);
    for (const char16_t* key : {u"Word", u"Empty", u"Trailing", u"Huge", u"Fraction", u"List", u"Hex", u"Missing"})
        EXPECT_EQ(m_app.GetProfileInt(u"FolderView", key, -1), -1) << QString::fromUtf16(key).toStdString();
    // A garbage value is simply replaced by the next write.
    EXPECT_TRUE(m_app.WriteProfileInt(u"FolderView", u"Word", 4));
    EXPECT_EQ(m_app.GetProfileInt(u"FolderView", u"Word", -1), 4);
}

}  // namespace
