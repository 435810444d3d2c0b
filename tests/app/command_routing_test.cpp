// Every command that a person can raise, read off the resources and the command bar as
// they stand, reaches a handler, and the one it belongs to, from either pane. The frame's
// routing is asked who would take each command (the handler probe), so nothing runs: a
// forgotten map entry shows here as a command taken by the wrong object, or by none.
#include <map>
#include <set>
#include <string>
#include <utility>

#include "app/MainFrame.h"
#include "list/FolderView.h"
#include "platform/afx/resources.h"
#include "platform/afx/winapp.h"
#include "res/resource.h"
#include "tests/support/app/app_fixture.h"
#include "tree/BrowserView.h"

namespace {

// Who takes a command. PaneOwn: each pane has a handler of its own, and the pane with the
// focus acts. PaneBase: the views' shared base class does, in the pane with the focus.
enum class Owner { PaneOwn, PaneBase, Tree, List, Frame, App };

const std::map<UINT, Owner>& Routes()
{
    static const std::map<UINT, Owner> routes = {
        {ID_FILE_OPEN, Owner::List},
        {ID_FILE_NEW, Owner::List},
        {ID_FILE_DELETE, Owner::PaneOwn},
        {ID_FILE_RENAME, Owner::PaneOwn},
        {ID_FILE_PROPERTIES, Owner::PaneOwn},
        {ID_APP_ABOUT, Owner::App},
        {ID_APP_EXIT, Owner::App},
        {ID_EDIT_UNDO, Owner::Frame},
        {ID_EDIT_CUT, Owner::PaneOwn},
        {ID_EDIT_COPY, Owner::PaneOwn},
        {ID_EDIT_PASTE, Owner::List},
        {ID_EDIT_PASTE_SHORTCUT, Owner::List},
        {ID_EDIT_SELECT_ALL, Owner::List},
        {ID_EDIT_INVERT_SELECTION, Owner::List},
        {ID_VIEW_LARGE_ICONS, Owner::List},
        {ID_VIEW_SMALL_ICONS, Owner::List},
        {ID_VIEW_LIST, Owner::List},
        {ID_VIEW_DETAILS, Owner::List},
        {ID_VIEW_SORT_NAME, Owner::List},
        {ID_VIEW_SORT_TYPE, Owner::List},
        {ID_VIEW_SORT_SIZE, Owner::List},
        {ID_VIEW_SORT_DATE, Owner::List},
        {ID_VIEW_AUTO_ARRANGE, Owner::List},
        {ID_VIEW_REFRESH, Owner::Tree},
        {ID_VIEW_OPTIONS, Owner::List},
        {ID_GO_UP, Owner::Tree},
        {ID_HELP, Owner::Frame},
        {ID_NEXT_PANE, Owner::PaneBase},
    };
    return routes;
}

class CommandRoutingTest : public AppFixture {
protected:
    void BuildDevice(TempDevice& d) override { d.Folder("Docs").File("note.txt", "x"); }

    // Each command with where a person meets it: "menu", "context menu", "key", "button".
    std::map<UINT, std::set<std::string>> RaisedCommands()
    {
        std::map<UINT, std::set<std::string>> commands;
        for (const auto& [nMenu, where] :
             {std::pair{IDR_MAINFRAME, "menu"}, std::pair{IDR_CONTEXT_MENUS, "context menu"}}) {
            const MenuResource* pMenu = AfxFindMenu(nMenu);
            EXPECT_NE(pMenu, nullptr) << where;
            for (int i = 0; pMenu && i < pMenu->nEntries; ++i) {
                const MenuEntry& entry = pMenu->pEntries[i];
                if (!(entry.nFlags & (MF_POPUP | MF_SEPARATOR)))
                    commands[entry.nID].insert(where);
            }
        }
        const AcceleratorResource* pKeys = AfxFindAccelerators(IDR_MAINFRAME);
        EXPECT_NE(pKeys, nullptr);
        for (int i = 0; pKeys && i < pKeys->nEntries; ++i)
            commands[pKeys->pEntries[i].cmd].insert("key");
        CCommandBar* pBar = Frame()->GetCommandBar();
        for (int i = 0; i < pBar->GetButtonCount(); ++i) {
            TBBUTTON button{};
            EXPECT_TRUE(pBar->GetButton(i, &button));
            if (!(button.fsStyle & TBSTYLE_SEP))
                commands[static_cast<UINT>(button.idCommand)].insert("button");
        }
        return commands;
    }

    // Who the frame's routing would hand the command to, with the focus in pFocus.
    AFX_CMDHANDLERINFO Probe(UINT nID, CWnd* pFocus)
    {
        Focus(pFocus);
        AFX_CMDHANDLERINFO info{nullptr, nullptr};
        if (!Frame()->RouteCommand(nID, CN_COMMAND, nullptr, &info))
            info = {nullptr, nullptr};
        return info;
    }

    std::string NameOf(const CCmdTarget* pTarget) const
    {
        if (pTarget == nullptr)
            return "none";
        if (pTarget == Tree())
            return "tree";
        if (pTarget == List())
            return "list";
        if (pTarget == Frame())
            return "frame";
        if (pTarget == AfxGetApp())
            return "application";
        return "another object";
    }

    // The taker with the focus in the tree, and with it in the list.
    static std::pair<std::string, std::string> Expected(Owner owner)
    {
        switch (owner) {
        case Owner::PaneOwn:
        case Owner::PaneBase:
            return {"tree", "list"};
        case Owner::Tree:
            return {"tree", "tree"};
        case Owner::List:
            return {"list", "list"};
        case Owner::Frame:
            return {"frame", "frame"};
        case Owner::App:
            break;
        }
        return {"application", "application"};
    }

    static std::string Where(const std::set<std::string>& places)
    {
        std::string text;
        for (const std::string& place : places)
            text += (text.empty() ? "" : ", ") + place;
        return text;
    }
};

TEST_F(CommandRoutingTest, EveryCommandRaisedReachesTheHandlerItBelongsTo)
{
    const auto commands = RaisedCommands();
    // The walk found the tables at all: the menu, the keys and the bar each raise commands.
    std::set<std::string> places;
    for (const auto& [nID, where] : commands)
        places.insert(where.begin(), where.end());
    ASSERT_EQ(places, (std::set<std::string>{"button", "context menu", "key", "menu"}));

    for (const auto& [nID, where] : commands) {
        SCOPED_TRACE("command " + std::to_string(nID) + " (" + Where(where) + ")");
        const AFX_CMDHANDLERINFO fromTree = Probe(nID, Tree());
        const AFX_CMDHANDLERINFO fromList = Probe(nID, List());
        const auto route = Routes().find(nID);
        // A command that has no row here yet must still be taken by somebody.
        if (route == Routes().end()) {
            EXPECT_NE(NameOf(fromTree.pTarget), "none") << "with the focus in the tree";
            EXPECT_NE(NameOf(fromList.pTarget), "none") << "with the focus in the list";
            continue;
        }
        const auto [expectFromTree, expectFromList] = Expected(route->second);
        EXPECT_EQ(NameOf(fromTree.pTarget), expectFromTree) << "with the focus in the tree";
        EXPECT_EQ(NameOf(fromList.pTarget), expectFromList) << "with the focus in the list";
        // Only the panes' own handlers differ; the base class's is one and the same.
        if (route->second == Owner::PaneOwn) {
            EXPECT_NE(fromTree.pfn, fromList.pfn);
        } else if (route->second == Owner::PaneBase) {
            EXPECT_EQ(fromTree.pfn, fromList.pfn);
        }
    }

    // Asking ran nothing: no box (Undo), no dialog (About, Options), and the frame is still
    // there (Close).
    EXPECT_TRUE(presenter.boxes.empty());
    EXPECT_TRUE(presenter.dialogs.empty());
    EXPECT_TRUE(IsOpen());
}

}  // namespace
