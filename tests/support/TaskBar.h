#pragma once
// What a task bar or pager asks of the window manager for a window of the
// program, sent as they send it: client messages to the root window, which
// the manager answers at its own pace (Shot::WindowManagerDone waits).
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>

#include "tests/support/XAtom.h"

namespace Shot {

namespace detail {

inline void AskManager(const QWidget* window, const char* type, std::uint32_t first, std::uint32_t second = 0,
                       std::uint32_t third = 0, std::uint32_t fourth = 0)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window->windowHandle()) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->windowHandle()->winId());
    message.type = XAtom(connection, type);
    message.data.data32[0] = first;
    message.data.data32[1] = second;
    message.data.data32[2] = third;
    message.data.data32[3] = fourth;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

}  // namespace detail

// The window minimised from outside: WM_CHANGE_STATE to the iconic state.
inline void TaskBarMinimise(const QWidget* window) { detail::AskManager(window, "WM_CHANGE_STATE", 3); }

// The window brought back and activated as a click on its task-bar button
// does: _NET_ACTIVE_WINDOW from a pager, at the current time.
inline void TaskBarActivate(const QWidget* window) { detail::AskManager(window, "_NET_ACTIVE_WINDOW", 2, 0); }

// The window's maximised state ended as its frame's Restore button ends it,
// inside the manager: _NET_WM_STATE removing both maximised states, asked
// as a pager asks it.
inline void TaskBarRestore(const QWidget* window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr)
        detail::AskManager(window, "_NET_WM_STATE", 0, XAtom(connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
                           XAtom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ"), 2);
}

}  // namespace Shot
