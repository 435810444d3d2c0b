// The list pane's large icons show the pictures of the folder's pictures, read beside the UI
// thread once the rows are in, and the icons of everything else.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

#include "list/FolderView.h"
#include "platform/afx/list_thumbnails.h"
#include "platform/afx/list_widget.h"
#include "res/resource.h"
#include "tests/support/app/app_fixture.h"

namespace {

std::string Png(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class FolderPictures : public AppFixture {
protected:
    FolderPictures()
    {
        const char* pOld = std::getenv("XDG_CACHE_HOME");
        m_bHadOld = pOld != nullptr;
        m_old = pOld ? pOld : "";
        ::setenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()).constData(), 1);
    }
    ~FolderPictures() override
    {
        if (m_bHadOld)
            ::setenv("XDG_CACHE_HOME", m_old.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }
    void BuildDevice(TempDevice& d) override
    {
        d.Folder("Album.png").File("wide.png", Png(QSize(400, 100), Qt::green)).File("broken.jpg", "no picture");
    }

    int RowOf(const char16_t* pszName)
    {
        for (int i = 0; i < List()->GetListCtrl().GetItemCount(); ++i) {
            if (std::u16string(List()->GetItemRecord(i)->szName) == pszName)
                return i;
        }
        return -1;
    }
    QPixmap Shown(int nRow)
    {
        ListModel* pModel = ListWidget::Of(List())->Model();
        return pModel->data(pModel->index(nRow, 0), Qt::DecorationRole).value<QPixmap>();
    }
    // Paints the list until no picture is on its way.
    bool PaintUntilSettled()
    {
        ListWidget* pList = ListWidget::Of(List());
        return WaitFor([pList] {
            pList->IconView()->viewport()->repaint();
            return pList->Thumbnails()->Pending() == 0;
        });
    }

    QTemporaryDir m_cache;
    bool m_bHadOld = false;
    std::string m_old;
};

TEST_F(FolderPictures, LargeIconsShowThePicturesOfPicturesOnly)
{
    ASSERT_TRUE(Command(ID_VIEW_LARGE_ICONS));
    ASSERT_TRUE(PaintUntilSettled());
    const int nWide = RowOf(u"wide.png");
    const int nBroken = RowOf(u"broken.jpg");
    const int nAlbum = RowOf(u"Album.png");
    ASSERT_GE(nWide, 0);
    ASSERT_GE(nBroken, 0);
    ASSERT_GE(nAlbum, 0);
    const QPixmap picture = Shown(nWide);
    EXPECT_EQ(picture.size(), QSize(ListThumbnails::kSide, ListThumbnails::kSide / 4));
    EXPECT_EQ(picture.toImage().pixelColor(10, 5), QColor(Qt::green));
    // The type icons, of the large icons' list.
    const QSize icon = Shown(nAlbum).size();
    EXPECT_FALSE(icon.isEmpty());
    EXPECT_LT(icon.width(), ListThumbnails::kSide);
    EXPECT_EQ(Shown(nBroken).size(), icon);
    // One picture made and kept for other programs; the folder was not looked into.
    EXPECT_EQ(QDir(m_cache.path() + QStringLiteral("/thumbnails/normal")).entryList(QDir::Files).size(), 1);

    // The details view shows the small icons only.
    ASSERT_TRUE(Command(ID_VIEW_DETAILS));
    EXPECT_LT(Shown(nWide).width(), icon.width());
}

}  // namespace
