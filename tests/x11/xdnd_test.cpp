// Drags between programs on a real X server: an Xvfb of the test's own, two frames on two
// roots (the first root holds the second), and a small peer program that takes drops and
// drags files of its own. The pointer and the keyboard are the server's, moved through
// XTEST by xdotool, so every drag runs the desktop's protocol from end to end. Each step
// waits on what the programs print, with a bound, never on the clock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The program's path when it is on PATH, else empty.
std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Milliseconds on the test's clock, for the logs that a failure shows.
std::string Stamp()
{
    static const auto start = Clock::now();
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A process of the test's: lines to its stdin, lines from its stdout.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    // env holds NAME=VALUE settings over the test's own environment.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env)
    {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string setting = *e;
            const std::string name = setting.substr(0, setting.find('='));
            bool bReplaced = false;
            for (const std::string& over : env)
                bReplaced = bReplaced || over.substr(0, over.find('=')) == name;
            if (!bReplaced)
                environment.push_back(setting);
        }
        environment.insert(environment.end(), env.begin(), env.end());
        std::vector<char*> argv;
        std::vector<std::string> argCopy = args;
        for (std::string& a : argCopy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const int nSpawned = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
        if (nSpawned != 0)
            m_pid = 0;
        return nSpawned == 0;
    }

    void Send(const std::string& line)
    {
        const std::string text = line + "\n";
        log.push_back(Stamp() + " > " + line);
        (void)!::write(m_in, text.data(), text.size());
    }

    // The next line within the bound.
    std::optional<std::string> Next(int nBoundMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(nBoundMs);
        for (;;) {
            if (const std::size_t end = m_pending.find('\n'); end != std::string::npos) {
                std::string line = m_pending.substr(0, end);
                m_pending.erase(0, end + 1);
                log.push_back(Stamp() + " < " + line);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left < 0 || m_out < 0)
                return std::nullopt;
            pollfd pfd{m_out, POLLIN, 0};
            if (::poll(&pfd, 1, static_cast<int>(left)) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = ::read(m_out, buf, sizeof buf);
            if (n <= 0) {
                ::close(m_out);
                m_out = -1;
                continue;
            }
            m_pending.append(buf, static_cast<std::size_t>(n));
        }
    }

    // Every line up to and including the first that starts with prefix; empty when the bound
    // passed first.
    std::vector<std::string> Until(const std::string& prefix, int nBoundMs = 10000)
    {
        std::vector<std::string> lines;
        const auto deadline = Clock::now() + std::chrono::milliseconds(nBoundMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            const auto line = Next(static_cast<int>(std::max<long long>(left, 0)));
            if (!line)
                return {};
            lines.push_back(*line);
            if (line->rfind(prefix, 0) == 0)
                return lines;
        }
    }

    // Closing its stdin ends it, as a normal close; one that stays is killed.
    void Stop()
    {
        if (m_in >= 0)
            ::close(m_in);
        m_in = -1;
        if (m_pid > 0) {
            for (int i = 0; i < 300; ++i) {
                int status = 0;
                if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                    m_pid = 0;
                    break;
                }
                if (i == 299)
                    break;
                pollfd none{-1, 0, 0};
                ::poll(&none, 0, 10);
            }
            if (m_pid > 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                m_pid = 0;
            }
        }
        if (m_out >= 0)
            ::close(m_out);
        m_out = -1;
    }

    pid_t Pid() const { return m_pid; }

    // Its exit status, once it has ended.
    int Wait()
    {
        int status = -1;
        if (m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid)
            m_pid = 0;
        return status;
    }

    std::vector<std::string> log;  // every line sent and read, with the time

private:
    pid_t m_pid = 0;
    int m_in = -1;
    int m_out = -1;
    std::string m_pending;
};

struct Point {
    int x = 0;
    int y = 0;
};

Point ParseAt(const std::string& line)
{
    Point p{-1, -1};
    std::istringstream in(line);
    std::string at;
    in >> at >> p.x >> p.y;
    return p;
}

// A frame in a process of its own; the boxes it shows are kept as they come.
class FrameProcess {
public:
    bool Start(const std::string& program, Point at, const std::vector<std::string>& env)
    {
        if (!child.Start({program, std::to_string(at.x), std::to_string(at.y), "760", "440"}, env))
            return false;
        const auto lines = child.Until("ready ", 30000);
        if (lines.empty())
            return false;
        root = lines.back().substr(6);
        return true;
    }

    // The answer to one command; the boxes that came before it are set aside.
    std::string Ask(const std::string& command)
    {
        child.Send(command);
        for (;;) {
            const auto line = child.Next(10000);
            if (!line)
                return "no answer to " + command;
            if (line->rfind("box ", 0) == 0)
                boxes.push_back(line->substr(4));
            else if (line->rfind("details ", 0) == 0)
                boxes.push_back(line->substr(8));
            else
                return *line;
        }
    }

    Point Row(const std::string& name) { return ParseAt(Ask("row " + name)); }
    Point Tree(const std::string& path) { return ParseAt(Ask("tree " + path)); }
    bool Open(const std::string& path) { return Ask("open " + path) == "ok"; }

    std::vector<std::string> Rows()
    {
        std::vector<std::string> names;
        std::istringstream in(Ask("rows").substr(5));
        for (std::string name; std::getline(in, name, '/');)
            names.push_back(name);
        return names;
    }

    bool HasRow(const std::string& name)
    {
        for (const std::string& row : Rows()) {
            if (row == name)
                return true;
        }
        return false;
    }

    // The boxes (and their lines of detail) shown since the last call.
    std::vector<std::string> TakeBoxes()
    {
        (void)Ask("hilite");  // whatever it printed before this has arrived
        return std::exchange(boxes, {});
    }

    Child child;
    std::string root;
    std::vector<std::string> boxes;
};

// Asks until done() holds or the bound passes.
bool WaitUntil(const std::function<bool()>& done, int nBoundMs = 10000)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(nBoundMs);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 10);
    }
    return true;
}

std::string Url(const std::string& path)
{
    // The test's paths hold no character that a URL would escape.
    return "file://" + path;
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// The server, the pointer and the programs, once for all the tests.
struct Desktop {
    std::string skip;  // why the tests cannot run here
    std::string display;
    std::string xdotool;
    fs::path base;
    Child server;
    FrameProcess outer;  // its root holds the inner frame's root
    FrameProcess inner;
    Child peer;
    Point peerTarget;
    Point peerSource;
    std::string peerFolder;

    // Runs xdotool with these commands; true when it succeeded.
    bool Pointer(const std::vector<std::string>& commands)
    {
        std::string line;
        for (const std::string& c : commands)
            line += " " + c;
        peer.log.push_back(Stamp() + " xdotool" + line);
        Child tool;
        std::vector<std::string> args = {xdotool};
        args.insert(args.end(), commands.begin(), commands.end());
        if (!tool.Start(args, {"DISPLAY=" + display}))
            return false;
        const int status = tool.Wait();
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    bool MoveTo(Point p) { return Pointer({"mousemove", std::to_string(p.x), std::to_string(p.y)}); }

    // Moves to p, and on by a pixel back and forth until done() holds: a drag hears of the
    // pointer only as it moves.
    bool HoverUntil(Point p, const std::function<bool()>& done, int nBoundMs = 10000)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(nBoundMs);
        for (int i = 0;; ++i) {
            if (!MoveTo(Point{p.x + (i % 2), p.y}))
                return false;
            if (done())
                return true;
            if (Clock::now() > deadline)
                return false;
        }
    }

    bool Start(const std::string& frameHost, const std::string& dropPeer)
    {
        const std::string xvfb = FindProgram("Xvfb");
        xdotool = FindProgram("xdotool");
        if (xvfb.empty() || xdotool.empty()) {
            skip = "needs Xvfb and xdotool on PATH (Debian: xvfb, xdotool), which scripts/setup installs";
            return false;
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/folvane-x11-XXXXXX";
        if (!::mkdtemp(templ.data()))
            return false;
        base = templ;

        // The server writes its display number once it listens.
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {xvfb, "-displayfd", fd, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int nSpawned = ::posix_spawn(&pid, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (nSpawned != 0) {
            ::close(fds[0]);
            return false;
        }
        serverPid = pid;
        std::string number;
        pollfd pfd{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && ::poll(&pfd, 1, 10000) > 0) {
            char buf[32];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            number.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            skip = "Xvfb did not start";
            return false;
        }
        display = ":" + number.substr(0, number.find('\n'));

        const fs::path runtime = base / "runtime";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        const std::vector<std::string> env = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                                              "XDG_RUNTIME_DIR=" + runtime.string(), "TMPDIR=" + base.string()};
        if (!outer.Start(frameHost, Point{0, 0}, env))
            return false;
        // The inner root lies inside the outer one, so the outer frame can take its files.
        std::vector<std::string> innerEnv = env;
        innerEnv.back() = "TMPDIR=" + outer.root;
        if (!inner.Start(frameHost, Point{800, 0}, innerEnv))
            return false;
        peerFolder = (base / "peer").string();
        fs::create_directory(peerFolder);
        if (!peer.Start({dropPeer, "0", "560", "700", "300", peerFolder}, env))
            return false;
        const auto lines = peer.Until("ready ", 30000);
        if (lines.empty())
            return false;
        std::istringstream in(lines.back().substr(6));
        in >> peerTarget.x >> peerTarget.y >> peerSource.x >> peerSource.y;
        return true;
    }

    ~Desktop()
    {
        peer.Stop();
        inner.child.Stop();
        outer.child.Stop();
        if (serverPid > 0) {
            ::kill(serverPid, SIGTERM);
            ::waitpid(serverPid, nullptr, 0);
        }
        std::error_code ec;
        if (!base.empty())
            fs::remove_all(base, ec);
    }

    pid_t serverPid = 0;
};

std::unique_ptr<Desktop> g_desktop;
bool g_bStarted = false;

class DesktopDragX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_desktop = std::make_unique<Desktop>();
        g_bStarted = g_desktop->Start(FOLVANE_FRAME_HOST, FOLVANE_DROP_PEER);
    }

    static void TearDownTestSuite() { g_desktop.reset(); }

    void SetUp() override
    {
        if (!g_desktop->skip.empty())
            GTEST_SKIP() << g_desktop->skip;
        ASSERT_TRUE(g_bStarted) << "the server, the frames or the peer did not start";
    }

    void TearDown() override
    {
        // What each program said in this case, to tell where a failed drag stopped.
        if (HasFailure()) {
            for (auto [name, child] : {std::pair{"outer", &d().outer.child}, std::pair{"inner", &d().inner.child},
                                       std::pair{"peer", &d().peer}}) {
                for (std::size_t i = m_logStart[name]; i < child->log.size(); ++i)
                    std::cout << name << " " << child->log[i] << "\n";
            }
        }
        // Never leave a button or a key down for the next case.
        d().Pointer({"keyup", "ctrl", "mouseup", "1"});
    }

    static Desktop& d() { return *g_desktop; }

    std::map<std::string, std::size_t> m_logStart = {
        {"outer", d().outer.child.log.size()}, {"inner", d().inner.child.log.size()}, {"peer", d().peer.log.size()}};

    // Presses on a frame's row and moves past the drag distance, holding Ctrl from there
    // on when asked (Ctrl at the press would change the selection).
    void PressAndStart(FrameProcess& frame, const std::string& row, bool bCtrl)
    {
        const Point from = frame.Row(row);
        ASSERT_GE(from.x, 0) << row;
        ASSERT_TRUE(d().MoveTo(from));
        ASSERT_TRUE(d().Pointer({"mousedown", "1"}));
        for (int dx : {4, 12})
            ASSERT_TRUE(d().MoveTo(Point{from.x + dx, from.y + 2}));
        // Out of the window only once the frame's own drag runs: it leaves the window as a
        // drag only from there.
        ASSERT_TRUE(d().HoverUntil(Point{from.x + 24, from.y + 2}, [&] { return frame.Ask("drag") == "drag on"; }))
            << "the frame's drag did not start";
        if (bCtrl) {
            ASSERT_TRUE(d().Pointer({"keydown", "ctrl"}));
        }
    }

    // Over the frame's target until it shows it as a drop target.
    void HoverFrameTarget(FrameProcess& frame, Point at, const std::string& highlight)
    {
        std::string last;
        std::string probe;
        const std::string where = std::to_string(at.x) + " " + std::to_string(at.y);
        EXPECT_TRUE(d().HoverUntil(at,
                                   [&] {
                                       probe = frame.Ask("probe " + where) + ", " + frame.Ask("drag");
                                       return (last = frame.Ask("hilite")) == "hilite " + highlight;
                                   }))
            << "shown: " << last << "; " << probe;
    }

    // Releases the button and the key.
    void Release() { ASSERT_TRUE(d().Pointer({"mouseup", "1", "keyup", "ctrl"})); }
};

bool Exists(const std::string& path)
{
    return fs::exists(path);
}

// ---- From a frame to the other program --------------------------------------------------------

struct OutCase {
    const char* name;
    bool bCtrl;
    const char* take;        // how the peer takes drops
    const char* dropAction;  // what the peer saw at the drop, if it took it
    bool bStaysInRoot;
    bool bReachesPeer;
};

void PrintTo(const OutCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrameToPeer : public DesktopDragX11, public ::testing::WithParamInterface<OutCase> {};

TEST_P(FrameToPeer, OffersTheFilesAndThePeerDecides)
{
    const OutCase& c = GetParam();
    FrameProcess& frame = d().inner;
    const std::string name = std::string("out-") + c.name + ".txt";
    const std::string path = frame.root + "/" + name;
    WriteFile(path, "out");
    ASSERT_TRUE(frame.Open("\\"));
    d().peer.Send(std::string("take ") + c.take);
    ASSERT_FALSE(d().peer.Until("ok").empty());

    PressAndStart(frame, name, c.bCtrl);
    std::vector<std::string> entered;
    EXPECT_TRUE(d().HoverUntil(d().peerTarget, [&] {
        const auto line = d().peer.Next(20);
        if (line && line->rfind("enter ", 0) == 0)
            entered.push_back(*line);
        return !entered.empty();
    }));
    Release();
    if (!c.bReachesPeer) {
        // A drop refused is no drop at all: the frame's drag ends, and nothing changes.
        EXPECT_TRUE(WaitUntil([&] { return frame.Ask("drag") == "drag off"; }));
        EXPECT_TRUE(frame.HasRow(name));
        EXPECT_TRUE(Exists(path));
        EXPECT_EQ(frame.TakeBoxes(), std::vector<std::string>{});
        return;
    }
    const auto lines = d().peer.Until("done");
    ASSERT_FALSE(lines.empty()) << "the peer saw no drop";

    // Offered copy and move, in the clipboard's forms, one URL per file.
    EXPECT_EQ(entered, std::vector<std::string>{std::string("enter ") + (c.bCtrl ? "copy" : "move") + " copy,move"});
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has(std::string("drop ") + c.dropAction + " copy,move")) << lines.front();
    for (const char* format : {"text/uri-list", "x-special/gnome-copied-files", "application/x-kde-cutselection",
                               "application/x-qt-windows-mime;value=\"Shell IDList Array\""})
        EXPECT_TRUE(has(std::string("format ") + format)) << format;
    EXPECT_TRUE(has("data text/uri-list " + Url(path) + "|"));
    EXPECT_TRUE(has("data x-special/gnome-copied-files copy|" + Url(path)));

    // The frame leaves the files to the peer, and its list follows what the peer did.
    EXPECT_EQ(Exists(path), c.bStaysInRoot);
    EXPECT_EQ(Exists(d().peerFolder + "/" + name), c.bReachesPeer);
    EXPECT_TRUE(WaitUntil([&] { return frame.HasRow(name) == c.bStaysInRoot; }));
    EXPECT_EQ(frame.TakeBoxes(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameToPeer,
                         ::testing::Values(OutCase{"Moved", false, "proposed", "move", false, true},
                                           OutCase{"CopiedWithCtrl", true, "proposed", "copy", true, true},
                                           OutCase{"RefusedByThePeer", false, "none", nullptr, true, false}));

// ---- From the other program to a frame ---------------------------------------------------------

enum class From { InsideTheRoot, OutsideTheRoot };
enum class Onto { FolderRow, TreeFolder };

struct InCase {
    const char* name;
    From from;
    const char* offer;  // what the peer allows
    bool bCtrl;
    Onto onto;
    const char* result;  // the peer's drag ends with, where the peer can know it
    bool bArrives;
    bool bStays;
    bool bBox;
};

void PrintTo(const InCase& c, std::ostream* os)
{
    *os << c.name;
}

class PeerToFrame : public DesktopDragX11, public ::testing::WithParamInterface<InCase> {};

TEST_P(PeerToFrame, TakesFilesInTheRootAsItsOwnDrag)
{
    const InCase& c = GetParam();
    FrameProcess& frame = d().inner;
    const std::string name = std::string("in-") + c.name + ".txt";
    const std::string folder = c.onto == Onto::FolderRow ? "Dest" : "Sub";
    const std::string path = (c.from == From::InsideTheRoot ? frame.root : d().peerFolder) + "/" + name;
    WriteFile(path, "in");
    ASSERT_TRUE(frame.Open("\\"));
    d().peer.Send(std::string("offer ") + c.offer + " " + Url(path));
    ASSERT_FALSE(d().peer.Until("ok").empty());

    ASSERT_TRUE(d().MoveTo(d().peerSource));
    if (c.bCtrl) {
        ASSERT_TRUE(d().Pointer({"keydown", "ctrl"}));
    }
    ASSERT_TRUE(d().Pointer({"mousedown", "1"}));
    ASSERT_FALSE(d().peer.Until("drag-start").empty());
    const Point at = c.onto == Onto::FolderRow ? frame.Row(folder) : frame.Tree("\\" + folder);
    HoverFrameTarget(frame, at, (c.onto == Onto::FolderRow ? "row:" : "tree:") + folder);
    Release();
    const auto end = d().peer.Until("drag-end ");
    ASSERT_FALSE(end.empty());
    // A drop refused at the release is reported to the peer, but the toolkit's source goes
    // by the answer to the pointer's last move: only the files tell.
    if (c.result) {
        EXPECT_EQ(end.back(), std::string("drag-end ") + c.result);
    }

    const std::string arrived = frame.root + "/" + folder + "/" + name;
    EXPECT_TRUE(WaitUntil([&] { return Exists(arrived) == c.bArrives && Exists(path) == c.bStays; }))
        << "arrived " << Exists(arrived) << ", stayed " << Exists(path);
    const auto boxes = frame.TakeBoxes();
    if (c.bBox) {
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], "This item was not taken:");
        EXPECT_EQ(boxes[1], path + ": It lies outside " + frame.root + ", the folder that Folvane shows.");
    } else {
        EXPECT_EQ(boxes, std::vector<std::string>{});
    }
    EXPECT_EQ(frame.Ask("hilite"), "hilite none");
}

INSTANTIATE_TEST_SUITE_P(Cases, PeerToFrame,
                         ::testing::Values(InCase{"MovedOntoAFolderRow", From::InsideTheRoot, "both", false,
                                                  Onto::FolderRow, "move", true, false, false},
                                           InCase{"CopiedWithCtrlOntoATreeFolder", From::InsideTheRoot, "both", true,
                                                  Onto::TreeFolder, "copy", true, true, false},
                                           InCase{"CopiedWhenThePeerOnlyLetsCopy", From::InsideTheRoot, "copy", false,
                                                  Onto::FolderRow, "copy", true, true, false},
                                           InCase{"OutsideTheRootRefusedWithTheBox", From::OutsideTheRoot, "both",
                                                  false, Onto::FolderRow, nullptr, false, true, true}));

// ---- From one frame to the other, and back onto the same frame ---------------------------------

enum class Pair { InnerToOuter, OuterToInner, InnerAndBack };

struct CrossCase {
    const char* name;
    Pair pair;
    bool bCtrl;
    bool bArrives;
    bool bStays;
    bool bBox;
};

void PrintTo(const CrossCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrameToFrame : public DesktopDragX11, public ::testing::WithParamInterface<CrossCase> {};

TEST_P(FrameToFrame, CrossesThroughTheUrlsWhereTheRootHoldsThem)
{
    const CrossCase& c = GetParam();
    FrameProcess& from = c.pair == Pair::OuterToInner ? d().outer : d().inner;
    FrameProcess& to = c.pair == Pair::InnerToOuter ? d().outer : d().inner;
    const std::string name = std::string("cross-") + c.name + ".txt";
    const std::string path = from.root + "/" + name;
    WriteFile(path, "cross");
    ASSERT_TRUE(from.Open("\\"));
    if (&to != &from) {
        ASSERT_TRUE(to.Open("\\"));
    }

    PressAndStart(from, name, c.bCtrl);
    if (c.pair == Pair::InnerAndBack) {
        // Out over the bare screen, where the drag is the desktop's, and back.
        std::string last;
        EXPECT_TRUE(d().HoverUntil(Point{1200, 800}, [&] { return (last = from.Ask("hilite")) == "hilite none"; }));
    }
    HoverFrameTarget(to, to.Row("Dest"), "row:Dest");
    Release();

    const std::string arrived = to.root + "/Dest/" + name;
    EXPECT_TRUE(WaitUntil([&] { return Exists(arrived) == c.bArrives && Exists(path) == c.bStays; }))
        << "arrived " << Exists(arrived) << ", stayed " << Exists(path);
    EXPECT_TRUE(WaitUntil([&] { return from.HasRow(name) == c.bStays; }));
    const auto boxes = to.TakeBoxes();
    if (c.bBox) {
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], "This item was not taken:");
        EXPECT_EQ(boxes[1], path + ": It lies outside " + to.root + ", the folder that Folvane shows.");
    } else {
        EXPECT_EQ(boxes, std::vector<std::string>{});
    }
    EXPECT_EQ(from.TakeBoxes(), std::vector<std::string>{});
    EXPECT_EQ(to.Ask("hilite"), "hilite none");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameToFrame,
    ::testing::Values(CrossCase{"MovedIntoTheRootThatHoldsIt", Pair::InnerToOuter, false, true, false, false},
                      CrossCase{"CopiedWithCtrl", Pair::InnerToOuter, true, true, true, false},
                      CrossCase{"RefusedOutsideTheRootWithTheBox", Pair::OuterToInner, false, false, true, true},
                      CrossCase{"BackOverItsOwnWindowMovesAsInside", Pair::InnerAndBack, false, true, false, false}));

}  // namespace
