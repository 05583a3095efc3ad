#pragma once
// A dock window on the virtual display that reserves the screen's right and
// bottom edges, as a panel does: the window manager's work area shrinks to
// the size asked for at the screen's top-left, and the program sees its
// screen's work area change as it does when the screen's size changes.
#include <xcb/xcb.h>

#include <cstdint>

#include "tests/support/XAtom.h"

class WorkAreaDock {
public:
    WorkAreaDock() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        width_ = screen->width_in_pixels;
        height_ = screen->height_in_pixels;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const xcb_atom_t type = Atom("_NET_WM_WINDOW_TYPE"), dock = Atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, type, XCB_ATOM_ATOM, 32, 1, &dock);
        Reserve(0, 0);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }
    ~WorkAreaDock() { xcb_disconnect(connection_); }
    WorkAreaDock(const WorkAreaDock&) = delete;
    WorkAreaDock& operator=(const WorkAreaDock&) = delete;

    // The work area width x height at the screen's top-left (the whole
    // screen where it is smaller); false without a display.
    bool SetWorkArea(int width, int height)
    {
        if (xcb_connection_has_error(connection_)) return false;
        Reserve(width_ > width ? width_ - width : 0, height_ > height ? height_ - height : 0);
        xcb_flush(connection_);
        return true;
    }

    int ScreenWidth() const { return width_; }
    int ScreenHeight() const { return height_; }

private:
    void Reserve(int right, int bottom)
    {
        // left, right, top, bottom, then the spans of each edge.
        const std::uint32_t partial[12] = {0, std::uint32_t(right), 0, std::uint32_t(bottom), 0, 0, 0,
                                           std::uint32_t(height_ - 1), 0, 0, 0, std::uint32_t(width_ - 1)};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, Atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, partial);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, Atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL,
                            32, 4, partial);
    }

    xcb_atom_t Atom(const char* name) { return XAtom(connection_, name); }

    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;
    int width_ = 0, height_ = 0;
};
