// The core services' message box, once the application has put the framework behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/presenter.h"
#include "platform/afx/winapp.h"
#include "platform/win32/message_box.h"
#include "tests/platform/afx/afx_test_app.h"

namespace {

// Keeps each box it is asked to show and answers IDNO without showing anything, so the test can
// see that the answer travels back to the caller of AppMessageBox.
class RecordingPresenter : public CPresenter {
public:
    // Holds copies of the strings, so they can be compared after the call has returned.
    struct Box {
        std::u16string text;
        std::u16string caption;
        UINT nType;
    };
    std::vector<Box> boxes;

    int ShowMessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType) override
    {
        boxes.push_back({lpszText, lpszCaption, nType});
        return IDNO;
    }
    INT_PTR RunModal(CDialog&) override { return IDCANCEL; }
};

TEST(AppMessageBoxSink, ReachesThePresenterWithTheApplicationsName)
{
    EnsureAfxTestApp();
    CWinApp app{u"Folvane", nullptr};
    RecordingPresenter presenter;
    AfxSetPresenter(&presenter);
    // Returns the sink in place, kept for the end of the test, and clears it so that the box can
    // reach the presenter only through AfxInstallAppMessageBox.
    const AppMessageBoxSink pfnPrevious = SetAppMessageBoxSink(nullptr);
    AfxInstallAppMessageBox();

    EXPECT_EQ(AppMessageBox(u"Are you sure you want to delete 'a.txt'?\n", 52), IDNO);
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].text, u"Are you sure you want to delete 'a.txt'?\n");
    EXPECT_EQ(presenter.boxes[0].caption, u"Folvane");
    EXPECT_EQ(presenter.boxes[0].nType, 52u);

    // The sink and the presenter pointer are process-wide, and the presenter is a local, so both
    // are reset before it is destroyed.
    SetAppMessageBoxSink(pfnPrevious);
    AfxSetPresenter(nullptr);
}

}  // namespace
