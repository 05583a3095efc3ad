#pragma once
// The balloon that tells a field's refusal in words: a label of the field's
// window, shown beside the field. It exists only while shown, so that
// nothing (the fitting of captions) takes it for a control; clicks go
// through it to what it covers.
class QLabel;
class QString;
class QWidget;

// The window's balloon while it is shown; null else.
QLabel* BalloonOf(const QWidget* window);

// The field the balloon was put beside.
QWidget* BalloonField(const QLabel* balloon);

// Shows the words beside the field, clear of the field and of every button
// the window shows, and of its other fields where the window has room for
// that: inside the window where it has room, else outside it,
// as a window of its own beside the window's side nearest to the field,
// that goes along with the window.
void ShowBalloon(QWidget* field, const QString& words);

// Takes the window's balloon away; only the field's when one is named.
void HideBalloon(QWidget* window, const QWidget* field = nullptr);
