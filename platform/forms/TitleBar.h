#pragma once
// Room for a window's title in the window manager's title bar.
class QWidget;

// What a title bar takes beside the title: the window icon, the iconify,
// maximize and close buttons, the spacing between them and the label's own
// padding. Openbox's default theme takes 80 px for the icon and buttons at
// 96 DPI; the rest is a margin for its padding and for managers with wider
// buttons.
constexpr int TitleBarButtonsWidth = 120;

// The least width at which the window's title shows whole: the title in the
// window's font made bold, as title bars draw it, beside the buttons.
int TitleBarWidth(const QWidget& window);
