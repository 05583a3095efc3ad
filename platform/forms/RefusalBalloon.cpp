#include "platform/forms/RefusalBalloon.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

const char* const kBalloonName = "RefusalBalloon";
// Between the balloon and the field, and the window's edges.
const int kGap = 2;
// Narrower than this the words would stand a few to a line.
const int kNarrowest = 60;

// The window's shown buttons, whatever they do: none is covered.
std::vector<QRect> ButtonRects(QWidget* window)
{
    std::vector<QRect> rects;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->window() == window && b->isVisible()) rects.emplace_back(b->mapTo(window, QPoint(0, 0)), b->size());
    return rects;
}

long long CoveredArea(const QRect& r, const std::vector<QRect>& buttons)
{
    long long area = 0;
    for (const QRect& b : buttons) {
        const QRect both = r & b;
        area += static_cast<long long>(both.width()) * both.height();
    }
    return area;
}

// The places from low to high, the preferred one first and then outwards.
std::vector<int> Outwards(int preferred, int low, int high)
{
    std::vector<int> at;
    if (high < low) return at;
    preferred = std::clamp(preferred, low, high);
    at.push_back(preferred);
    for (int d = 4; preferred - d > low || preferred + d < high; d += 4) {
        if (preferred + d < high) at.push_back(preferred + d);
        if (preferred - d > low) at.push_back(preferred - d);
    }
    for (int end : {high, low})
        if (end != preferred) at.push_back(end);
    return at;
}

enum class Side { Below, Right, Above, Left };

}  // namespace

QLabel* BalloonOf(const QWidget* window)
{
    return window->findChild<QLabel*>(kBalloonName, Qt::FindDirectChildrenOnly);
}

QWidget* BalloonField(const QLabel* balloon) { return qobject_cast<QWidget*>(balloon->property("field").value<QObject*>()); }

QRect BalloonPlace(QWidget* field, const QLabel& balloon, int naturalWidth)
{
    QWidget* window = field->window();
    const QRect room = window->rect().adjusted(kGap, kGap, -kGap, -kGap);
    const QRect f(field->mapTo(window, QPoint(0, 0)), field->size());
    const QRect keepOff = f.adjusted(-kGap, -kGap, kGap, kGap);
    const std::vector<QRect> buttons = ButtonRects(window);
    const int widest = std::max(1, std::min(naturalWidth, room.width()));
    const int widths[] = {widest, widest * 3 / 4, widest / 2, widest / 3};
    auto heightFor = [&balloon](int w) { return std::max(balloon.heightForWidth(w), balloon.minimumSizeHint().height()); };
    auto fits = [&](const QRect& r) { return room.contains(r) && !r.intersects(keepOff); };

    // Beside the field: below it, at its right, above it, at its left.
    for (const Side side : {Side::Below, Side::Right, Side::Above, Side::Left})
        for (int w : widths) {
            if (side == Side::Right) w = std::min(w, room.right() - keepOff.right());
            if (side == Side::Left) w = std::min(w, keepOff.left() - room.left());
            if (w < std::min(kNarrowest, widest)) continue;
            const int h = heightFor(w);
            const bool vertical = side == Side::Below || side == Side::Above;
            int fixed = 0, preferred = 0, low = 0, high = 0;
            if (vertical) {
                fixed = side == Side::Below ? keepOff.bottom() + 1 : keepOff.top() - h;
                preferred = f.left();
                low = std::max(room.left(), f.left() - w + kNarrowest / 2);
                high = std::min(room.right() + 1 - w, f.right() - kNarrowest / 2);
            } else {
                fixed = side == Side::Right ? keepOff.right() + 1 : keepOff.left() - w;
                preferred = f.top() + (f.height() - h) / 2;
                low = std::max(room.top(), f.top() - h + kGap);
                high = std::min(room.bottom() + 1 - h, f.bottom() - kGap);
            }
            for (const int at : Outwards(preferred, low, high)) {
                const QRect r = vertical ? QRect(at, fixed, w, h) : QRect(fixed, at, w, h);
                if (fits(r) && CoveredArea(r, buttons) == 0) return r;
            }
        }
    // No room beside it: the clear place nearest to it, else the place
    // that covers the least of the buttons.
    QRect best;
    long long bestArea = LLONG_MAX, bestDistance = LLONG_MAX;
    for (const int w : widths) {
        if (w < std::min(kNarrowest, widest)) continue;
        const int h = heightFor(w);
        for (int y = room.top(); y + h <= room.bottom() + 1; y += 4)
            for (int x = room.left(); x + w <= room.right() + 1; x += 4) {
                const QRect r(x, y, w, h);
                if (!fits(r)) continue;
                const long long area = CoveredArea(r, buttons);
                const QPoint d = r.center() - f.center();
                const long long distance = static_cast<long long>(d.x()) * d.x() + static_cast<long long>(d.y()) * d.y();
                if (area < bestArea || (area == bestArea && distance < bestDistance))
                    best = r, bestArea = area, bestDistance = distance;
            }
    }
    if (bestArea != LLONG_MAX) return best;
    // A window too small for it anywhere but over the field: at the top.
    return QRect(room.topLeft(), QSize(widest, heightFor(widest)));
}

void ShowBalloon(QWidget* field, const QString& words)
{
    QWidget* window = field->window();
    if (!field->isVisibleTo(window)) return;
    QLabel* balloon = BalloonOf(window);
    if (!balloon) {
        balloon = new QLabel(window);
        balloon->setObjectName(kBalloonName);
        balloon->setAttribute(Qt::WA_TransparentForMouseEvents);
        balloon->setFocusPolicy(Qt::NoFocus);
        balloon->setFrameShape(QFrame::Box);
        balloon->setWordWrap(true);
        balloon->setMargin(2);
        balloon->setAutoFillBackground(true);
        balloon->setBackgroundRole(QPalette::ToolTipBase);
        balloon->setForegroundRole(QPalette::ToolTipText);
    }
    balloon->setProperty("field", QVariant::fromValue<QObject*>(field));
    balloon->setText(words);
    // Its width on one line, as the label lays it out.
    balloon->setWordWrap(false);
    const int natural = balloon->sizeHint().width();
    balloon->setWordWrap(true);
    balloon->setGeometry(BalloonPlace(field, *balloon, natural));
    balloon->show();
    balloon->raise();
}

void HideBalloon(QWidget* window, const QWidget* field)
{
    QLabel* balloon = BalloonOf(window);
    if (!balloon || (field && BalloonField(balloon) != field)) return;
    balloon->hide();
    balloon->deleteLater();
    // Found no more while it waits for deletion.
    balloon->setObjectName(QString());
}
