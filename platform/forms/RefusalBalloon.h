#pragma once
// The balloon that tells a field's refusal in words: a label of the field's
// window, shown beside the field. It exists only while shown, so that
// nothing (the fitting of captions) takes it for a control; clicks go
// through it to what it covers.
#include <QRect>

class QLabel;
class QString;
class QWidget;

// The window's balloon while it is shown; null else.
QLabel* BalloonOf(const QWidget* window);

// The field the balloon was put beside.
QWidget* BalloonField(const QLabel* balloon);

// Shows the words beside the field, inside its window, clear of the field
// and of every button the window shows.
void ShowBalloon(QWidget* field, const QString& words);

// Takes the window's balloon away; only the field's when one is named.
void HideBalloon(QWidget* window, const QWidget* field = nullptr);

// Where a balloon with that natural width goes (in the window's
// coordinates): beside the field, below it, else at its right, above it, at
// its left, narrower where the room asks for it, wherever that is clear of
// the field and of every button shown; else the clear place in the window
// nearest to the field; where none is (a window smaller than the words and
// its buttons), the place that covers the least of the buttons.
QRect BalloonPlace(QWidget* field, const QLabel& balloon, int naturalWidth);
