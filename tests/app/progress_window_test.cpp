// The progress window over the real frame, with the work on its worker: nothing for short
// work; past the threshold a modal window that names the entry, counts and shows the pace,
// that keeps answering while the work is inside one file, and whose Cancel stops the work
// cleanly, inside a file too. The device's faults hold the work where a test needs it,
// until it is stopped; no test waits on the clock.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <string>

#include "app/MainFrame.h"
#include "fileops/FileList.h"
#include "fileops/FileOps.h"
#include "platform/afx/progress_window.h"
#include "platform/win32/faults.h"
#include "res/resource.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

namespace {

// What the window showed when the test first found it.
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
        d.SizedFile("Src/big.bin", 64 * 1024);
    }
    void TearDown() override
    {
        AfxSetProgressShowAfter(-1);
        ResetDeviceFaults();
        AppFixture::TearDown();
    }

    static std::string Name(int i)
    {
        char sz[32];
        std::snprintf(sz, sizeof sz, "Src/f%02d.txt", i);
        return sz;
    }

    static std::u16string DevicePath(const std::string& rel)
    {
        std::string path = "\\" + rel;
        for (char& c : path)
            c = c == '/' ? '\\' : c;
        return Wide(path);
    }

    // While the work runs: measures the longest time the UI thread takes no event, finds
    // the window once it shows and the work is held, reads it once it shows ready(), and
    // presses Cancel as a person would.
    void WatchWindow(std::function<bool(const SeenWindow&)> ready)
    {
        m_clock.start();
        m_msLastTick = 0;
        m_watch.setInterval(5);
        QObject::connect(&m_watch, &QTimer::timeout, [this, ready]() {
            const qint64 msNow = m_clock.elapsed();
            if (msNow - m_msLastTick > msLongestGap)
                msLongestGap = msNow - m_msLastTick;
            m_msLastTick = msNow;
            QWidget* modal = QApplication::activeModalWidget();
            auto* cancel = modal ? modal->findChild<QPushButton*>(QStringLiteral("progressCancel")) : nullptr;
            if (!cancel || seen.bShown || !DeviceFaultSettings().bStalled)
                return;
            SeenWindow now;
            now.bShown = true;
            now.title = modal->windowTitle().toStdString();
            now.entry = modal->findChild<QLabel*>(QStringLiteral("progressEntry"))->text().toStdString();
            now.counts = modal->findChild<QLabel*>(QStringLiteral("progressCounts"))->text().toStdString();
            now.bBusy = modal->findChild<QProgressBar*>()->maximum() == 0;
            QWidget* frame = static_cast<QWidget*>(Frame()->GetWidget());
            now.bBlocksMainWindow = modal->windowModality() == Qt::ApplicationModal && modal->isVisible() &&
                                    QApplication::activeModalWidget() != frame;
            // The window reads the work at its own pace: until it shows the held moment,
            // it is read again at the next tick.
            if (!ready(now))
                return;
            seen = now;
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        m_watch.start();
    }
    void StopWatching() { m_watch.stop(); }

    SeenWindow seen;
    qint64 msLongestGap = 0;

private:
    QTimer m_watch;
    QElapsedTimer m_clock;
    qint64 m_msLastTick = 0;
};

TEST_F(ProgressWindowTest, WorkDoneWithinTheThresholdShowsNothing)
{
    CFileList list;
    for (int i = 1; i <= 30; ++i)
        ASSERT_TRUE(list.AddPath(DevicePath(Name(i)).c_str()));
    bool bWindow = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() { bWindow = bWindow || QApplication::activeModalWidget(); });
    poll.start(1);
    CFileOps ops;
    ops.CopyFiles(&list, u"\\Dest");
    EXPECT_FALSE(bWindow);
    EXPECT_EQ(device.CountEntries("Dest"), 30);
    EXPECT_TRUE(presenter.boxes.empty());
}

// Held inside one file (its first chunk written), the window shows and keeps answering;
// Cancel stops the copy there: the file cut short is gone, and nothing is said.
TEST_F(ProgressWindowTest, CancelInsideAFileLeavesNoPartOfIt)
{
    DeviceFaultSettings().nCopyChunkBytes = 4096;
    DeviceFaultSettings().bCopyStallsUntilStopped = true;
    AfxSetProgressShowAfter(0);
    CFileList list;
    ASSERT_TRUE(list.AddPath(u"\\Src\\f01.txt"));
    ASSERT_TRUE(list.AddPath(u"\\Src\\big.bin"));
    ASSERT_TRUE(list.AddPath(u"\\Src\\f02.txt"));
    WatchWindow([](const SeenWindow& w) { return w.entry == "\\Src\\big.bin"; });
    CFileOps ops;
    EXPECT_EQ(ops.CopyFiles(&list, u"\\Dest"), 0);
    StopWatching();

    ASSERT_TRUE(seen.bShown);
    EXPECT_EQ(seen.title, "Copying");
    EXPECT_EQ(seen.entry, "\\Src\\big.bin");
    EXPECT_FALSE(seen.bBusy);  // a list of files knows its whole at once
    EXPECT_NE(seen.counts.find("1 of 3 items"), std::string::npos) << seen.counts;
    EXPECT_TRUE(seen.bBlocksMainWindow);
    EXPECT_LT(msLongestGap, 100);
    EXPECT_EQ(device.Read("Dest/f01.txt"), "x");
    EXPECT_FALSE(device.Exists("Dest/big.bin"));
    EXPECT_FALSE(device.Exists("Dest/f02.txt"));
    EXPECT_EQ(device.CountEntries("Dest"), 1);  // no passing name either
    EXPECT_TRUE(presenter.boxes.empty());
    PumpEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Through the tree's Delete, held at its tenth entry: a folder's contents are counted
// beside the work; Cancel keeps the folder with what was not reached, and the tree still
// shows it.
TEST_F(ProgressWindowTest, CancelledDeleteFromTheTreeKeepsTheRest)
{
    DeviceFaultSettings().nOperationStallsAtEntry = 10;
    AfxSetProgressShowAfter(0);
    ASSERT_TRUE(SelectFolder(u"\\Src"));
    Focus(Tree());
    // Held at the tenth, nine are done: once the window says so, it names the tenth.
    WatchWindow([](const SeenWindow& w) { return w.counts.rfind("9 ", 0) == 0; });
    Command(ID_FILE_DELETE);
    StopWatching();

    ASSERT_EQ(presenter.boxes.size(), 1u);  // the question alone
    ASSERT_TRUE(seen.bShown);
    EXPECT_EQ(seen.title, "Deleting");
    EXPECT_EQ(seen.entry.rfind("\\Src\\", 0), 0u) << seen.entry;
    // The folder was entry 1: eight of its 31 entries went, the tenth was not touched.
    EXPECT_TRUE(device.IsFolder("Src"));
    EXPECT_EQ(device.CountEntries("Src"), 23);
    EXPECT_TRUE(device.Exists(seen.entry.substr(1).replace(3, 1, "/")));
    EXPECT_NE(TreeItem(u"\\Src"), nullptr);
}

}  // namespace
