#include "platform/forms/RefusalBalloon.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <utility>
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

// The window's other shown fields: the user reads their values while he
// corrects the refused one.
std::vector<QRect> OtherFields(QWidget* window, const QWidget* field)
{
    std::vector<QRect> rects;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool isField = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QTextEdit*>(w) ||
                             qobject_cast<QPlainTextEdit*>(w);
        // A spin box's or combo box's own line edit is that field.
        if (!isField || w->window() != window || !w->isVisible() || w == field || field->isAncestorOf(w) ||
            w->isAncestorOf(field) || qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
            qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        rects.emplace_back(w->mapTo(window, QPoint(0, 0)), w->size());
    }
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

// The widths tried, widest first.
std::array<int, 4> Widths(int widest) { return {widest, widest * 3 / 4, widest / 2, widest / 3}; }

int HeightFor(const QLabel& balloon, int w)
{
    return std::max(balloon.heightForWidth(w), balloon.minimumSizeHint().height());
}

}  // namespace

QLabel* BalloonOf(const QWidget* window)
{
    return window->findChild<QLabel*>(kBalloonName, Qt::FindDirectChildrenOnly);
}

QWidget* BalloonField(const QLabel* balloon) { return qobject_cast<QWidget*>(balloon->property("field").value<QObject*>()); }

namespace {

// A place in the window (in its coordinates) for a balloon with that
// natural width, clear of the field and of every one of the keep-offs:
// beside the field, below it, else at its right, above it, at its left,
// narrower where the room asks for it; else the clear place in the window
// nearest to the field; none where the window has no such place.
std::optional<QRect> PlaceClear(QWidget* field, const QLabel& balloon, int naturalWidth,
                                const std::vector<QRect>& keepOffs)
{
    QWidget* window = field->window();
    const QRect room = window->rect().adjusted(kGap, kGap, -kGap, -kGap);
    const QRect f(field->mapTo(window, QPoint(0, 0)), field->size());
    const QRect keepOff = f.adjusted(-kGap, -kGap, kGap, kGap);
    const int widest = std::max(1, std::min(naturalWidth, room.width()));
    auto fits = [&](const QRect& r) {
        return room.contains(r) && !r.intersects(keepOff) && CoveredArea(r, keepOffs) == 0;
    };

    // Beside the field: below it, at its right, above it, at its left.
    for (const Side side : {Side::Below, Side::Right, Side::Above, Side::Left})
        for (int w : Widths(widest)) {
            if (side == Side::Right) w = std::min(w, room.right() - keepOff.right());
            if (side == Side::Left) w = std::min(w, keepOff.left() - room.left());
            if (w < std::min(kNarrowest, widest)) continue;
            const int h = HeightFor(balloon, w);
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
                if (fits(r)) return r;
            }
        }
    // No room beside it: the clear place nearest to it.
    std::optional<QRect> best;
    long long bestDistance = LLONG_MAX;
    for (const int w : Widths(widest)) {
        if (w < std::min(kNarrowest, widest)) continue;
        const int h = HeightFor(balloon, w);
        for (int y = room.top(); y + h <= room.bottom() + 1; y += 4)
            for (int x = room.left(); x + w <= room.right() + 1; x += 4) {
                const QRect r(x, y, w, h);
                if (!fits(r)) continue;
                const QPoint d = r.center() - f.center();
                const long long distance = static_cast<long long>(d.x()) * d.x() + static_cast<long long>(d.y()) * d.y();
                if (distance < bestDistance) best = r, bestDistance = distance;
            }
    }
    return best;
}

// A place in the window clear of the field and of every button shown, and
// where the window has room, of its other fields too; none in a window
// smaller than the words and its buttons.
std::optional<QRect> PlaceInside(QWidget* field, const QLabel& balloon, int naturalWidth)
{
    std::vector<QRect> keepOffs = ButtonRects(field->window());
    const std::vector<QRect> fields = OtherFields(field->window(), field);
    std::vector<QRect> all = keepOffs;
    all.insert(all.end(), fields.begin(), fields.end());
    if (std::optional<QRect> clear = PlaceClear(field, balloon, naturalWidth, all)) return clear;
    return PlaceClear(field, balloon, naturalWidth, keepOffs);
}

// A place on the screen (in its coordinates) outside the window's frame,
// for a window with no room for the words beside the field and its
// buttons: on the window's side nearest to the field, else the next
// nearest, level with the field; none where the window leaves no room on
// the screen.
std::optional<QRect> PlaceOutside(QWidget* field, const QLabel& balloon, int naturalWidth)
{
    QWidget* window = field->window();
    if (!window->screen()) return std::nullopt;
    const QRect screen = window->screen()->availableGeometry().adjusted(kGap, kGap, -kGap, -kGap);
    const QRect frame = window->frameGeometry().adjusted(-kGap, -kGap, kGap, kGap);
    const QRect f(field->mapToGlobal(QPoint(0, 0)), field->size());
    const int widest = std::max(1, std::min(naturalWidth, screen.width()));
    std::pair<int, Side> sides[] = {{frame.bottom() - f.bottom(), Side::Below},
                                    {frame.right() - f.right(), Side::Right},
                                    {f.top() - frame.top(), Side::Above},
                                    {f.left() - frame.left(), Side::Left}};
    std::stable_sort(std::begin(sides), std::end(sides),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, side] : sides)
        for (int w : Widths(widest)) {
            if (side == Side::Right) w = std::min(w, screen.right() - frame.right());
            if (side == Side::Left) w = std::min(w, frame.left() - screen.left());
            if (w < std::min(kNarrowest, widest)) continue;
            const int h = HeightFor(balloon, w);
            QRect r;
            if (side == Side::Below || side == Side::Above)
                r = QRect(std::clamp(f.left(), screen.left(), screen.right() + 1 - w),
                          side == Side::Below ? frame.bottom() + 1 : frame.top() - h, w, h);
            else
                r = QRect(side == Side::Right ? frame.right() + 1 : frame.left() - w,
                          std::clamp(f.top() + (f.height() - h) / 2, screen.top(), screen.bottom() + 1 - h), w, h);
            if (screen.contains(r)) return r;
        }
    return std::nullopt;
}

// A balloon outside its window goes along with the window's moves and
// resizes.
class Follower : public QObject {
public:
    explicit Follower(QLabel* balloon) : QObject(balloon), balloon_(balloon) {}

    bool eventFilter(QObject*, QEvent* e) override
    {
        if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && balloon_->isWindow() && balloon_->isVisible())
            if (QWidget* field = BalloonField(balloon_)) ShowBalloon(field, balloon_->text());
        return false;
    }

private:
    QLabel* balloon_;
};

}  // namespace

void ShowBalloon(QWidget* field, const QString& words)
{
    QWidget* window = field->window();
    if (!field->isVisibleTo(window)) return;
    QLabel* balloon = BalloonOf(window);
    if (!balloon) {
        balloon = new QLabel(window);
        balloon->setObjectName(kBalloonName);
        balloon->setAttribute(Qt::WA_TransparentForMouseEvents);
        balloon->setAttribute(Qt::WA_ShowWithoutActivating);
        balloon->setFocusPolicy(Qt::NoFocus);
        balloon->setFrameShape(QFrame::Box);
        balloon->setWordWrap(true);
        balloon->setMargin(2);
        balloon->setAutoFillBackground(true);
        balloon->setBackgroundRole(QPalette::ToolTipBase);
        balloon->setForegroundRole(QPalette::ToolTipText);
        window->installEventFilter(new Follower(balloon));
    }
    balloon->setProperty("field", QVariant::fromValue<QObject*>(field));
    // A window of its own takes no font from the field's window.
    balloon->setFont(window->font());
    balloon->setText(words);
    // Its width on one line, as the label lays it out.
    balloon->setWordWrap(false);
    const int natural = balloon->sizeHint().width();
    balloon->setWordWrap(true);
    std::optional<QRect> place = PlaceInside(field, *balloon, natural);
    std::optional<QRect> outside;
    if (!place) outside = PlaceOutside(field, *balloon, natural);
    // A window of its own only while it stands outside its window.
    const Qt::WindowFlags flags = outside ? Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                                                Qt::WindowDoesNotAcceptFocus
                                          : Qt::Widget;
    if (balloon->windowFlags() != flags) balloon->setWindowFlags(flags);
    // Last, a window the screen holds no more than: its top edge.
    balloon->setGeometry(outside ? *outside : place ? *place : QRect(QPoint(kGap, kGap), QSize(natural, HeightFor(*balloon, natural))));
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
