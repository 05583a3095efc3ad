#pragma once
// The framework's cancel button: Escape anywhere in the window clicks it
// (when it is shown and enabled), so a small window closes on Escape the way
// its cancel or close button closes it.
class QAbstractButton;
class QWidget;

void SetCancelButton(QWidget* window, QAbstractButton* button);
