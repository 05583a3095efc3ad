#pragma once
// Keys and mouse clicks as a person gives them, for the programs that run
// under a window manager on a virtual display: the X server itself makes the
// events (its XTEST extension), so a key goes to the window that has the
// X input focus and a click to the window under the pointer, as the window
// manager decided, not to a widget the test names.
#include <QPoint>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>


namespace Shot {

class XInput {
public:
    XInput() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_)) return;
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        root_ = xcb_setup_roots_iterator(setup).data->root;
        minKeycode_ = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, std::uint8_t(count)), nullptr);
        if (map) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            const int per = map->keysyms_per_keycode;
            for (int i = 0; i < count && i * per < xcb_get_keyboard_mapping_keysyms_length(map); ++i)
                keysyms_.emplace_back(syms[i * per], std::uint8_t(minKeycode_ + i));
            std::free(map);
        }
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection_, &extension_);
        usable_ = ext && ext->present;
    }
    ~XInput() { xcb_disconnect(connection_); }
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    // The server takes fake input; when it does not (no XTEST, no keys),
    // false with the reason printed.
    bool Usable() const
    {
        if (!usable_) std::fprintf(stderr, "the X server takes no fake input (XTEST)\n");
        return usable_;
    }

    // Presses and releases the key of the keysym (Latin-1 characters are
    // their own keysyms; Return 0xff0d, Tab 0xff09, Escape 0xff1b).
    bool Key(xcb_keysym_t keysym)
    {
        const std::uint8_t code = Keycode(keysym);
        if (!code) return false;
        Fake(XCB_KEY_PRESS, code, 0, 0);
        Fake(XCB_KEY_RELEASE, code, 0, 0);
        Settle();
        return true;
    }

    // Types the text, one key for each of its characters (digits, letters
    // without shift, '.', '-').
    bool Type(const std::string& text)
    {
        for (char c : text)
            if (!Key(xcb_keysym_t(static_cast<unsigned char>(c)))) return false;
        return true;
    }

    // Moves the pointer to the place of the screen and clicks the left
    // button; the window manager answers it (focus and raise) before the
    // window under it gets it.
    void Click(const QPoint& at)
    {
        Fake(XCB_MOTION_NOTIFY, 0, at.x(), at.y());
        Fake(XCB_BUTTON_PRESS, 1, 0, 0);
        Fake(XCB_BUTTON_RELEASE, 1, 0, 0);
        Settle();
    }
    // The same at the widget's centre.
    void Click(const QWidget* widget) { Click(widget->mapToGlobal(widget->rect().center())); }

    // A drag with the left button from one place of the screen to another,
    // in steps the window manager follows (a title bar dragged moves its
    // window): it takes a press and each step as a hand gives them, one
    // after the other, and events all queued at once are no drag to it.
    void Drag(const QPoint& from, const QPoint& to)
    {
        const auto pause = [this] {
            Settle();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        };
        Fake(XCB_MOTION_NOTIFY, 0, from.x(), from.y());
        pause();
        Fake(XCB_BUTTON_PRESS, 1, 0, 0);
        pause();
        constexpr int kSteps = 16;
        for (int i = 1; i <= kSteps; ++i) {
            const QPoint at = from + (to - from) * i / kSteps;
            Fake(XCB_MOTION_NOTIFY, 0, at.x(), at.y());
            pause();
        }
        Fake(XCB_BUTTON_RELEASE, 1, 0, 0);
        Settle();
    }

private:
    std::uint8_t Keycode(xcb_keysym_t keysym) const
    {
        for (const auto& entry : keysyms_)
            if (entry.first == keysym) return entry.second;
        return 0;
    }

    // The XTEST FakeInput request (minor opcode 2), 36 bytes.
    void Fake(std::uint8_t type, std::uint8_t detail, int x, int y)
    {
        if (!usable_) return;
        std::uint8_t request[36] = {};
        request[4] = type;
        request[5] = detail;
        // time 0: now; root window; absolute pointer position.
        std::memcpy(request + 12, &root_, 4);
        const std::int16_t rootX = std::int16_t(x), rootY = std::int16_t(y);
        std::memcpy(request + 24, &rootX, 2);
        std::memcpy(request + 26, &rootY, 2);
        static const xcb_protocol_request_t kind = {1, &extension_, 2, 1};
        iovec parts[3];
        parts[2].iov_base = request;
        parts[2].iov_len = sizeof request;
        xcb_send_request(connection_, 0, parts + 2, &kind);
        xcb_flush(connection_);
    }

    // The server has taken the events (a round trip); the program gets
    // them through its event loop, which the caller runs.
    void Settle() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    static inline xcb_extension_t extension_ = {"XTEST", 0};
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    int minKeycode_ = 0;
    std::vector<std::pair<xcb_keysym_t, std::uint8_t>> keysyms_;
    bool usable_ = false;
};

// A click of the left button at that place of the screen, as a user's;
// false when the server takes no fake input.
inline bool ClickScreen(const QPoint& at)
{
    XInput input;
    if (!input.Usable()) return false;
    input.Click(at);
    return true;
}

// A drag with the left button, as XInput::Drag; false when the server
// takes no fake input.
inline bool DragScreen(const QPoint& from, const QPoint& to)
{
    XInput input;
    if (!input.Usable()) return false;
    input.Drag(from, to);
    return true;
}

}  // namespace Shot
