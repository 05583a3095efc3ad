// The camera window opened from the Devices menu: a window of its own, not
// kept above the main window nor minimised with it, opened clear of the
// main window's menus and tool bars where the work area allows, and later
// shown where the user left it.
#include "tests/shell/ShellFixture.h"

#include <QScreen>
#include <QWindow>

#include "camera/CameraWindowPlace.h"
#include "camera/QM2ConnectForm.h"

TEST_F(ShellTest, TheCameraWindowOpensAsAWindowOfItsOwnClearOfTheMainBars)
{
    Start(12);
    MainForm->DeviceQM2WindowItem->trigger();
    TQM2ConnectForm* camera = QM2ConnectForm;
    ASSERT_TRUE(camera->Visible());
    EXPECT_EQ(camera->windowType(), Qt::Window);
    EXPECT_TRUE(camera->windowFlags() & Qt::WindowMinimizeButtonHint);
    ASSERT_TRUE(camera->windowHandle());
    EXPECT_EQ(camera->windowHandle()->transientParent(), nullptr);
    const QRect work = MainForm->screen()->availableGeometry();
    const QRect frame = camera->frameGeometry();
    EXPECT_EQ(frame.topLeft(), CameraWindowPlace(work, MainForm->frameGeometry(), MainBarsBottom(MainForm), frame.size()));

    // Moved by the user, hidden and shown again: it stays there.
    const QPoint moved = work.topLeft() + QPoint(0, 9);
    camera->move(moved);
    MainForm->DeviceQM2WindowItem->trigger();
    ASSERT_FALSE(camera->Visible());
    MainForm->DeviceQM2WindowItem->trigger();
    ASSERT_TRUE(camera->Visible());
    EXPECT_EQ(camera->pos(), moved);
}
