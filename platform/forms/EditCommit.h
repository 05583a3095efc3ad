#pragma once
// An edit field's value takes effect when the user leaves the field or
// presses Enter in it, not at every keystroke. Works for any editing widget
// (line edits, spin boxes, combo boxes, text edits).
//
// What the user types into a one-line field replaces its value: a field
// whose whole text is selected stays so when the program sets its text
// while the user has typed nothing there (a dialog refilled from a camera's
// answer), and Enter leaves the committed text selected. Only the field the
// keys go to shows a selection: text the program puts into another field is
// shown unselected.
#include <functional>

class QLineEdit;
class QString;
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

// Keeps a whole selection of the line edit over the program's setText (the
// rule above); OnCommit calls it, and so does the opening focus of a window
// for the field it selects. Once per edit is enough; more are no-ops.
void KeepWholeSelection(QLineEdit* edit);

// The program's value shown in a line edit that has OnCommit, unless the
// user is typing there: a refresh never overwrites typed text that is not
// committed yet, nor refused text with the value it replaced, and the text
// it already shows is left as it stands. While the field's own commit
// runs, the value shown is what was stored of the typed text (clamped,
// rounded) and replaces it at once.
void ShowValue(QLineEdit* edit, const QString& text);

// For a commit handler whose field holds text that does not read as a
// value: the machine beeps, the refusal is told in words beside the field
// (the words given, else those of SetRefusalText), and the field keeps the
// typed text (whole selected while the keys go to it), so the user sees
// what was refused and the next keys replace it. The Enter that committed
// it clicks no default button, and the Tab that left it leaves the focus
// there. The field stays refused until a commit takes its text, the
// program shows a value there, or the refusal is discarded.
void RefuseText(QWidget* edit, const QString& words = QString());

// The first field of the window in tab order that holds refused text.
QWidget* RefusedField(const QWidget* window);

// Asked of every command of a window: false when no field of the window
// holds refused text. Else the first such field takes the focus with its
// text selected, the refusal is told beside it, and the command must not
// act.
bool HoldRefusedText(QWidget* window);

// A command that takes no focus (a menu, a tab, a button that keeps the
// keys where they are): the field the window's keys go to commits what it
// shows, as a leave would, unless the command is aimed at it.
void CommitTyping(QWidget* window, const QWidget* target);

// The window hides, or Escape is pressed in one that nothing closes: its
// refused fields show the program's values again and their refusals are
// over; false when none held refused text.
bool DiscardRefusedText(QWidget* window);

// The words that tell a refusal, in the user's language.
void SetRefusalText(const QString& text);

// Only the field the keys go to shows a selection: a window that is not
// active shows none (Qt paints an inactive window's selections in its
// inactive colours). Once per application is enough; more are no-ops.
void ShowSelectionsOnlyWhereKeysGo();
