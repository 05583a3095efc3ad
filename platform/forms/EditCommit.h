#pragma once
// An edit field's value takes effect when the user leaves the field or
// presses Enter in it, not at every keystroke. Works for any editing widget
// (line edits, spin boxes, combo boxes, text edits).
#include <functional>

class QWidget;

// Calls onCommit (guarded) when Enter/Return is pressed in the edit, and when
// the edit loses focus showing another text than it showed when it got the
// focus, when it was last committed, or when the program last set a line
// edit's text. A field left as it stands commits nothing: its text may be a
// rounded view of the value, and the handler would store the rounding. The
// helper lives as long as the edit.
void OnCommit(QWidget* edit, std::function<void()> onCommit);

// Calls onLeave (guarded) whenever the edit loses focus, changed or not,
// after a commit that leave makes.
void OnLeave(QWidget* edit, std::function<void()> onLeave);
