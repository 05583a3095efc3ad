#pragma once
// The main window's menus and tool bars: room that a window opening on its
// own keeps clear of.
class QWidget;

// The first screen row under the main window's menus and tool bars: the top
// of the area its project windows live in, else of its client area.
int MainBarsBottom(const QWidget* main);
