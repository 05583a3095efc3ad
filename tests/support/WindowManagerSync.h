#pragma once
// A round trip through the window manager for the programs that run under
// one: frames, places, stacking and focus come from the manager at its own
// pace, so a check of them waits for the manager's answer, not for a time.
//
// The manager handles what it is asked in order. The program's own X
// connection keeps a small marker window that the manager manages but never
// shows (it starts iconic); a round trip marks the marker with a property
// of its own and then asks the manager to clear the marker's "demands
// attention" state, which it answers by setting the marker's _NET_WM_STATE.
// Both notices reach the program in order with every other event of its
// connection, so once the manager's answer is dispatched after the mark,
// everything the manager did for what was asked before it has been
// dispatched too.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/support/EventLoop.h"
#include "tests/support/ShotSetup.h"
#include "tests/support/XAtom.h"

namespace Shot {

class WindowManagerMarker : public QAbstractNativeEventFilter {
public:
    // The marker of the application's connection, made at the first use.
    static WindowManagerMarker& Get()
    {
        static WindowManagerMarker marker;
        return marker;
    }

    // Whether the manager took the marker in, which it mapped after the
    // manager had started.
    bool Managed() const { return managed_; }

    // Waits for the manager's answer to a request made now; false when it
    // did not come within kEventWaitMs.
    bool RoundTrip()
    {
        if (!connection_ || !managed_) return false;
        marked_ = answered_ = false;
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, mark_, XCB_ATOM_CARDINAL, 32, 0, nullptr);
        AskState(0);  // remove
        if (!WaitUntil([this] { return answered_; })) return false;
        // What the events handed to the window system queue.
        QCoreApplication::processEvents();
        return true;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        if (notify->window != window_) return false;
        if (notify->atom == mark_) marked_ = true;
        if (notify->atom == state_ && marked_) answered_ = true;
        return false;
    }

private:
    WindowManagerMarker()
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        connection_ = x11 ? x11->connection() : nullptr;
        if (!connection_) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        mark_ = Atom("QUIRN_SHOT_MARK");
        state_ = Atom("_NET_WM_STATE");
        attention_ = Atom("_NET_WM_STATE_DEMANDS_ATTENTION");
        window_ = xcb_generate_id(connection_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        // WM_HINTS: the state hint, iconic.
        const std::uint32_t hints[9] = {2, 0, 3, 0, 0, 0, 0, 0, 0};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                            hints);
        xcb_map_window(connection_, window_);
        QCoreApplication::instance()->installNativeEventFilter(this);
        // Managed once the manager has set the state asked after the map.
        AskState(1);  // add
        managed_ = WaitUntil([this] { return HasAttention(); });
    }

    void AskState(std::uint32_t action)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window_;
        message.type = state_;
        message.data.data32[0] = action;
        message.data.data32[1] = attention_;
        message.data.data32[3] = 1;  // from a normal application
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

    bool HasAttention()
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window_, state_, XCB_ATOM_ATOM, 0, 32), nullptr);
        bool has = false;
        if (reply) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) has = has || atoms[i] == attention_;
            std::free(reply);
        }
        return has;
    }

    xcb_atom_t Atom(const char* name) { return XAtom(connection_, name); }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0, window_ = 0;
    xcb_atom_t mark_ = 0, state_ = 0, attention_ = 0;
    bool managed_ = false, marked_ = false, answered_ = false;
};

// Openbox's settings as installed, without the iconify animation; the
// file's path, empty (with the reason printed) when they cannot be read.
// The animation glides a window's frame back from its icon on openbox's
// own clock, and a maximised window the manager configures on the way is
// told at a passing place (Qt asks the server where it is) until the
// manager's last word at the end: no round trip waits for that end.
inline QString WindowManagerSettings()
{
    static QTemporaryDir folder;
    QFile installed("/etc/xdg/openbox/rc.xml");
    if (!folder.isValid() || !installed.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "openbox's settings cannot be read (scripts/setup installs it)\n");
        return {};
    }
    QString settings = QString::fromUtf8(installed.readAll());
    const QRegularExpression animate("<animateIconify>[^<]*</animateIconify>");
    if (!settings.contains(animate)) {
        std::fprintf(stderr, "openbox's settings do not name the iconify animation\n");
        return {};
    }
    settings.replace(animate, "<animateIconify>no</animateIconify>");
    QFile own(folder.filePath("rc.xml"));
    if (!own.open(QIODevice::WriteOnly) || own.write(settings.toUtf8()) < 0 || !own.flush()) {
        std::fprintf(stderr, "openbox's settings cannot be written\n");
        return {};
    }
    return own.fileName();
}

// Starts openbox on the display and waits until it manages the windows
// mapped from now on, so the windows shown next are framed by it; false,
// with the reason printed, when it does not start or never gets there.
// Ready is when it runs its start-up command and then takes in the round
// trip's marker, mapped only then: it announces itself on the root window
// earlier, while it still starts, and a window mapped in between may never
// be managed.
inline bool StartWindowManager(QProcess& wm)
{
    const QByteArray ready = "quirn: the window manager is ready";
    const QString settings = WindowManagerSettings();
    if (settings.isEmpty()) return false;
    wm.start("openbox",
             {"--sm-disable", "--config-file", settings, "--startup", "echo " + QString::fromLatin1(ready)});
    if (!wm.waitForStarted(10000)) {
        std::fprintf(stderr, "openbox did not start (scripts/setup installs it)\n");
        return false;
    }
    QByteArray said;
    const bool started = WaitUntil([&] {
        said += wm.readAllStandardOutput();
        return said.contains(ready);
    });
    const bool managed = started && WindowManagerMarker::Get().Managed();
    if (!managed) std::fprintf(stderr, "the window manager never got ready\n");
    return managed;
}

// Waits until the window manager has handled all that the program, and the
// X server's fake input before it, asked of it so far, and the program has
// taken its answers; false when the answer did not come in time.
inline bool WindowManagerDone() { return WindowManagerMarker::Get().RoundTrip(); }

// Waits until the window manager has done with the shown window: it is
// framed, and a round trip through the manager leaves its frame as it was
// (a bounded number of trips).
inline void WaitSettled(const QWidget* window)
{
    WaitUntil([window] { return Framed(window); });
    QRect last = FrameGeometry(window);
    for (int trips = 0; trips < 20 && WindowManagerDone(); ++trips) {
        const QRect now = FrameGeometry(window);
        if (now == last) return;
        last = now;
    }
}

// The widget that a click made now by the X server at that point of the
// screen reaches; null when it reaches none of the program's. The window
// manager first answers all asked of it so far (a window it still maps,
// places or raises may lie elsewhere than the program last heard); then
// the X server's own stacking tells which window is there, as Qt asks it.
inline QWidget* ClickTarget(const QPoint& at) { return WindowManagerDone() ? QApplication::widgetAt(at) : nullptr; }

// Whether a click made now at the widget's centre reaches the widget.
inline bool ClickReaches(const QWidget* widget)
{
    if (!widget || !widget->isVisible() || !widget->window()->windowHandle() ||
        !widget->window()->windowHandle()->isExposed())
        return false;
    return ClickTarget(widget->mapToGlobal(widget->rect().center())) == widget;
}

}  // namespace Shot
