// The camera window opened from the Devices menu: a window of its own with a
// minimise button, kept above the main window, opened clear of the main
// window's menus and tool bars where the work area allows, and later shown
// where the user left it.
#include "tests/shell/ShellFixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <functional>

#include "camera/CameraWindowPlace.h"
#include "camera/QM2ConnectForm.h"
#include "tests/shell/SecondInstance.h"
#include "tests/support/EventLoop.h"

TEST_F(ShellTest, TheCameraWindowOpensAsAWindowOfItsOwnClearOfTheMainBars)
{
    Start(12);
    MainForm->DeviceQM2WindowItem->trigger();
    TQM2ConnectForm* camera = QM2ConnectForm;
    ASSERT_TRUE(camera->Visible());
    EXPECT_NE(camera->windowType(), Qt::Tool);
    EXPECT_TRUE(camera->windowFlags() & Qt::WindowMinimizeButtonHint);
    ASSERT_TRUE(camera->windowHandle());
    EXPECT_EQ(camera->windowHandle()->transientParent(), MainForm->windowHandle());
    const QRect work = MainForm->screen()->availableGeometry();
    const QRect frame = camera->frameGeometry();
    EXPECT_EQ(frame.topLeft(),
              CameraWindowPlace(work, MainForm->frameGeometry(), MainBarsBottom(MainForm), frame.size()));

    // Moved by the user, hidden and shown again: it stays there.
    const QPoint moved = work.topLeft() + QPoint(0, 9);
    camera->move(moved);
    MainForm->DeviceQM2WindowItem->trigger();
    ASSERT_FALSE(camera->Visible());
    MainForm->DeviceQM2WindowItem->trigger();
    ASSERT_TRUE(camera->Visible());
    EXPECT_EQ(camera->pos(), moved);
}

// Minimised by the user, the camera window comes back with Devices >
// Camera: at once, and also when it was hidden while minimised.
TEST_F(ShellTest, DevicesCameraBringsBackTheMinimisedCameraWindow)
{
    Start(12);
    TQM2ConnectForm* camera = QM2ConnectForm;
    QAction* item = MainForm->DeviceQM2WindowItem;
    item->trigger();
    ASSERT_TRUE(camera->Visible());
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden while minimised" : "minimised");
        camera->showMinimized();
        QApplication::processEvents();
        ASSERT_TRUE(camera->isMinimized());
        if (hidden) camera->Hide();
        item->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(camera->Visible());
        EXPECT_FALSE(camera->isMinimized());
        EXPECT_TRUE(item->isChecked());
    }
    // Shown and not minimised, the item still hides it.
    item->trigger();
    EXPECT_FALSE(camera->Visible());
}

// File > New and File > Open pressed in the camera window: the project
// comes to the front in the main window.
TEST_F(ShellTest, AProjectMadeOrOpenedFromTheCameraWindowComesToTheFront)
{
    Start(12);
    MainForm->DeviceQM2WindowItem->trigger();
    TQM2ConnectForm* camera = QM2ConnectForm;
    services.FileAnswers.push_back({{ProjectFile("opened.vpr")}});
    std::size_t projects = 0;
    for (Qt::Key key : {Qt::Key_N, Qt::Key_O}) {
        SCOPED_TRACE(key == Qt::Key_N ? "Ctrl+N" : "Ctrl+O");
        camera->activateWindow();
        ASSERT_TRUE(WaitUntil([camera] { return QApplication::activeWindow() == camera; }));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == camera ? focus : camera, key, Qt::ControlModifier);
        ASSERT_EQ(MainForm->ProjectWindows().size(), ++projects);
        EXPECT_TRUE(WaitUntil([] { return QApplication::activeWindow() == MainForm; }))
            << "the main window with the project stayed behind the camera window";
        EXPECT_EQ(MainForm->ActiveProjectWindow(), MainForm->ProjectWindows().back());
    }
}

// A project opened by the other roads while the camera window is in front:
// a recent file chosen in the File menu, a second start's hand-over and
// files dropped on the main window. Each brings the main window and the
// project forward, as File > New and File > Open do; a second start also
// while the maximised main window is minimised, which comes back maximised.
TEST_F(ShellTest, AProjectOpenedByAnyRoadComesToTheFrontOverTheCameraWindow)
{
    Start(12);
    // The recent list learns its name from an open.
    const std::string recent = ProjectFile("recent.vpr");
    services.FileAnswers.push_back({{recent}, 1});
    MainForm->FileOpenItemClick();
    ASSERT_EQ(OpenedFiles(), std::vector<std::string>{recent});
    MainForm->ProjectWindows()[0]->Close();
    QApplication::processEvents();
    ASSERT_TRUE(MainForm->ProjectWindows().empty());
    MainForm->DeviceQM2WindowItem->trigger();
    TQM2ConnectForm* camera = QM2ConnectForm;

    struct Road {
        const char* what;
        std::string file;
        std::function<void(const std::string&)> open;
        bool minimised = false;
    };
    const Road roads[] = {
        {"recent file", recent,
         [](const std::string&) {
             // The first entry after the list's upper separator.
             const QList<QAction*> items = MainForm->FileItem->actions();
             items[items.indexOf(MainForm->NFL0Item) + 1]->trigger();
         }},
        {"second start", ProjectFile("handed.vpr"),
         [this](const std::string& file) {
             RunSecondInstance(home.Path(), "", {QString::fromStdString(file)}, MainForm->ProjectWindows().size() + 1);
         }},
        {"second start to the minimised window", ProjectFile("handed-minimised.vpr"),
         [this](const std::string& file) {
             RunSecondInstance(home.Path(), "", {QString::fromStdString(file)}, MainForm->ProjectWindows().size() + 1);
         },
         true},
        {"drop", ProjectFile("dropped.vpr"),
         [](const std::string& file) {
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
             QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(MainForm, &enter);
             ASSERT_TRUE(enter.isAccepted());
             QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(MainForm, &drop);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        if (road.minimised) {
            MainForm->showMaximized();
            MainForm->showMinimized();
            QApplication::processEvents();
            ASSERT_TRUE(MainForm->isMinimized());
        }
        camera->activateWindow();
        ASSERT_TRUE(WaitUntil([camera] { return QApplication::activeWindow() == camera; }));
        const std::size_t before = MainForm->ProjectWindows().size();
        road.open(road.file);
        ASSERT_EQ(MainForm->ProjectWindows().size(), before + 1);
        EXPECT_EQ(MainForm->ProjectWindows().back()->FileName, road.file);
        EXPECT_TRUE(WaitUntil([] { return QApplication::activeWindow() == MainForm; }))
            << "the main window with the project stayed behind the camera window";
        EXPECT_EQ(MainForm->ActiveProjectWindow(), MainForm->ProjectWindows().back());
        EXPECT_FALSE(MainForm->isMinimized());
        if (road.minimised) {
            EXPECT_TRUE(MainForm->isMaximized());
        }
    }
    EXPECT_TRUE(services.Boxes.empty());
}
