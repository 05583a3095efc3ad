#pragma once
// The text of a message box made to fit the screen it shows on.
#include <QFontMetrics>
#include <QString>

// The text laid out in lines of at most lineWidth pixels, in no more than
// maxLines such lines. A word wider than a line (a file's path) may break
// after each '/' and every few characters, so it wraps whole instead of
// running past the box's edge; a line of the text longer than a few wrapped
// lines (a name of thousands of bytes) keeps its start and end around an
// ellipsis; when the lines still do not fit, lines from the middle of the
// text give way to one ellipsis, so the first lines (what happened) and the
// last (what to do) stay.
QString FitMessageText(const QString& text, const QFontMetrics& metrics, int lineWidth, int maxLines);
