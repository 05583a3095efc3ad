#include "shell/MdiTile.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/forms/MdiTitleStyle.h"

namespace {

// The least room in which project windows are worth placing.
const QSize kLeast(400, 300);
// The start of a title bar that keeps a window in sight: its icon and the
// start of its title.
constexpr int kTitleSight = 160;

// The step between cascaded windows: a title bar's height.
int TitleStep(const std::vector<QMdiSubWindow*>& frames)
{
    int step = 0;
    for (QMdiSubWindow* frame : frames)
        if (frame->widget()) step = std::max(step, frame->widget()->geometry().top());
    return step > 0 ? step : 24;
}

}  // namespace

namespace {

// The largest rectangle of all clear of covers and at least least in size;
// empty where there is none.
QRect LargestClear(const QRect& all, const std::vector<QRect>& covers, const QSize& least)
{
    std::vector<int> lefts{all.left()}, rights{all.right() + 1}, tops{all.top()}, bottoms{all.bottom() + 1};
    std::vector<QRect> over;
    for (const QRect& c : covers)
        if (c.intersects(all)) {
            over.push_back(c);
            lefts.push_back(c.right() + 1);
            rights.push_back(c.left());
            tops.push_back(c.bottom() + 1);
            bottoms.push_back(c.top());
        }
    QRect best;
    long long bestArea = -1;
    for (int l : lefts)
        for (int r : rights)
            for (int t : tops)
                for (int b : bottoms) {
                    const QRect rect(l, t, r - l, b - t);
                    if (rect.width() < least.width() || rect.height() < least.height() || !all.contains(rect))
                        continue;
                    if (std::any_of(over.begin(), over.end(), [&rect](const QRect& c) { return c.intersects(rect); }))
                        continue;
                    const long long area = 1LL * rect.width() * rect.height();
                    if (area > bestArea) {
                        bestArea = area;
                        best = rect;
                    }
                }
    return best;
}

}  // namespace

QRect ProjectRoom(const QRect& all, const std::vector<QRect>& covers)
{
    const QRect room = LargestClear(all, covers, kLeast);
    return room.isEmpty() ? all : room;
}

namespace {

// A place for a new project window of at most size on a step of the
// cascade, and how good it is: whether another window starts there, how
// many title bars it covers, how much of it the windows over the area
// cover, whether it has shrunk into the far corner, and how far off the
// diagonal and from the top left it lies.
struct CascadePlace {
    QRect rect;
    bool taken = false, corner = false;
    int covered = 0, round = 0, cost = 0;
    long long under = 0;

    bool Clean() const { return !taken && covered == 0; }
};

// The places of one round of the cascade in room, each offset by offset
// from the steps of the first round.
void AddCascadePlaces(std::vector<CascadePlace>& places, const std::vector<QMdiSubWindow*>& shown, int step,
                      const QRect& room, const QSize& size, const std::vector<QRect>& covers, int round, int offset)
{
    const QSize least = kLeast.boundedTo(room.size()), wanted = size.boundedTo(room.size());
    // A window nearer the room's far corner gets smaller, down to the least size.
    for (int i = 0; room.left() + offset + i * step + least.width() <= room.right() + 1; ++i)
        for (int j = 0; room.top() + offset + j * step + least.height() <= room.bottom() + 1; ++j) {
            const QPoint at = room.topLeft() + QPoint(offset + i * step, offset + j * step);
            CascadePlace place;
            place.rect =
                QRect(at, wanted.boundedTo(QSize(room.right() + 1 - at.x(), room.bottom() + 1 - at.y())));
            place.corner = place.rect.bottomRight() == room.bottomRight();
            place.round = round;
            place.cost = i + j + 2 * std::abs(i - j);
            for (const QMdiSubWindow* f : shown) {
                place.taken = place.taken || f->pos() == at;
                place.covered += place.rect.intersects(QRect(f->pos(), QSize(std::min(f->width(), kTitleSight), step)));
            }
            for (const QRect& c : covers) {
                const QRect over = place.rect.intersected(c);
                place.under += 1LL * over.width() * over.height();
            }
            places.push_back(place);
        }
}

std::vector<CascadePlace> CascadePlaces(const std::vector<QMdiSubWindow*>& shown, int step, const QRect& room,
                                        const QSize& size, const std::vector<QRect>& covers)
{
    std::vector<CascadePlace> places;
    AddCascadePlaces(places, shown, step, room, size, covers, 0, 0);
    return places;
}

// The first of places in the order less gives, or none.
template <typename Less>
const CascadePlace* Least(const std::vector<CascadePlace>& places, Less less)
{
    const auto it = std::min_element(places.begin(), places.end(), less);
    return it == places.end() ? nullptr : &*it;
}

// The clean place nearest the diagonal's start, also clear of the windows
// over the area where clear is set, or none.
const CascadePlace* CleanPlace(const std::vector<CascadePlace>& places, bool clear)
{
    const auto fits = [clear](const CascadePlace& p) { return p.Clean() && (!clear || p.under == 0); };
    const CascadePlace* best = Least(places, [&fits](const CascadePlace& a, const CascadePlace& b) {
        return std::make_tuple(!fits(a), a.cost) < std::make_tuple(!fits(b), b.cost);
    });
    return best && fits(*best) ? best : nullptr;
}

}  // namespace

void TileSubWindows(QMdiArea* area, const QRect& room)
{
    std::vector<QMdiSubWindow*> shown;
    for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::CreationOrder))
        if (frame->isVisible() && !frame->isMinimized()) shown.push_back(frame);
    if (shown.empty()) return;
    const int count = int(shown.size());
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns, column = i % columns;
        // The last row's windows share its whole width.
        const int inRow = row == rows - 1 ? count - row * columns : columns;
        const int left = room.width() * column / inRow, right = room.width() * (column + 1) / inRow;
        const int top = room.height() * row / rows, bottom = room.height() * (row + 1) / rows;
        if (shown[std::size_t(i)]->isMaximized()) shown[std::size_t(i)]->showNormal();
        shown[std::size_t(i)]->setGeometry(room.left() + left, room.top() + top, right - left, bottom - top);
    }
}

namespace {

// The characters of a title that have to show for it to read; a longer
// title shows them and an ellipsis.
constexpr int kTitleCharacters = 12;

// How much of a title bar's start keeps every window's title readable:
// its icon and the start of its title, and no less than kTitleSight.
int TitleSight(const std::vector<QMdiSubWindow*>& frames)
{
    int sight = kTitleSight;
    // A little room after the text, so that the next window's edge does
    // not touch its last letter.
    for (const QMdiSubWindow* frame : frames)
        sight = std::max(sight, TitleStartWidth(*frame, kTitleCharacters) + 4);
    return sight;
}

// Where the cascade puts its windows: rows a title bar's height apart down
// each column, columns far enough apart that the start of every title in
// one shows left of the next; rounds start again at the top, offset, once
// the room holds no more.
struct CascadeLayout {
    int rows = 1, columns = 1, width = 0, height = 0, shift = 0, sight = kTitleSight;
    // Whether every window has a place with its title in sight.
    bool all = true;
    // The step to the right down a column; a title bar's height where
    // negative.
    int across = -1;

    QRect Place(const QRect& room, int step, int i) const
    {
        const int slot = i % (rows * columns), round = i / (rows * columns);
        const int offset = std::min(round * std::max(1, step / 3), sight / 2);
        const int right = across < 0 ? step : across;
        const QPoint at(room.left() + slot / rows * shift + slot % rows * right + offset,
                        room.top() + slot % rows * step + offset);
        return QRect(at,
                     QSize(std::min(width, room.right() + 1 - at.x()), std::min(height, room.bottom() + 1 - at.y())));
    }

    std::vector<QRect> Places(const QRect& room, int step, int count) const
    {
        std::vector<QRect> places;
        for (int i = 0; i < count; ++i) places.push_back(Place(room, step, i));
        return places;
    }
};

CascadeLayout LayCascade(const QRect& room, int count, int step, int sight)
{
    // Half the room at least, so that a window reads; never less than the
    // least room worth placing windows in.
    const int halfWidth = std::min(room.width(), std::max(room.width() / 2, kLeast.width()));
    const int halfHeight = std::min(room.height(), std::max(room.height() / 2, kLeast.height()));
    const int leastWidth = std::min(room.width(), kLeast.width()),
              leastHeight = std::min(room.height(), kLeast.height());
    // One diagonal where it holds them all.
    const int diagonal = std::min(room.width() - halfWidth, room.height() - halfHeight) / step + 1;
    if (count <= diagonal) {
        CascadeLayout l;
        l.rows = count;
        l.width = std::max(room.width() - (count - 1) * step, halfWidth);
        l.height = std::max(room.height() - (count - 1) * step, halfHeight);
        l.sight = sight;
        return l;
    }
    auto columnsOf = [count, step, sight, &room](int rows) {
        CascadeLayout l;
        l.sight = sight;
        l.columns = (count + rows - 1) / rows;
        l.rows = (count + l.columns - 1) / l.columns;
        l.shift = (l.rows - 1) * step + sight;
        l.width = room.width() - (l.columns - 1) * l.shift - (l.rows - 1) * step;
        l.height = room.height() - (l.rows - 1) * step;
        return l;
    };
    // As tall as half the room allows, else shorter, down to the least.
    for (int rows = std::max(1, (room.height() - halfHeight) / step + 1); rows <= count; ++rows)
        if (const CascadeLayout l = columnsOf(rows); l.width >= leastWidth && l.height >= leastHeight) return l;
    // More than the room holds with every title in sight: as many as it
    // holds, and the rest in rounds over them.
    CascadeLayout l;
    l.all = false;
    l.sight = sight;
    l.rows = std::max(1, (room.height() - leastHeight) / step + 1);
    l.shift = (l.rows - 1) * step + sight;
    l.columns = std::max(1, (room.width() - (l.rows - 1) * step - leastWidth) / l.shift + 1);
    l.width = std::max(leastWidth, room.width() - (l.columns - 1) * l.shift - (l.rows - 1) * step);
    l.height = std::max(leastHeight, room.height() - (l.rows - 1) * step);
    return l;
}

// The cascade whose title bars all lie in titles, the part of the area
// the windows over it leave, with the windows reaching from there to the
// far corner of in (titles' top left to the area's bottom right): as many
// rows as titles and the least height allow, and steps to the right down
// each column as long as titles holds the columns, shorter where it does
// not, down to none (the titles one under the other). None where titles is
// too small even so.
std::optional<CascadeLayout> TitlesInSight(const QRect& titles, const QRect& in, int count, int step, int sight)
{
    const int leastWidth = std::min(in.width(), kLeast.width()),
              leastHeight = std::min(in.height(), kLeast.height());
    const int most = std::min(titles.height() / step, (in.height() - leastHeight) / step + 1);
    if (most < 1) return std::nullopt;
    CascadeLayout l;
    l.sight = sight;
    l.columns = (count + most - 1) / most;
    l.rows = (count + l.columns - 1) / l.columns;
    l.height = in.height() - (l.rows - 1) * step;
    for (const int across : {step, step * 2 / 3, step / 3, 0}) {
        l.across = across;
        l.shift = (l.rows - 1) * across + sight;
        l.width = in.width() - (l.columns - 1) * l.shift - (l.rows - 1) * across;
        if (l.columns * l.shift <= titles.width() && l.width >= leastWidth) return l;
    }
    return std::nullopt;
}

// How many of the windows at places (bottom first) show the start of
// their title: sight wide and a title bar high, inside all, clear of the
// covers and of every window over it.
int TitlesShown(const std::vector<QRect>& places, const QRect& all, const std::vector<QRect>& covers, int step,
                int sight)
{
    int shown = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const QRect start(places[i].topLeft(), QSize(std::min(sight, places[i].width()), step));
        bool clear = all.contains(start);
        for (const QRect& c : covers) clear = clear && !c.intersects(start);
        for (std::size_t j = i + 1; j < places.size(); ++j) clear = clear && !places[j].intersects(start);
        shown += clear;
    }
    return shown;
}

// The free runs of a column sight wide at x down all: the spans of the
// area's height that no cover reaches into.
std::vector<std::pair<int, int>> FreeRuns(const QRect& all, const std::vector<QRect>& covers, int x, int sight)
{
    std::vector<std::pair<int, int>> blocked;
    for (const QRect& c : covers)
        if (c.left() < x + sight && c.right() >= x) blocked.emplace_back(c.top(), c.bottom() + 1);
    std::sort(blocked.begin(), blocked.end());
    std::vector<std::pair<int, int>> runs;
    int top = all.top();
    for (const auto& [from, to] : blocked) {
        if (from > top) runs.emplace_back(top, std::min(from, all.bottom() + 1));
        top = std::max(top, to);
    }
    if (top <= all.bottom()) runs.emplace_back(top, all.bottom() + 1);
    return runs;
}

// The cascade laid in the parts of all that the covers leave: columns of
// title bars, one under the other down each free run, the columns sight
// apart from left to right, the windows reaching under the covers towards
// the area's far corner. The windows stack column by column, each column
// from the top, so that each window lies only over title bars left of it
// or above it, whose starts it leaves in sight. The columns are chosen to
// hold the most title bars of windows no smaller than the least size,
// else of windows ever smaller down to a title bar's height; windows
// beyond what the columns hold go in rounds over the first, offset.
std::vector<QRect> ColumnsBesideCovers(const QRect& all, const std::vector<QRect>& covers, int count, int step,
                                       int sight)
{
    const QSize size(std::min(all.width(), std::max(all.width() / 2, kLeast.width())),
                     std::min(all.height(), std::max(all.height() / 2, kLeast.height())));
    // Where a column may stand: the area's left edge and the right edge of
    // every cover, and from each of them on, sight apart.
    std::vector<int> starts;
    std::vector<int> seeds{all.left()};
    for (const QRect& c : covers) seeds.push_back(c.right() + 1);
    for (int seed : seeds)
        for (int x = seed; x >= all.left() && x + sight <= all.right() + 1; x += sight) starts.push_back(x);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    if (starts.empty()) return {};
    std::vector<std::vector<QPoint>> bars;
    for (int x : starts) {
        bars.emplace_back();
        for (const auto& [top, bottom] : FreeRuns(all, covers, x, sight))
            for (int y = top; y + step <= bottom; y += step) bars.back().emplace_back(x, y);
    }
    // The columns that hold most title bars of windows of the least size,
    // else of three quarters of it, and so on down to any size.
    std::vector<QPoint> chosen;
    for (const int quarters : {4, 3, 2, 1, 0}) {
        const auto roomy = [&](const QPoint& at) {
            return (all.right() + 1 - at.x()) * 4 >= kLeast.width() * quarters &&
                   (all.bottom() + 1 - at.y()) * 4 >= kLeast.height() * quarters;
        };
        const std::size_t n = starts.size();
        std::vector<int> held(n), most(n + 1, 0);
        std::vector<std::size_t> next(n);
        std::vector<bool> taken(n, false);
        for (std::size_t i = 0; i < n; ++i) {
            held[i] = int(std::count_if(bars[i].begin(), bars[i].end(), roomy));
            next[i] = std::size_t(std::lower_bound(starts.begin(), starts.end(), starts[i] + sight) - starts.begin());
        }
        // Most title bars from each column on, the leftmost columns where
        // others hold as many.
        for (std::size_t i = n; i-- > 0;) {
            taken[i] = held[i] > 0 && held[i] + most[next[i]] >= most[i + 1];
            most[i] = taken[i] ? held[i] + most[next[i]] : most[i + 1];
        }
        chosen.clear();
        for (std::size_t i = 0; i < n; i = taken[i] ? next[i] : i + 1)
            if (taken[i])
                for (const QPoint& at : bars[i])
                    if (roomy(at)) chosen.push_back(at);
        if (int(chosen.size()) >= count) break;
    }
    if (chosen.empty()) return {};
    const auto placed = [&all, &size](const QPoint& at) {
        return QRect(at, QSize(std::max(1, std::min(size.width(), all.right() + 1 - at.x())),
                               std::max(1, std::min(size.height(), all.bottom() + 1 - at.y()))));
    };
    // More title bars than windows: the places of the largest windows,
    // still in the order of the columns.
    if (int(chosen.size()) > count) {
        std::vector<std::size_t> order(chosen.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const QSize sa = placed(chosen[a]).size(), sb = placed(chosen[b]).size();
            return 1LL * sa.width() * sa.height() > 1LL * sb.width() * sb.height();
        });
        order.resize(std::size_t(count));
        std::sort(order.begin(), order.end());
        std::vector<QPoint> kept;
        for (std::size_t i : order) kept.push_back(chosen[i]);
        chosen = kept;
    }
    std::vector<QRect> places;
    for (int i = 0; i < count; ++i) {
        const std::size_t bar = std::size_t(i) % chosen.size();
        const int round = i / int(chosen.size());
        places.push_back(placed(chosen[bar] + QPoint(1, 1) * std::min(round * std::max(1, step / 3), sight / 2)));
    }
    return places;
}

// The places of count cascaded windows in all, bottom first. The cascades
// to choose from, best first: in the room beside the tool windows; the
// title bars in the largest part of the area that the windows over it
// (covers) leave, the windows reaching under those; the area's whole
// visible part; columns of title bars in every part of the area those
// windows leave. The first that keeps every title in sight is taken, else
// the one that keeps most.
std::vector<QRect> Cascade(const QRect& all, const QRect& room, const std::vector<QRect>& covers, int count, int step,
                           int sight)
{
    std::vector<std::vector<QRect>> choices{LayCascade(room, count, step, sight).Places(room, step, count)};
    if (const QRect titles = LargestClear(all, covers, QSize(sight, step)); !titles.isEmpty()) {
        const QRect reach(titles.topLeft(), all.bottomRight());
        if (const auto inSight = TitlesInSight(titles, reach, count, step, sight))
            choices.push_back(inSight->Places(reach, step, count));
    }
    if (all != room) choices.push_back(LayCascade(all, count, step, sight).Places(all, step, count));
    if (std::vector<QRect> columns = ColumnsBesideCovers(all, covers, count, step, sight); !columns.empty())
        choices.push_back(std::move(columns));
    const std::vector<QRect>* best = nullptr;
    int bestShown = -1;
    for (const std::vector<QRect>& places : choices)
        if (const int titles = TitlesShown(places, all, covers, step, sight); titles > bestShown) {
            best = &places;
            bestShown = titles;
            if (titles == count) break;
        }
    return *best;
}

// Where Cascade would put one window more than shown, the new one on top:
// its own place in the cascade of them all, else another of that
// cascade's places, where the start of its title is in sight (in all,
// clear of the covers), no shown window starts and no shown window's title
// start lies under it. None where the cascade has no such place.
std::optional<QRect> NextCascadePlace(const QMdiArea* area, const std::vector<QMdiSubWindow*>& shown, const QRect& room,
                                      const std::vector<QRect>& covers, int step)
{
    const QRect all = area->viewport()->rect();
    // The new window, not shown yet, counts in how much of a title shows.
    std::vector<QMdiSubWindow*> titled;
    for (QMdiSubWindow* frame : area->subWindowList())
        if (!frame->isMinimized()) titled.push_back(frame);
    const int sight = TitleSight(titled), count = int(shown.size()) + 1;
    const std::vector<QRect> places = Cascade(all, room, covers, count, step, sight);
    std::vector<std::size_t> order{std::size_t(count - 1)};
    for (std::size_t i = 0; i + 1 < places.size(); ++i) order.push_back(i);
    for (std::size_t i : order) {
        const QRect& place = places[i];
        const QRect start(place.topLeft(), QSize(std::min(sight, place.width()), step));
        bool free = all.contains(start);
        for (const QRect& c : covers) free = free && !c.intersects(start);
        for (const QMdiSubWindow* f : shown)
            free = free && f->pos() != place.topLeft() &&
                   !place.intersects(QRect(f->pos(), QSize(std::min(f->width(), sight), step)));
        if (free) return place;
    }
    return std::nullopt;
}

}  // namespace

QRect NewProjectPlace(const QMdiArea* area, const QRect& room, const std::vector<QRect>& covers, const QSize& size)
{
    std::vector<QMdiSubWindow*> shown;
    // Not hidden, rather than visible: windows opened one after another
    // while the main window is still hidden or minimised count as well.
    for (QMdiSubWindow* frame : area->subWindowList())
        if (!frame->isHidden() && !frame->isMinimized()) shown.push_back(frame);
    const int step = TitleStep(shown);
    // In the room beside the other windows; where the windows over the area
    // leave no room, where Cascade would put one window more; else anywhere
    // in the area clear of the windows over it.
    std::vector<CascadePlace> inRoom = CascadePlaces(shown, step, room, size, covers);
    if (std::none_of(covers.begin(), covers.end(), [&room](const QRect& c) { return c.intersects(room); })) {
        if (const CascadePlace* p = CleanPlace(inRoom, false)) return p->rect;
    } else if (const std::optional<QRect> next = NextCascadePlace(area, shown, room, covers, step)) {
        return QRect(next->topLeft(), next->size().boundedTo(size));
    }
    const std::vector<CascadePlace> anywhere = CascadePlaces(shown, step, area->viewport()->rect(), size, covers);
    if (const CascadePlace* p = CleanPlace(anywhere, true)) return p->rect;
    // The room is used up: a place of its own where the cascade shrinks its
    // windows into the room's far corner, also on the further rounds that
    // start a fraction of a step off the first; over as few title bars as
    // may be.
    for (int round = 1; round * std::max(1, step / 3) < step; ++round)
        AddCascadePlaces(inRoom, shown, step, room, size, covers, round, round * std::max(1, step / 3));
    const CascadePlace* used = Least(inRoom, [](const CascadePlace& a, const CascadePlace& b) {
        return std::make_tuple(a.taken, !a.corner, a.covered, a.cost, a.round) <
               std::make_tuple(b.taken, !b.corner, b.covered, b.cost, b.round);
    });
    if (used && !used->taken) return used->rect;
    // Every place in the room taken: the area's free place that the windows
    // over it cover least.
    const CascadePlace* least = Least(anywhere, [](const CascadePlace& a, const CascadePlace& b) {
        return std::make_tuple(a.taken, a.under, a.covered, a.cost) <
               std::make_tuple(b.taken, b.under, b.covered, b.cost);
    });
    if (least && !least->taken) return least->rect;
    return used ? used->rect : QRect(room.topLeft(), size.boundedTo(room.size()));
}

void CascadeSubWindows(QMdiArea* area, const QRect& room, const std::vector<QRect>& covers)
{
    std::vector<QMdiSubWindow*> shown;
    QMdiSubWindow* active = area->activeSubWindow();
    for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::CreationOrder))
        if (frame->isVisible() && !frame->isMinimized() && frame != active) shown.push_back(frame);
    // The active window ends on top, where it was before.
    if (active && active->isVisible() && !active->isMinimized()) shown.push_back(active);
    if (shown.empty()) return;
    const int count = int(shown.size());
    // Each window moves by its title bar's height, so every title shows
    // above the next window.
    const int step = TitleStep(shown);
    const std::vector<QRect> places = Cascade(area->viewport()->rect(), room, covers, count, step, TitleSight(shown));
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* frame = shown[std::size_t(i)];
        if (frame->isMaximized()) frame->showNormal();
        frame->setGeometry(places[std::size_t(i)]);
        frame->raise();
    }
}
