// The icon views: each label gets the room it needs, and the large icons show the pictures
// of pictures, asked for only as their rows come into view.
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/afx/list_part.h"
#include "platform/afx/list_thumbnails.h"
#include "platform/afx/thumbnail_cache.h"
#include "platform/win32/text.h"
#include "tests/platform/afx/listctrl_fixture.h"
#include "tests/support/temp_device.h"

namespace list_test {

namespace {

// A row the list cannot give a rectangle for is recorded as a failure under its row number, and
// the test goes on with whatever is left in r, which starts as all zeros.
CRect ItemRect(CListCtrl& list, int nRow, UINT nCode)
{
    RECT r{};
    EXPECT_TRUE(list.GetItemRect(nRow, &r, nCode)) << nRow;
    return CRect(r);
}

}  // namespace

// Row 0 is the short one, rows 1 and 2 must fit whole, and row 3 must be held to a limit. Each
// check runs in all three icon styles, on the same rows.
TEST_F(ListCtrlTest, IconViewLabelsGetTheWidthTheyNeed)
{
    // The first row is short: every other one used to be cut to its size.
    const std::u16string names[] = {u"a", u"budget.csv", u"red circle.png",
                                    u"a rather long file name that wraps around twice or more.txt"};
    for (const auto& name : names)
        AddRows({name});
    const QFontMetrics fm = m_widget->IconView()->fontMetrics();
    // The width of the text on a single line, in the icon view's own font. The metrics are taken
    // once, before the styles change, so the comparison holds only while that font stays the same.
    auto advance = [&](int nRow) { return fm.horizontalAdvance(QString::fromStdU16String(names[nRow])); };

    for (DWORD type : {LVS_ICON, LVS_SMALLICON, LVS_LIST}) {
        m_view.ModifyStyle(LVS_TYPEMASK, type);
        PumpAfxEvents();
        for (int row : {1, 2}) {
            const CRect label = ItemRect(List(), row, LVIR_LABEL);
            const CRect bounds = ItemRect(List(), row, LVIR_BOUNDS);
            EXPECT_GE(label.Width(), advance(row)) << "whole, view " << type << " row " << row;
            EXPECT_LE(label.right, bounds.right) << type;
            // The bound is strict but leaves room for padding: with a line spacing of 15 a label
            // of 20 passes and one of 30, a second line, fails.
            if (type == LVS_ICON) {
                EXPECT_LT(label.Height(), 2 * fm.lineSpacing()) << "one line";
            }
        }
        const CRect longLabel = ItemRect(List(), 3, LVIR_LABEL);
        const CRect longBounds = ItemRect(List(), 3, LVIR_BOUNDS);
        // Up to a limit: the long name does not make every cell as wide as itself.
        EXPECT_LT(longBounds.Width(), advance(3)) << type;
        if (type == LVS_ICON) {
            // Together the two bounds mean two lines plus less than one line of padding: with a
            // spacing of 15, heights 30 to 44 pass.
            EXPECT_GE(longLabel.Height(), 2 * fm.lineSpacing()) << "two lines";
            EXPECT_LT(longLabel.Height(), 3 * fm.lineSpacing()) << "and no more";
        }
    }

    // What large icons draw: short labels as they are, a long one in two lines, cut at the end.
    m_view.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
    PumpAfxEvents();
    // Both casts are unchecked: they hold only while the icon view is a ListPart and its delegate
    // a ListDelegate.
    auto* pIcons = static_cast<ListPart<QListView>*>(m_widget->IconView());
    const auto* pDelegate = static_cast<const ListDelegate*>(pIcons->itemDelegate());
    // Asks the delegate for the option it prepares for a row, so the text can be checked without
    // reading pixels. The row's rectangle is put in first, because how the text wraps and is cut
    // depends on the room it has.
    auto drawn = [&](int nRow) {
        QStyleOptionViewItem option = pIcons->ItemOption();
        option.rect = pIcons->visualRect(m_widget->Model()->index(nRow, 0));
        return pDelegate->ItemOption(option, m_widget->Model()->index(nRow, 0)).text;
    };
    EXPECT_EQ(drawn(1), QStringLiteral("budget.csv"));
    EXPECT_EQ(drawn(2), QStringLiteral("red circle.png"));
    // The wrapped lines come back in one string with a line separator between them. The count is
    // asserted because lines[1] is read below.
    const QStringList lines = drawn(3).split(QChar::LineSeparator);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("a rather")));
    // U+2026 is the ellipsis that marks the cut.
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));

    // A label that grows in the list view widens the cells after it.
    m_view.ModifyStyle(LVS_TYPEMASK, LVS_LIST);
    PumpAfxEvents();
    List().SetItemText(0, 0, u"now a longer label");
    PumpAfxEvents();
    EXPECT_GE(ItemRect(List(), 0, LVIR_LABEL).Width(), fm.horizontalAdvance(QStringLiteral("now a longer label")));
}

// Rows whose item data is the index of a name in the device's root.
class ListPicturesTest : public ListCtrlTest {
protected:
    // Points the thumbnail cache at a directory of this test's own, so StoredPictures counts from
    // nothing and the user's cache is left alone. The base class goes first, since the list has to
    // exist before it gets its style and file source.
    void SetUp() override
    {
        ListCtrlTest::SetUp();
        const char* pOld = std::getenv("XDG_CACHE_HOME");
        // Unset and empty are different states of the variable: the flag tells TearDown whether to
        // restore a value or remove it.
        m_bHadOld = pOld != nullptr;
        m_old = pOld ? pOld : "";
        ::setenv("XDG_CACHE_HOME", m_outer.Host("cache").c_str(), 1);
        m_view.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
        // The fixture's address travels as the source parameter and comes back to FileOf as
        // lParamSource.
        List().SetFileSource(&ListPicturesTest::FileOf, reinterpret_cast<LPARAM>(this));
    }
    void TearDown() override
    {
        if (m_bHadOld)
            ::setenv("XDG_CACHE_HOME", m_old.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
        ListCtrlTest::TearDown();
    }
    // Turns an item's data into a path by looking up m_names. The write time is always zero, so a
    // file never appears to have changed between two calls.
    static BOOL FileOf(LPARAM lParamItem, LPWSTR pszPath, int cchPath, FILETIME* pftWrite, LPARAM lParamSource)
    {
        auto* pTest = reinterpret_cast<ListPicturesTest*>(lParamSource);
        const std::u16string path = u"\\" + pTest->m_names[static_cast<std::size_t>(lParamItem)];
        // Equal is already too long, because the terminator needs a place: "\green.png" has 10
        // characters and needs a buffer of 11.
        if (static_cast<int>(path.size()) >= cchPath)
            return FALSE;
        std::copy(path.begin(), path.end(), pszPath);
        pszPath[path.size()] = 0;
        *pftWrite = FILETIME{};
        return TRUE;
    }
    // The file is written and its name recorded before the row goes in, so a paint that follows
    // the insert can already find both.
    void AddPicture(const std::u16string& name, QColor color, bool bBroken = false)
    {
        QByteArray bytes = "broken";
        if (!bBroken) {
            // Twice as wide as high, so that a thumbnail that keeps the proportions is kSide by
            // kSide / 2.
            QImage image(200, 100, QImage::Format_RGB32);
            image.fill(color);
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        std::string host;
        // Each UTF-16 unit is narrowed to one char, so names have to be plain ASCII.
        for (char16_t c : name)
            host += static_cast<char>(c);
        m_dev.File(host, bytes.toStdString());
        m_names.push_back(name);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = List().GetItemCount();
        item.pszText = const_cast<LPWSTR>(name.c_str());
        item.lParam = static_cast<LPARAM>(m_names.size() - 1);
        List().InsertItem(&item);
    }
    // Paints the list until no picture is on its way.
    void PaintUntilSettled()
    {
        QElapsedTimer timer;
        timer.start();
        // The body runs before the test because it is painting that asks for pictures; before the
        // first paint nothing is pending. After ten seconds the loop gives up without failing, and
        // the caller's own checks have to notice.
        do {
            m_widget->IconView()->viewport()->repaint();
            PumpAfxEvents();
        } while (m_widget->Thumbnails()->Pending() > 0 && timer.elapsed() < 10000);
        m_widget->IconView()->viewport()->repaint();
        PumpAfxEvents();
    }
    // Asks the model directly, without painting; a null pixmap means the row has no picture.
    QVariant Decoration(int nRow) const
    {
        return m_widget->Model()->data(m_widget->Model()->index(nRow, 0), Qt::DecorationRole);
    }
    int StoredPictures() const
    {
        return static_cast<int>(
            QDir(QString::fromStdString(m_outer.Host("cache/thumbnails/normal"))).entryList(QDir::Files).size());
    }

    // Must stay declared before m_dev, whose initializer uses its path.
    TempDevice m_outer;
    TempDevice m_dev{m_outer.Host()};
    // Items hold indexes into this vector, so names may only be appended.
    std::vector<std::u16string> m_names;
    bool m_bHadOld = false;
    std::string m_old;
};

TEST_F(ListPicturesTest, PicturesComeAfterTheRowsAndBrokenOnesKeepTheIcon)
{
    AddPicture(u"green.png", Qt::green);
    AddPicture(u"broken.png", Qt::black, true);
    PumpAfxEvents();
    // The rows are there at once, before any picture is read.
    EXPECT_EQ(List().GetItemCount(), 2);
    PaintUntilSettled();
    const QPixmap picture = Decoration(0).value<QPixmap>();
    EXPECT_EQ(picture.size(), QSize(ListThumbnails::kSide, ListThumbnails::kSide / 2));
    EXPECT_EQ(picture.toImage().pixelColor(5, 5), QColor(Qt::green));
    EXPECT_TRUE(Decoration(1).value<QPixmap>().isNull()) << "the row's icon (this list has none)";
    // One file for two rows: the broken picture leaves nothing in the cache.
    EXPECT_EQ(StoredPictures(), 1);
    // In the other views, the icons.
    m_view.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
    PumpAfxEvents();
    EXPECT_TRUE(Decoration(0).value<QPixmap>().isNull());
}

TEST_F(ListPicturesTest, OnlyTheRowsInViewAreRead)
{
    WCHAR name[32];
    for (int i = 0; i < 400; ++i) {
        FormatText(name, u"p%03d.png", i);
        AddPicture(name, Qt::blue);
    }
    PaintUntilSettled();
    const int nStored = StoredPictures();
    // Without this lower bound, a list that read no pictures at all would pass.
    EXPECT_GT(nStored, 0);
    EXPECT_LT(nStored, 100) << "a 500 by 400 list shows a few dozen";
    EXPECT_TRUE(Decoration(399).value<QPixmap>().isNull());
}

}  // namespace list_test
