// Change watches: which folders a set reports after changes made on the host, how it
// gathers them into one call, how it follows folders that move, its limits and faults, and
// the root as a boundary. No test waits on the clock: each waits for the set's own call,
// with a bound, and a change made last in a folder of its own shows that the set has read
// every event before it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/device.h"
#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/folder_watch.h"
#include "tests/support/file_watch.h"
#include "tests/support/temp_device.h"

namespace {

using Changes = std::map<std::u16string, DWORD>;

constexpr DWORD N = FOLDER_CHANGE_NAMES;
constexpr DWORD D = FOLDER_CHANGE_DETAILS;
constexpr auto kBound = std::chrono::seconds(5);

std::string Narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

// What a set tells its owner: how often it said changes were waiting. It can hold the
// set's thread in that call until the test lets it go.
class Owner {
public:
    static void OnWaiting(void* pv) { static_cast<Owner*>(pv)->Waiting(); }

    // Waits for a waiting call after the last one waited for; false after the bound.
    bool WaitForCall()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cv.wait_for(lock, kBound, [&] { return m_nCalls > m_nSeen; }))
            return false;
        m_nSeen = m_nCalls;
        return true;
    }
    int Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nCalls;
    }
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bHold = true;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bHold = false;
        m_cv.notify_all();
    }

private:
    void Waiting()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_nCalls;
        m_cv.notify_all();
        m_cv.wait(lock, [&] { return !m_bHold; });
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_nCalls = 0;
    int m_nSeen = 0;
    bool m_bHold = false;
};

// One read of a set: the folders it handed over, each once.
struct Reading {
    BOOL bRead = FALSE;
    DWORD dwError = 0;
    Changes changes;
    int nRepeated = 0;  // folders handed over more than once
};

Reading Read(HANDLE hSet)
{
    Reading r;
    SetLastError(0);
    r.bRead = ReadFolderChanges(
        hSet,
        [](LPCWSTR pszFolder, DWORD dwFlags, void* pv) {
            auto* reading = static_cast<Reading*>(pv);
            reading->nRepeated += reading->changes.count(pszFolder) != 0;
            reading->changes[pszFolder] |= dwFlags;
        },
        &r);
    r.dwError = GetLastError();
    return r;
}

class FolderWatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        dev.Folder("sentinel");
        hSet = CreateFolderWatchSet(&Owner::OnWaiting, &owner);
        ASSERT_NE(hSet, nullptr);
        ASSERT_TRUE(AddFolderWatch(hSet, u"\\sentinel"));
    }
    void TearDown() override
    {
        owner.Release();
        if (hSet) {
            EXPECT_TRUE(CloseFolderWatchSet(hSet));
        }
        DeviceSetWideLinks(false);
    }

    // Every change the set reports up to a change made now in a folder of its own: the set
    // reads the kernel's events in order, so all changes made before are among them.
    Changes ChangesSoFar()
    {
        dev.Folder("sentinel/" + std::to_string(++nSentinel));
        Changes all;
        for (;;) {
            if (!owner.WaitForCall()) {
                ADD_FAILURE() << "no changes reported within the bound";
                return all;
            }
            const Reading r = Read(hSet);
            EXPECT_TRUE(r.bRead);
            EXPECT_EQ(r.nRepeated, 0);
            for (const auto& [folder, flags] : r.changes)
                all[folder] |= flags;
            if (all.erase(u"\\sentinel"))
                return all;
        }
    }

    TempDevice outer;
    TempDevice dev{outer.Host()};  // the device root, inside `outer`
    Owner owner;
    HANDLE hSet = nullptr;
    int nSentinel = 0;
};

void WriteTo(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::app) << text;
}

TEST_F(FolderWatch, ReportsTheFolderOfEachChangeWithItsKind)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& w, const std::string& other)> change;
        std::map<std::string, DWORD> expected;  // by the watched folder's name in the case
    };
    const Case cases[] = {
        {"make folder", [](auto& w, auto&) { ::mkdir((w + "/new").c_str(), 0755); }, {{"w", N}}},
        {"remove folder", [](auto& w, auto&) { ::rmdir((w + "/sub").c_str()); }, {{"w", N}}},
        {"rename within",
         [](auto& w, auto&) { std::rename((w + "/f.txt").c_str(), (w + "/g.txt").c_str()); },
         {{"w", N}}},
        {"rename out",
         [](auto& w, auto& o) { std::rename((w + "/f.txt").c_str(), (o + "/f.txt").c_str()); },
         {{"w", N}}},
        {"rename in",
         [](auto& w, auto& o) { std::rename((o + "/g.txt").c_str(), (w + "/g.txt").c_str()); },
         {{"w", N}}},
        {"rename a watched folder in it",
         [](auto& w, auto&) { std::rename((w + "/sub").c_str(), (w + "/sub2").c_str()); },
         {{"w", N}}},
        {"remove file", [](auto& w, auto&) { ::unlink((w + "/f.txt").c_str()); }, {{"w", N}}},
        {"make file", [](auto& w, auto&) { WriteTo(w + "/new.txt", ""); }, {{"w", N | D}}},
        {"write file", [](auto& w, auto&) { WriteTo(w + "/f.txt", "more"); }, {{"w", D}}},
        {"change mode of file", [](auto& w, auto&) { ::chmod((w + "/f.txt").c_str(), 0444); }, {{"w", D}}},
        {"change mode of folder", [](auto& w, auto&) { ::chmod((w + "/sub").c_str(), 0700); }, {{"w", D}}},
        {"symbolic link", [](auto& w, auto&) { ::symlink("f.txt", (w + "/l").c_str()); }, {{"w", N}}},
        {"hard link", [](auto& w, auto&) { ::link((w + "/f.txt").c_str(), (w + "/h").c_str()); }, {{"w", N}}},
        {"file in a watched subfolder", [](auto& w, auto&) { WriteTo(w + "/sub/new.txt", "x"); }, {{"w\\sub", N | D}}},
        {"unwatched folder", [](auto&, auto& o) { WriteTo(o + "/new.txt", "x"); }, {}},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = "c" + std::to_string(++i);
        dev.Folder(base).Folder(base + "/w").Folder(base + "/w/sub").File(base + "/w/f.txt", "f");
        dev.Folder(base + "/other").File(base + "/other/g.txt", "g");
        const std::u16string folder = u"\\" + std::u16string(base.begin(), base.end()) + u"\\w";
        ASSERT_TRUE(AddFolderWatch(hSet, folder.c_str()));
        ASSERT_TRUE(AddFolderWatch(hSet, (folder + u"\\sub").c_str()));

        c.change(dev.Host(base + "/w"), dev.Host(base + "/other"));
        Changes expected;
        for (const auto& [name, flags] : c.expected)
            expected[u"\\" + std::u16string(base.begin(), base.end()) + u"\\" +
                     std::u16string(name.begin(), name.end())] = flags;
        EXPECT_EQ(ChangesSoFar(), expected);
    }
}

TEST_F(FolderWatch, ManyChangesMakeOneCallAndOneReportPerFolder)
{
    dev.Folder("a").Folder("b").Folder("c");
    for (const char16_t* folder : {u"\\a", u"\\b", u"\\c"})
        ASSERT_TRUE(AddFolderWatch(hSet, folder));
    dev.Folder("a/first");
    ASSERT_TRUE(owner.WaitForCall());
    // Told once; what follows waits with it until it is read.
    for (int i = 0; i < 50; ++i) {
        dev.Folder("a/" + std::to_string(i));
        WriteTo(dev.Host("b/" + std::to_string(i)), "x");
        ::chmod(dev.Host("a/" + std::to_string(i)).c_str(), 0700);
    }
    dev.Folder("c/last");
    dev.Folder("sentinel/last");

    Changes all;
    int nReads = 0;
    for (bool bDone = false; !bDone;) {
        if (nReads > 0) {
            ASSERT_TRUE(owner.WaitForCall());
        }
        EXPECT_EQ(owner.Calls(), nReads + 1);  // no call before the last one was read
        const Reading r = Read(hSet);
        ++nReads;
        EXPECT_TRUE(r.bRead);
        EXPECT_EQ(r.nRepeated, 0);
        for (const auto& [folder, flags] : r.changes)
            all[folder] |= flags;
        bDone = all.erase(u"\\sentinel") != 0;
    }
    EXPECT_EQ(owner.Calls(), nReads);
    EXPECT_EQ(all, (Changes{{u"\\a", N | D}, {u"\\b", N | D}, {u"\\c", N}}));
    // Nothing waits once it is read.
    const Reading r = Read(hSet);
    EXPECT_TRUE(r.bRead);
    EXPECT_TRUE(r.changes.empty());
}

TEST_F(FolderWatch, SeveralThreadsWatchAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kFolders = 100;
    Changes expected;
    for (int i = 0; i < kThreads * kFolders; ++i) {
        dev.Folder("f" + std::to_string(i));
        const std::string name = "\\f" + std::to_string(i);
        expected[std::u16string(name.begin(), name.end())] = N;
    }
    std::atomic<int> nFailed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = t; i < kThreads * kFolders; i += kThreads) {
                const std::string name = "\\f" + std::to_string(i);
                const std::u16string path(name.begin(), name.end());
                // Each folder twice, the second time from another thread.
                nFailed += !AddFolderWatch(hSet, path.c_str());
                const std::string other = "\\f" + std::to_string((i + 1) % (kThreads * kFolders));
                nFailed += !AddFolderWatch(hSet, std::u16string(other.begin(), other.end()).c_str());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(nFailed, 0);
    for (int i = 0; i < kThreads * kFolders; ++i)
        dev.Folder("f" + std::to_string(i) + "/x");
    EXPECT_EQ(ChangesSoFar(), expected);
}

TEST_F(FolderWatch, FollowsFoldersThatMove)
{
    dev.Folder("a").Folder("a/b").Folder("a/b/c");
    for (const char16_t* folder : {u"\\", u"\\a", u"\\a\\b", u"\\a\\b\\c"})
        ASSERT_TRUE(AddFolderWatch(hSet, folder));

    // A moved folder and the folders below it are watched no longer: their paths are stale.
    ASSERT_EQ(std::rename(dev.Host("a").c_str(), dev.Host("z").c_str()), 0);
    EXPECT_EQ(ChangesSoFar(), (Changes{{u"\\", N}}));
    for (const char16_t* stale : {u"\\a", u"\\a\\b", u"\\a\\b\\c"}) {
        SCOPED_TRACE(Narrow(stale));
        SetLastError(0);
        EXPECT_FALSE(RemoveFolderWatch(hSet, stale));
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
    dev.Folder("z/b/made");
    EXPECT_EQ(ChangesSoFar(), Changes{});

    // Watched again under the new name, it reports under that name.
    ASSERT_TRUE(AddFolderWatch(hSet, u"\\z"));
    ASSERT_TRUE(AddFolderWatch(hSet, u"\\z\\b"));
    dev.Folder("z/b/again");
    EXPECT_EQ(ChangesSoFar(), (Changes{{u"\\z\\b", N}}));

    // Watched again at once, before or after the set has read of the move: the same.
    ASSERT_EQ(std::rename(dev.Host("z").c_str(), dev.Host("y").c_str()), 0);
    ASSERT_TRUE(AddFolderWatch(hSet, u"\\y"));
    ASSERT_TRUE(AddFolderWatch(hSet, u"\\y\\b"));
    EXPECT_EQ(ChangesSoFar(), (Changes{{u"\\", N}}));
    dev.Folder("y/made").Folder("y/b/made2");
    EXPECT_EQ(ChangesSoFar(), (Changes{{u"\\y", N}, {u"\\y\\b", N}}));
    for (const char16_t* stale : {u"\\z", u"\\z\\b"}) {
        SCOPED_TRACE(Narrow(stale));
        EXPECT_FALSE(RemoveFolderWatch(hSet, stale));
    }

    // A folder whose parent moves, unwatched, hears of nothing; watched again under its new
    // path, it is known by that path alone.
    dev.Folder("p").Folder("p/q");
    ASSERT_TRUE(AddFolderWatch(hSet, u"\\p\\q"));
    ASSERT_EQ(std::rename(dev.Host("p").c_str(), dev.Host("o").c_str()), 0);
    ASSERT_TRUE(AddFolderWatch(hSet, u"\\o\\q"));
    dev.Folder("o/q/made");
    EXPECT_EQ(ChangesSoFar(), (Changes{{u"\\", N}, {u"\\o\\q", N}}));
    EXPECT_FALSE(RemoveFolderWatch(hSet, u"\\p\\q"));

    // A folder removed and made again at its path is another folder: watched anew.
    dev.Folder("r");
    ASSERT_TRUE(AddFolderWatch(hSet, u"\\r"));
    ASSERT_EQ(::rmdir(dev.Host("r").c_str()), 0);
    dev.Folder("r");
    ASSERT_TRUE(AddFolderWatch(hSet, u"\\r"));
    EXPECT_EQ(ChangesSoFar(), (Changes{{u"\\", N}}));
    dev.File("r/new.txt");
    EXPECT_EQ(ChangesSoFar(), (Changes{{u"\\r", N | D}}));
}

TEST_F(FolderWatch, LinksInsideTheRootAreWatchedAsTheirTargetsAndNoneLeadsOut)
{
    outer.Folder("secret");
    dev.Folder("docs").Link("in", "docs").Link("out", outer.Host("secret")).Link("up", "../secret");
    for (int nOpenat2Error : {0, ENOSYS}) {
        SCOPED_TRACE(nOpenat2Error);
        DeviceFaultSettings().nOpenat2Error = nOpenat2Error;
        for (const char16_t* link : {u"\\out", u"\\up"}) {
            SetLastError(0);
            EXPECT_FALSE(AddFolderWatch(hSet, link));
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        }
        ASSERT_TRUE(AddFolderWatch(hSet, u"\\in"));
    }
    DeviceFaultSettings().nOpenat2Error = 0;

    // One folder under two paths: each is told.
    ASSERT_TRUE(AddFolderWatch(hSet, u"\\docs"));
    dev.Folder("docs/x");
    EXPECT_EQ(ChangesSoFar(), (Changes{{u"\\docs", N}, {u"\\in", N}}));
    ASSERT_TRUE(RemoveFolderWatch(hSet, u"\\docs"));
    dev.Folder("docs/y");
    EXPECT_EQ(ChangesSoFar(), (Changes{{u"\\in", N}}));
    outer.Folder("secret/x");
    EXPECT_EQ(ChangesSoFar(), Changes{});

    // With wide links a link out is followed, as every other call follows it.
    DeviceSetWideLinks(true);
    ASSERT_TRUE(AddFolderWatch(hSet, u"\\out"));
    outer.Folder("secret/y");
    EXPECT_EQ(ChangesSoFar(), (Changes{{u"\\out", N}}));
}

TEST_F(FolderWatch, PathsThatCannotBeWatchedFailCleanly)
{
    dev.Folder("docs").File("f.txt").Folder("locked").Mode("locked", 0);
    FifoGuard fifo(dev.Host("fifo"));
    const std::string socketPath = dev.Host("socket");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    socketPath.copy(addr.sun_path, socketPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    const std::pair<const char16_t*, DWORD> cases[] = {
        {u"\\missing", ERROR_FILE_NOT_FOUND}, {u"\\missing\\x", ERROR_PATH_NOT_FOUND},
        {u"\\f.txt", ERROR_DIRECTORY},        {u"\\f.txt\\x", ERROR_PATH_NOT_FOUND},
        {u"\\fifo", ERROR_DIRECTORY},         {u"\\socket", ERROR_DIRECTORY},
        {u"\\bad/name", ERROR_INVALID_NAME},  {u"", ERROR_INVALID_NAME},
        {nullptr, ERROR_INVALID_PARAMETER},
    };
    for (const auto& [path, error] : cases) {
        SCOPED_TRACE(path ? Narrow(path) : "null");
        SetLastError(0);
        EXPECT_FALSE(AddFolderWatch(hSet, path));
        EXPECT_EQ(GetLastError(), error);
    }
    EXPECT_FALSE(fifo.WasOpened());
    ::close(sock);
    // The superuser reads every folder; anyone else is refused one without read permission.
    SetLastError(0);
    if (::geteuid() == 0) {
        EXPECT_TRUE(AddFolderWatch(hSet, u"\\locked"));
    } else {
        EXPECT_FALSE(AddFolderWatch(hSet, u"\\locked"));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }

    // Watching again is harmless and still one watch; a path is a path with or without its
    // leading "\".
    EXPECT_TRUE(AddFolderWatch(hSet, u"\\docs"));
    EXPECT_TRUE(AddFolderWatch(hSet, u"docs"));
    EXPECT_TRUE(RemoveFolderWatch(hSet, u"\\docs"));
    SetLastError(0);
    EXPECT_FALSE(RemoveFolderWatch(hSet, u"docs"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    dev.Folder("docs/x");
    EXPECT_EQ(ChangesSoFar(), Changes{});

    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        SetLastError(0);
        EXPECT_FALSE(AddFolderWatch(bad, u"\\docs"));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    SetLastError(0);
    EXPECT_FALSE(ReadFolderChanges(hSet, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FolderWatch, TheWatchLimitAndFileSystemsWithoutEvents)
{
    dev.Folder("a").Folder("b").Folder("c");
    DeviceFaultSettings().nMaxFolderWatches = 3;  // the sentinel holds one
    ASSERT_TRUE(AddFolderWatch(hSet, u"\\a"));
    ASSERT_TRUE(AddFolderWatch(hSet, u"\\b"));
    SetLastError(0);
    EXPECT_FALSE(AddFolderWatch(hSet, u"\\c"));
    EXPECT_EQ(GetLastError(), ERROR_NO_SYSTEM_RESOURCES);
    EXPECT_TRUE(AddFolderWatch(hSet, u"\\a"));  // already held
    ASSERT_TRUE(RemoveFolderWatch(hSet, u"\\b"));
    EXPECT_TRUE(AddFolderWatch(hSet, u"\\c"));
    dev.Folder("a/x").Folder("b/x").Folder("c/x");
    EXPECT_EQ(ChangesSoFar(), (Changes{{u"\\a", N}, {u"\\c", N}}));

    DeviceFaultSettings().nMaxFolderWatches = 0;
    DeviceFaultSettings().bNoFolderWatches = true;
    SetLastError(0);
    EXPECT_FALSE(AddFolderWatch(hSet, u"\\b"));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST_F(FolderWatch, LostChangesAreToldAndTheSetGoesOn)
{
    dev.Folder("a");
    ASSERT_TRUE(AddFolderWatch(hSet, u"\\a"));

    // As if the kernel's queue had overflowed: what was read is still handed over.
    DeviceFaultSettings().bFolderWatchOverflow = true;
    dev.Folder("a/x");
    ASSERT_TRUE(owner.WaitForCall());
    Reading r = Read(hSet);
    EXPECT_FALSE(r.bRead);
    EXPECT_EQ(r.dwError, ERROR_NOTIFY_ENUM_DIR);
    EXPECT_EQ(r.changes, (Changes{{u"\\a", N}}));
    EXPECT_FALSE(DeviceFaultSettings().bFolderWatchOverflow);
    dev.Folder("a/y");
    EXPECT_EQ(ChangesSoFar(), (Changes{{u"\\a", N}}));

    // The kernel's own overflow, while the owner holds the set's thread in its call.
    std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
    int nQueued = 0;
    if (!(limit >> nQueued) || nQueued > 200000)
        GTEST_SKIP() << "the kernel's queue of events is too long to fill here";
    owner.Hold();
    dev.Folder("a/hold");
    ASSERT_TRUE(owner.WaitForCall());
    const std::string made = dev.Host("a/m");
    for (int i = 0; i <= nQueued / 2; ++i) {
        ::mkdir(made.c_str(), 0755);
        ::rmdir(made.c_str());
    }
    owner.Release();
    bool bLost = false;
    for (int nReads = 0; !bLost && nReads < 100; ++nReads) {
        if (nReads > 0) {
            ASSERT_TRUE(owner.WaitForCall());
        }
        r = Read(hSet);
        bLost = !r.bRead && r.dwError == ERROR_NOTIFY_ENUM_DIR;
    }
    EXPECT_TRUE(bLost);
    dev.Folder("a/after");
    EXPECT_EQ(ChangesSoFar(), (Changes{{u"\\a", N}}));
}

TEST_F(FolderWatch, CloseWhileChangesArrive)
{
    dev.Folder("busy");
    std::atomic<bool> bStop{false};
    std::thread maker([&] {
        const std::string path = dev.Host("busy/x");
        while (!bStop) {
            ::mkdir(path.c_str(), 0755);
            ::rmdir(path.c_str());
        }
    });
    struct Late {
        Owner owner;
        std::atomic<bool> bClosed{false};
        std::atomic<int> nLate{0};
    };
    for (int i = 0; i < 20; ++i) {
        Late late;
        HANDLE h = CreateFolderWatchSet(
            [](void* pv) {
                auto* l = static_cast<Late*>(pv);
                l->nLate += l->bClosed;
                Owner::OnWaiting(&l->owner);
            },
            &late);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(AddFolderWatch(h, u"\\busy"));
        ASSERT_TRUE(late.owner.WaitForCall());
        if (i % 2)
            Read(h);  // and the set is busy again at once
        ASSERT_TRUE(CloseFolderWatchSet(h));
        late.bClosed = true;
        EXPECT_EQ(late.nLate, 0);
    }
    bStop = true;
    maker.join();

    // The set's own thread cannot wait for itself.
    struct Self {
        Owner owner;
        HANDLE h = nullptr;
        BOOL bClosed = TRUE;
        DWORD dwError = 0;
    } self;
    self.h = CreateFolderWatchSet(
        [](void* pv) {
            auto* s = static_cast<Self*>(pv);
            s->bClosed = CloseFolderWatchSet(s->h);
            s->dwError = GetLastError();
            Owner::OnWaiting(&s->owner);
        },
        &self);
    ASSERT_NE(self.h, nullptr);
    ASSERT_TRUE(AddFolderWatch(self.h, u"\\busy"));
    dev.Folder("busy/y");
    ASSERT_TRUE(self.owner.WaitForCall());
    EXPECT_FALSE(self.bClosed);
    EXPECT_EQ(self.dwError, ERROR_BUSY);
    EXPECT_TRUE(CloseFolderWatchSet(self.h));
}

}  // namespace
