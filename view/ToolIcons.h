// Small tool-bar pictures the text pages need and no installed font has a
// character for; drawn here so every machine shows the same ones.
#pragma once

#include <QIcon>

enum class ToolIcon {
    Open,
    Save,
    Print,
    Copy,
    Paste
};

QIcon DrawnToolIcon(ToolIcon kind);
