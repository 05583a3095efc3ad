#pragma once
// An edit field's value takes effect when the user leaves the field or
// presses Enter in it, not at every keystroke. Works for any editing widget
// (line edits, spin boxes, editable combo boxes).
#include <functional>

class QWidget;

// Calls onCommit (guarded) when the edit loses focus or Enter/Return is
// pressed in it. The helper lives as long as the edit.
void OnCommit(QWidget* edit, std::function<void()> onCommit);
