/*
 * Tests how a message finds its handler through the message maps of a class and its bases. Two
 * small targets, one derived from the other, log each handler that runs, and the tests compare
 * that log, the return value and the result slot with what they expect. A parameterized table
 * feeds single calls to DispatchToMap, while the plain tests walk the map chain and go through
 * RouteCommand, with and without a handler info to fill. The log is shared by the whole program,
 * so a test that compares it starts by clearing it.
 */
#include "platform/afx/cmdtarget.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Mapped in both classes, so it shows which map is searched first; ID_BASE_ONLY has an entry in
// the base alone and shows that the search goes on to it.
constexpr UINT ID_SHARED = 100;
constexpr UINT ID_BASE_ONLY = 101;
constexpr UINT ID_CHILD = 7;
constexpr UINT CODE_CHANGED = 0xFFFFFE00u;
constexpr UINT CODE_CLICKED = 0xFFFFFE01u;

std::vector<std::string> g_calls;

class CBaseTarget : public CCmdTarget {
public:
    void OnShared() { g_calls.push_back("base:shared"); }
    void OnBaseOnly() { g_calls.push_back("base:only"); }
    void OnClose() { g_calls.push_back("base:close"); }
    void OnChanged(NMHDR*, LRESULT* pResult)
    {
        g_calls.push_back("base:reflect-changed");
        *pResult = 11;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
    ON_COMMAND(ID_SHARED, OnShared)
    ON_COMMAND(ID_BASE_ONLY, OnBaseOnly)
    ON_WM_CLOSE()
    ON_NOTIFY_REFLECT(CODE_CHANGED, OnChanged)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
public:
    // Not declared virtual: it runs instead of the base's because the derived map, searched first,
    // has its own entry for ID_SHARED.
    void OnShared() { g_calls.push_back("derived:shared"); }
    void OnChildClicked(NMHDR* pNotify, LRESULT* pResult)
    {
        // The id comes from the header, so the text "derived:child-clicked 7" also proves that the
        // handler was given the caller's NMHDR.
        g_calls.push_back("derived:child-clicked " + std::to_string(pNotify->idFrom));
        *pResult = 22;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
    ON_COMMAND(ID_SHARED, OnShared)
    ON_NOTIFY(CODE_CLICKED, ID_CHILD, OnChildClicked)
END_MESSAGE_MAP()

struct Dispatch {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    UINT nMessage;
    UINT nCode;
    UINT nID;
    bool bFromSelf;  // a notification whose sender is the target itself
    bool bTaken;
    // This and result are compared only when bTaken is true; the other rows hold fillers.
    const char* expected;  // the handler that runs
    LRESULT result;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Dispatch.
void PrintTo(const Dispatch& d, std::ostream* os)
{
    *os << d.name << ": message 0x" << std::hex << d.nMessage << " code 0x" << d.nCode << std::dec << " id " << d.nID
        << (d.bFromSelf ? " from itself" : "");
}

class MessageMapTest : public ::testing::TestWithParam<Dispatch> {
protected:
    void SetUp() override { g_calls.clear(); }
};

TEST_P(MessageMapTest, FirstMatchingEntryOfTheChainRuns)
{
    const Dispatch& d = GetParam();
    CDerivedTarget target;
    NMHDR header{};
    header.code = d.nCode;
    header.idFrom = d.nID;
    // The handle is the address of the target's CCmdTarget part, which makes the notification its
    // own. The header's address serves as a handle that is not null and cannot equal it.
    header.hwndFrom = d.bFromSelf ? reinterpret_cast<HWND>(static_cast<CCmdTarget*>(&target))
                                  : reinterpret_cast<HWND>(&header);  // some other window
    // No handler writes -5, so finding it afterwards means the slot was left alone, as the command
    // and WM_CLOSE rows expect.
    LRESULT result = -5;
    const AfxCall call = {d.nMessage, d.nCode, d.nID, 0, 0, d.nMessage == WM_NOTIFY ? &header : nullptr, &result};
    EXPECT_EQ(target.DispatchToMap(call), d.bTaken ? TRUE : FALSE);
    if (d.bTaken) {
        // Stops here on an empty log, since reading g_calls[0] would then be undefined.
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0], d.expected);
        EXPECT_EQ(result, d.result);
    } else {
        EXPECT_TRUE(g_calls.empty());
        EXPECT_EQ(result, -5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageMapTest,
    ::testing::Values(
        Dispatch{"DerivedCommandHidesBase", WM_COMMAND, 0, ID_SHARED, false, true, "derived:shared", -5},
        Dispatch{"BaseCommandReached", WM_COMMAND, 0, ID_BASE_ONLY, false, true, "base:only", -5},
        Dispatch{"UnknownCommand", WM_COMMAND, 0, 999, false, false, "", 0},
        Dispatch{"MessageEntry", WM_CLOSE, 0, 0, false, true, "base:close", -5},
        Dispatch{"MessageWithoutEntry", WM_DESTROY, 0, 0, false, false, "", 0},
        // A command id equal to a message number is not that message.
        Dispatch{"CommandIsNotMessage", WM_COMMAND, 0, WM_CLOSE, false, false, "", 0},
        Dispatch{"ReflectedAtOwnWindow", WM_NOTIFY, CODE_CHANGED, 0, true, true, "base:reflect-changed", 11},
        Dispatch{"ReflectEntryIgnoresChildren", WM_NOTIFY, CODE_CHANGED, ID_CHILD, false, false, "", 0},
        Dispatch{"ChildNotifyByCodeAndId", WM_NOTIFY, CODE_CLICKED, ID_CHILD, false, true, "derived:child-clicked 7",
                 22},
        Dispatch{"ChildNotifyOtherId", WM_NOTIFY, CODE_CLICKED, ID_CHILD + 1, false, false, "", 0},
        Dispatch{"ChildEntryIgnoresOwnNotification", WM_NOTIFY, CODE_CLICKED, ID_CHILD, true, false, "", 0}),
    [](const ::testing::TestParamInfo<Dispatch>& p) { return std::string(p.param.name); });

TEST(MessageMap, EveryChainEndsAtTheCommandTarget)
{
    CCmdTarget plain;
    EXPECT_EQ(plain.GetMessageMap()->pfnGetBaseMap, nullptr);
    EXPECT_FALSE(plain.RouteCommand(ID_SHARED, 0, nullptr, nullptr));

    CDerivedTarget derived;
    int nMaps = 0;
    // The last map has a null pfnGetBaseMap; it is still counted before the loop ends.
    for (const AFX_MSGMAP* pMap = static_cast<const CCmdTarget&>(derived).GetMessageMap(); pMap;
         pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr)
        ++nMaps;
    EXPECT_EQ(nMaps, 3);  // derived, base, CCmdTarget
}

TEST(MessageMap, RouteCommandRunsTheCommandEntry)
{
    g_calls.clear();
    CDerivedTarget target;
    EXPECT_TRUE(target.RouteCommand(ID_BASE_ONLY, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(target.RouteCommand(ID_SHARED, CN_COMMAND, nullptr, nullptr));
    // 7 is mapped only as a notification's child id, so as a command it finds nothing.
    EXPECT_FALSE(target.RouteCommand(ID_CHILD, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"base:only", "derived:shared"}));
}

TEST(MessageMap, HandlerWithoutResultSlotStillRuns)
{
    g_calls.clear();
    CDerivedTarget target;
    NMHDR header{reinterpret_cast<HWND>(static_cast<CCmdTarget*>(&target)), 0, CODE_CHANGED};
    // The result pointer is null although OnChanged writes through its own without a check, so the
    // dispatch has to supply a slot.
    const AfxCall call = {WM_NOTIFY, CODE_CHANGED, 0, 0, 0, &header, nullptr};
    EXPECT_TRUE(target.DispatchToMap(call));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"base:reflect-changed"}));
}

}  // namespace

// A probe names the entry that would run, runs nothing, and answers only for commands.
TEST(MessageMap, RouteCommandWithHandlerInfoNamesTheHandlerWithoutRunningIt)
{
    g_calls.clear();
    CDerivedTarget target;
    CBaseTarget base;
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    ASSERT_TRUE(target.RouteCommand(ID_SHARED, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &target);
    ASSERT_TRUE(base.RouteCommand(ID_SHARED, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &base);
    // Kept aside because the next probe overwrites info.
    const AfxHandler pfnBase = info.pfn;
    ASSERT_TRUE(target.RouteCommand(ID_SHARED, CN_COMMAND, nullptr, &info));
    EXPECT_NE(info.pfn, pfnBase);  // the derived entry hides the base's
    ASSERT_TRUE(target.RouteCommand(ID_BASE_ONLY, CN_COMMAND, nullptr, &info));
    // The entry lies in the base's map, yet the target named is the object that was asked.
    EXPECT_EQ(info.pTarget, &target);

    // Cleared so that a pointer left by the earlier probes cannot hide what the failed ones do.
    info = {nullptr, nullptr};
    EXPECT_FALSE(target.RouteCommand(999, CN_COMMAND, nullptr, &info));
    EXPECT_FALSE(target.RouteCommand(WM_CLOSE, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, nullptr);
    EXPECT_TRUE(g_calls.empty());
}
