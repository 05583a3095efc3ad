// The window manager's close of the main window while a long project loads,
// under openbox on a virtual display: the close comes from openbox (asked
// as a pager asks it) while the load gives way to events, the load stops,
// the program exits, and the file is as it was. Usage:
// quirn_close_during_load <user folder> <source folder>.
#include <QApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <string>

#include "core/text/Globals.h"
#include "platform/base/Files.h"
#include "platform/base/Stream.h"
#include "platform/forms/Application.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProgramShot.h"
#include "tests/support/ShotSetup.h"
#include "tests/support/WindowManagerSync.h"
#include "tests/support/XAtom.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"

namespace {

// Asks the window manager to close the window, as its close button or a
// pager does; false when the display cannot be reached.
bool AskWindowManagerToClose(WId window)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = XAtom(connection, "_NET_CLOSE_WINDOW");
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = 2;  // a pager or the user's own tool
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    xcb_disconnect(connection);
    return true;
}

std::string FileBytes(const std::string& name)
{
    TMemoryStream stream;
    if (!stream.LoadFromFile(name)) return {};
    return std::string(reinterpret_cast<const char*>(stream.Memory()), std::size_t(stream.Size()));
}

// Counts the close events that reach a window.
class CloseCount : public QObject {
public:
    int closes = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close) ++closes;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    std::string folder, source;
    if (!Shot::ParseArguments(argc, argv, "<user folder> <source folder>", {&folder, &source})) return 2;
    Shot::FreshUserFolder(folder);
    TApplication app(argc, argv);
    QProcess wm;
    if (!Shot::StartWindowManager(wm)) return 1;
    CreateStartupForms();
    ProgramFolder = IncludeTrailingPathDelimiter(source);

    Shot::Checks check;
    const std::string name = IncludeTrailingPathDelimiter(folder) + "long.vpr";
    std::string bytes;
    bool exitWaited = false;
    Shot::RunStarted(app, wm, [&] {
        check(SampleProject::WriteLongSequence(name, 40, 640, 480), "a project of 40 frames of 640 x 480 written");
        bytes = FileBytes(name);
        CloseCount count;
        MainForm->installEventFilter(&count);
        // From the load's first pass of events: the window manager is asked
        // to close the main window, and the load waits in that pass until
        // the close has come.
        bool loading = false, came = false;
        QTimer::singleShot(0, MainForm, [&] {
            const std::vector<TMDIChild*> windows = MainForm->ProjectWindows();
            loading = windows.size() == 1 && windows.front()->Loading;
            came = AskWindowManagerToClose(MainForm->winId()) && WaitUntil([&] { return count.closes > 0; });
        });
        MainForm->OpenFile(name, false);
        MainForm->removeEventFilter(&count);
        check(loading, "the window manager's close was asked during the load");
        check(came, "the window manager's close came during the load");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        check(MainForm->ProjectWindows().empty(), "the loading window is gone");
        // The program's exit goes on by itself; a bound in case it does not.
        QTimer::singleShot(kEventWaitMs, MainForm, [&] {
            exitWaited = true;
            MainForm->Close();
        });
    });
    check(!exitWaited, "the program exits by itself");
    check(FileBytes(name) == bytes, "the file is as it was");
    return check.End();
}
