// Dialogs, boxes and the help window open centred over the main window and whole on its
// screen, not where the window system would drop a window without an owner.
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include "app/MainFrame.h"
#include "platform/afx/window_centre.h"
#include "tests/support/app/app_fixture.h"

namespace {

class WindowCentreTest : public AppFixture {};

TEST_F(WindowCentreTest, ADialogOpensOverTheMainWindowAndWithinTheScreen)
{
    auto* frame = static_cast<QWidget*>(Frame()->GetWidget());
    const QRect room = frame->screen()->availableGeometry();
    struct Case {
        const char* pszName;
        QSize size;
    };
    const Case cases[] = {
        {"a small dialog", QSize(300, 200)},
        {"one larger than the screen", room.size() + QSize(400, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        QDialog dialog;
        dialog.resize(c.size);
        AfxCentreOverMainWindow(&dialog);
        const QRect placed(dialog.pos(), dialog.size());
        EXPECT_TRUE(room.contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
        if (c.size.width() < room.width()) {
            const QPoint centre = frame->frameGeometry().center();
            const QRect expected(centre.x() - c.size.width() / 2 - 8, centre.y() - c.size.height() / 2 - 40,
                                 c.size.width() + 16, c.size.height() + 80);
            EXPECT_TRUE(expected.contains(placed.center())) << placed.center().x() << "," << placed.center().y();
        }
    }
}

}  // namespace
