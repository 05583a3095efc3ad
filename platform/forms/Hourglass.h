#pragma once
// The hourglass cursor for as long as the object lives. Without a window it
// covers the whole application; nested hourglasses restore in turn.
#include <QCursor>
#include <QPointer>
#include <QWidget>

class THourglass {
public:
    THourglass();
    // Only on `window`, whose own cursor comes back afterwards.
    explicit THourglass(QWidget* window);
    ~THourglass();
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;

private:
    QPointer<QWidget> window_;
    QCursor previous_;
    bool application_;
};
