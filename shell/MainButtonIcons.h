#pragma once
// The pictures of the main window's tool buttons, drawn here: a few real
// drawings shared with the text pages (open, save, print, copy, paste) and,
// for the others, a short symbol on a tile in the colour of the button's
// tool bar, so every button reads at a glance without a picture file.
#include <QIcon>

#include <string>

constexpr int MainButtonIconSize = 16;

// The picture of a button by its component name; an empty icon for a button
// that shows its caption instead (the unit buttons) or an unknown name.
QIcon MainButtonIcon(const std::string& buttonName);
