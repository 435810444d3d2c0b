// The progress window over the real frame: nothing for short work; past the threshold a
// modal window that names the entry and counts, and whose Cancel stops the work cleanly.
// The window's clock is scripted: every reading moves it on by a fixed step.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

#include "app/MainFrame.h"
#include "fileops/FileList.h"
#include "fileops/FileOps.h"
#include "platform/afx/progress_window.h"
#include "res/resource.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

namespace {

long long g_msNow = 0;
long long g_msStep = 0;

long long ScriptedClock()
{
    return g_msNow += g_msStep;
}

// What the window showed when it first took its events.
struct SeenWindow {
    bool bShown = false;
    std::string title;
    std::string entry;
    std::string counts;
    bool bBusy = false;
    bool bBlocksMainWindow = false;
};

class ProgressWindowTest : public AppFixture {
protected:
    void BuildDevice(TempDevice& d) override
    {
        d.Folder("Src").Folder("Dest");
        for (int i = 1; i <= 30; ++i)
            d.File(Name(i), std::string(static_cast<std::size_t>(i), 'x'));
    }
    void SetUp() override
    {
        AppFixture::SetUp();
        g_msNow = 0;
        m_pfnPrevious = AfxSetProgressClock(&ScriptedClock);
    }
    void TearDown() override
    {
        AfxSetProgressClock(m_pfnPrevious);
        AppFixture::TearDown();
    }

    static std::string Name(int i)
    {
        char sz[32];
        std::snprintf(sz, sizeof sz, "Src/f%02d.txt", i);
        return sz;
    }

    static std::u16string DevicePath(int i)
    {
        std::string name = Name(i);
        name[3] = '\\';
        return Wide("\\" + name);
    }

    // At the window's first events: reads it, and presses Cancel when asked to, as a
    // person would.
    void WatchWindow(bool bCancel)
    {
        QTimer::singleShot(0, [this, bCancel]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            seen.bShown = true;
            seen.title = modal->windowTitle().toStdString();
            seen.entry = modal->findChild<QLabel*>(QStringLiteral("progressEntry"))->text().toStdString();
            seen.counts = modal->findChild<QLabel*>(QStringLiteral("progressCounts"))->text().toStdString();
            seen.bBusy = modal->findChild<QProgressBar*>()->maximum() == 0;
            QWidget* frame = static_cast<QWidget*>(Frame()->GetWidget());
            seen.bBlocksMainWindow = modal->windowModality() == Qt::ApplicationModal && modal->isVisible() &&
                                     QApplication::activeModalWidget() != frame;
            if (bCancel)
                QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("progressCancel")), Qt::LeftButton);
        });
    }

    int CopiedFiles() const { return device.CountEntries("Dest"); }

    SeenWindow seen;

private:
    ProgressClockFn m_pfnPrevious = nullptr;
};

TEST_F(ProgressWindowTest, WorkDoneWithinTheThresholdShowsNothing)
{
    g_msStep = 1;  // 30 entries take 31 ms
    CFileList list;
    for (int i = 1; i <= 30; ++i)
        ASSERT_TRUE(list.AddPath(DevicePath(i).c_str()));
    bool bEventsRan = false;
    QTimer::singleShot(0, [&]() { bEventsRan = true; });
    CFileOps ops;
    ops.CopyFiles(&list, u"\\Dest");
    // No window, and not even the events: the work never paused.
    EXPECT_FALSE(bEventsRan);
    EXPECT_EQ(CopiedFiles(), 30);
    PumpEvents();
    EXPECT_TRUE(bEventsRan);
}

// Each reading of the clock moves it 100 ms: Begin reads it at 100, entry i at 100 + 100i,
// so the window opens at entry 10, which Cancel then refuses.
TEST_F(ProgressWindowTest, PastTheThresholdTheWindowNamesTheEntryAndCancelStopsBeforeIt)
{
    g_msStep = 100;
    CFileList list;
    for (int i = 1; i <= 30; ++i)
        ASSERT_TRUE(list.AddPath(DevicePath(i).c_str()));
    WatchWindow(true);
    CFileOps ops;
    EXPECT_EQ(ops.CopyFiles(&list, u"\\Dest"), 0);

    ASSERT_TRUE(seen.bShown);
    EXPECT_EQ(seen.title, "Copying");
    EXPECT_EQ(seen.entry, "\\Src\\f10.txt");
    EXPECT_EQ(seen.counts, "9 of 30 items, 45 bytes of 465 bytes");
    EXPECT_FALSE(seen.bBusy);
    EXPECT_TRUE(seen.bBlocksMainWindow);
    // The nine before it, whole; none after; no passing name, no message.
    EXPECT_EQ(CopiedFiles(), 9);
    for (int i = 1; i <= 30; ++i)
        EXPECT_EQ(device.Exists("Dest/" + Name(i).substr(4)), i <= 9) << i;
    EXPECT_EQ(device.Read("Dest/f09.txt"), std::string(9, 'x'));
    for (int i = 1; i <= 30; ++i)
        EXPECT_EQ(device.Read(Name(i)), std::string(static_cast<std::size_t>(i), 'x'));
    EXPECT_TRUE(presenter.boxes.empty());
    // The window is gone with the work.
    PumpEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Through the tree's Delete: a folder's contents are not known ahead, so the bar is busy;
// Cancel keeps the folder with what was not reached, and the tree still shows it.
TEST_F(ProgressWindowTest, CancelledDeleteFromTheTreeKeepsTheRest)
{
    g_msStep = 100;
    ASSERT_TRUE(SelectFolder(u"\\Src"));
    Focus(Tree());
    WatchWindow(true);
    Command(ID_FILE_DELETE);

    ASSERT_EQ(presenter.boxes.size(), 1u);  // the question alone
    ASSERT_TRUE(seen.bShown);
    EXPECT_EQ(seen.title, "Deleting");
    EXPECT_EQ(seen.entry.rfind("\\Src\\f", 0), 0u) << seen.entry;
    EXPECT_TRUE(seen.bBusy);
    EXPECT_EQ(seen.counts, "9 items");
    // The folder and the 9th-entry-on: the folder was entry 1, eight files went.
    EXPECT_TRUE(device.IsFolder("Src"));
    EXPECT_EQ(device.CountEntries("Src"), 22);
    EXPECT_TRUE(device.Exists(seen.entry.substr(1).replace(3, 1, "/")));
    EXPECT_NE(TreeItem(u"\\Src"), nullptr);
}

}  // namespace
