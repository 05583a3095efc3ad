// The tool windows' layout on the screen and the return to default settings.
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <optional>
#include <vector>

#include "analysis/ToolForm.h"
#include "camera/CameraWindowPlace.h"
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Services.h"
#include "platform/forms/StatusBar.h"
#include "shell/FreePlace.h"
#include "shell/MainForm.h"
#include "shell/MdiTile.h"
#include "view/PasswordGate.h"
#include "view/WindowRegistry.h"

namespace {

enum { Palette, SelectArea, ShowParams, FilterBrowser, Measure, FotoPreview, VoiceMemo, ToolCount };

// What another tool window covering a pixel of the part a tool window's user
// reads (Image View's picture, Measure's values) counts against one of its
// frame or of the main window's bars: never, where any other place is left.
constexpr int kReadingWeight = 1000;
// The main window's menus, tool bars and status bar count as much: a tool
// window is left over them only where no other place is left.
constexpr int kBarsWeight = kReadingWeight;

// The part of the tool window its user reads, relative to the top-left of
// its frame, with its weight; empty for most windows.
Obstacle ReadingPart(const TForm* w)
{
    const auto* tool = dynamic_cast<const TToolForm*>(w);
    const QRect part = tool ? tool->ReadingPart() : QRect();
    if (part.isEmpty()) return {};
    // The frame's sides and bottom are alike; the title bar takes the rest.
    // Known so before the window manager has framed the window, and whether
    // the window has been moved since or not.
    const TRect outer = w->BoundsRect();
    const int side = (outer.Width() - w->width()) / 2, title = outer.Height() - w->height() - side;
    const QPoint at = part.topLeft() + QPoint(side, title);
    return {TRect(at.x(), at.y(), at.x() + part.width(), at.y() + part.height()), kReadingWeight, true};
}

// A tool window placed at r, as what other windows keep off: its frame and
// the part its user reads, each with its weight.
void AddObstacle(std::vector<Obstacle>& obstacles, const TForm* w, const TRect& r)
{
    obstacles.push_back({r});
    const Obstacle part = ReadingPart(w);
    if (!part.rect.IsEmpty())
        obstacles.push_back(
            {TRect(r.left + part.rect.left, r.top + part.rect.top, r.left + part.rect.right, r.top + part.rect.bottom),
             part.weight, true});
}

// The main window's bars as what tool windows keep off.
std::vector<Obstacle> BarObstacles(const std::vector<TRect>& bars)
{
    std::vector<Obstacle> obstacles;
    for (const TRect& b : bars) obstacles.push_back({b, kBarsWeight});
    return obstacles;
}

// How much the tool windows at places (by layout entry, empty for those not
// shown) cover each other and the main window's bars, the parts their users
// read and the bars by their weight; the bars not under one the user moved
// (byUser, by layout entry) there.
long long Cover(const std::vector<TRect>& places, const std::vector<TRect>& bars, const std::vector<bool>& byUser)
{
    std::vector<Obstacle> all;
    for (std::size_t entry = 1; entry < places.size(); ++entry) {
        std::vector<Obstacle> own;
        if (!places[entry].IsEmpty()) AddObstacle(own, WindowRegistry.LayoutWindow(int(entry)), places[entry]);
        all.insert(all.end(), own.begin(), own.end());
    }
    long long cover = 0;
    for (std::size_t entry = 1; entry < places.size(); ++entry) {
        if (places[entry].IsEmpty()) continue;
        std::vector<Obstacle> own;
        AddObstacle(own, WindowRegistry.LayoutWindow(int(entry)), places[entry]);
        for (const Obstacle& o : all)
            // Not its own frame and part.
            if (std::none_of(own.begin(), own.end(), [&o](const Obstacle& x) { return x.rect == o.rect; }))
                cover += o.weight * Covered(places[entry], o.rect);
        if (entry >= byUser.size() || !byUser[entry])
            for (const TRect& b : bars) cover += kBarsWeight * Covered(places[entry], b);
    }
    return cover;
}

// The frames among the obstacles: a part a user reads lies inside its own
// window's frame, and is no place to try beside.
std::vector<TRect> Rects(const std::vector<Obstacle>& obstacles)
{
    std::vector<TRect> rects;
    for (const Obstacle& o : obstacles)
        if (!o.part) rects.push_back(o.rect);
    return rects;
}

// The orders in which the tool windows keep their places: Image View and
// Measure, whose contents the others give way to, then the layout's order,
// so that the window shown or grown last is the one that moves; or, where
// that leaves their contents covered (a small screen, a long language), the
// others first and those two after them. Layout entries.
const std::vector<int> kReadingFirst{ShowParams + 1, Measure + 1,     Palette + 1,   FilterBrowser + 1,
                                     SelectArea + 1, FotoPreview + 1, VoiceMemo + 1};
const std::vector<int> kReadingLast{Palette + 1,   FilterBrowser + 1, SelectArea + 1, FotoPreview + 1,
                                    VoiceMemo + 1, ShowParams + 1,    Measure + 1};

// The tool windows at start (by layout entry, empty for those not shown)
// one after another in order, the fixed ones first and where they are
// when that lies inside the area (a place planned for another area or
// before the window's size was known is none to keep): each inside the
// area where it is when that is clear of those before it and of the main
// window's bars, else at the nearest place clear of both, else where it
// covers least. One the user placed (byUser, by layout entry) is among the
// fixed ones, over the bars too.
std::vector<TRect> Spread(const std::vector<TRect>& start, const std::vector<int>& fixed, const std::vector<int>& order,
                          const TRect& area, const std::vector<TRect>& bars, const std::vector<bool>& byUser)
{
    std::vector<int> all = fixed;
    for (int entry : order)
        if (std::find(all.begin(), all.end(), entry) == all.end()) all.push_back(entry);
    std::vector<TRect> places(start.size());
    std::vector<Obstacle> placed;
    for (int entry : all) {
        if (std::size_t(entry) >= start.size() || start[std::size_t(entry)].IsEmpty()) continue;
        const TForm* w = WindowRegistry.LayoutWindow(entry);
        const bool stays = std::find(fixed.begin(), fixed.end(), entry) != fixed.end() &&
                           Inside(start[std::size_t(entry)], area);
        TRect r = stays ? start[std::size_t(entry)] : IntoArea(start[std::size_t(entry)], area);
        const std::vector<TRect> rects = Rects(placed);
        const auto over = [&r](const std::vector<TRect>& others) {
            return std::any_of(others.begin(), others.end(), [&r](const TRect& o) { return Overlaps(r, o); });
        };
        const bool userOverBars = std::size_t(entry) < byUser.size() && byUser[std::size_t(entry)];
        if (!stays && (over(rects) || (over(bars) && !userOverBars))) {
            std::vector<TRect> withBars = rects;
            withBars.insert(withBars.end(), bars.begin(), bars.end());
            std::optional<TRect> free = FreePlace(r, withBars, area, area.top);
            if (!free && userOverBars) free = FreePlace(r, rects, area, area.top);
            std::vector<Obstacle> all = placed;
            for (const Obstacle& b : BarObstacles(bars)) all.push_back(b);
            r = free ? *free : LeastCoverPlace(r, all, area, ReadingPart(w));
        }
        AddObstacle(placed, w, r);
        places[std::size_t(entry)] = r;
    }
    return places;
}

// Of the layouts, the first that covers least.
std::vector<TRect> LeastCovering(const std::vector<std::vector<TRect>>& layouts, const std::vector<TRect>& bars,
                                 const std::vector<bool>& byUser)
{
    std::size_t best = 0;
    long long bestCover = -1;
    for (std::size_t i = 0; i < layouts.size() && bestCover != 0; ++i)
        if (const long long c = Cover(layouts[i], bars, byUser); bestCover < 0 || c < bestCover) {
            bestCover = c;
            best = i;
        }
    return layouts[best];
}

// Sizes the window's controls for its present size now, nested layouts
// too: a hidden window's layouts wait for its showing.
void LayOutNow(QWidget* window)
{
    window->ensurePolished();
    std::vector<QWidget*> widgets{window};
    // Parents come before their children.
    for (QWidget* w : window->findChildren<QWidget*>()) widgets.push_back(w);
    for (QWidget* w : widgets)
        if (QLayout* layout = w->layout()) {
            layout->invalidate();
            layout->activate();
        }
}

// Whether r lies whole in one of the screens' work areas.
bool InWorkArea(const TRect& r)
{
    const std::vector<TRect> areas = Services().System().WorkAreas();
    return std::any_of(areas.begin(), areas.end(), [&r](const TRect& a) { return Inside(r, a); });
}

}  // namespace

std::vector<TRect> TMainForm::MainBars(const TRect& area) const
{
    if (!isVisible() || isMinimized()) return {};
    const QRect frame = FrameGeometry(this);
    const int height = MainBarsBottom(this) - frame.top();
    // The status bar with the frame's edge below it.
    const int status =
        StatusBar && StatusBar->isVisible() ? frame.bottom() + 1 - StatusBar->mapToGlobal(QPoint()).y() : 0;
    // A maximised window may not have its full size yet; it will span the area.
    if (isMaximized())
        return {TRect(area.left, area.top, area.right, area.top + height),
                TRect(area.left, area.bottom - status, area.right, area.bottom)};
    return {TRect(frame.left(), frame.top(), frame.right() + 1, frame.top() + height),
            TRect(frame.left(), frame.bottom() + 1 - status, frame.right() + 1, frame.bottom() + 1)};
}

// The windows hug the right edge of the area: the palette window in the top
// right corner with the filter and measurement windows to its left, the view
// settings below the filters, the areas window under the palette window with
// the photo below it and the voice memo to its left. A window that would
// cover another one, the main window's menus and tool bars or the edge of
// the area moves to the nearest free place. Windows not built yet count as
// empty, so the others keep their places.
std::vector<TRect> TMainForm::ArrangedToolWindows(const TRect& area) const
{
    const int top0 = std::max(area.top, area.Height() >= 1024 ? 130 : 20);
    std::vector<TRect> r(ToolCount);
    for (int i = 0; i < ToolCount; ++i)
        if (TForm* w = WindowRegistry.LayoutWindow(i + 1)) {
            // Its layout runs first: a window not shown yet has neither
            // sized its controls nor learnt its minimum size.
            LayOutNow(w);
            const TRect b = w->BoundsRect();
            QSize outer(b.Width(), b.Height());
            // The photo window is sized so that its picture is 320 x 240.
            if (auto* box = i == FotoPreview ? w->findChild<QWidget*>("FotoPaintBox") : nullptr)
                outer = QSize(320 - box->width() + b.Width(), 240 - box->height() + b.Height());
            // Never less than the window takes: it would grow over its
            // neighbours once shown.
            const QSize least = w->minimumSize().expandedTo(w->minimumSizeHint()) +
                                QSize(b.Width() - w->width(), b.Height() - w->height());
            outer = outer.expandedTo(least);
            r[std::size_t(i)] = TRect(0, 0, outer.width(), outer.height());
        }
    const std::vector<TRect> bars = MainBars(area);
    auto lay = [&](bool readingLast, bool more) {
        std::vector<TRect> p = r;
        std::vector<Obstacle> taken = BarObstacles(bars);
        auto place = [&](int i, int left, int top) {
            TRect& b = p[std::size_t(i)];
            if (b.IsEmpty()) {
                b = TRect(left, top, left, top);
                return;
            }
            const TRect want(left, top, left + b.Width(), top + b.Height());
            // Where no free place is left (a small screen, a long language),
            // the place that covers least, and never what Image View and
            // Measure show.
            const TForm* w = WindowRegistry.LayoutWindow(i + 1);
            const std::optional<TRect> free = FreePlace(want, Rects(taken), area, top0, more);
            b = free ? *free : LeastCoverPlace(want, taken, area, ReadingPart(w));
            AddObstacle(taken, w, b);
        };
        auto measure = [&] { place(Measure, p[FilterBrowser].left - p[Measure].Width() - kWindowGap, p[Palette].top); };
        auto view = [&] {
            place(ShowParams, p[Palette].left - p[ShowParams].Width() - kWindowGap,
                  p[Palette].bottom - p[ShowParams].Height());
        };
        // The right column and the top row first: the others give way to them.
        place(Palette, area.right - p[Palette].Width() - 4, top0);
        place(FilterBrowser, p[Palette].left - p[FilterBrowser].Width() - kWindowGap, p[Palette].top);
        if (!readingLast) measure();
        place(SelectArea, area.right - p[SelectArea].Width() - 4, p[Palette].bottom + kWindowGap);
        place(FotoPreview, area.right - p[FotoPreview].Width() - 4, p[SelectArea].bottom + kWindowGap);
        if (!readingLast) view();
        place(VoiceMemo, p[SelectArea].left - p[VoiceMemo].Width() - kWindowGap, p[SelectArea].top);
        if (readingLast) {
            view();
            measure();
        }
        return p;
    };
    // Where the windows cover each other or what Image View or Measure
    // show, more places are tried for each, and those two take the places
    // the others leave instead: the layout that covers least.
    auto byEntry = [](const std::vector<TRect>& places) {
        std::vector<TRect> entries{TRect()};
        entries.insert(entries.end(), places.begin(), places.end());
        return entries;
    };
    std::vector<std::vector<TRect>> layouts;
    for (auto [readingLast, more] :
         {std::pair{false, false}, std::pair{false, true}, std::pair{true, false}, std::pair{true, true}}) {
        layouts.push_back(byEntry(lay(readingLast, more)));
        // Each also with the windows that cover others moved off them.
        for (const std::vector<int>& order : {kReadingFirst, kReadingLast})
            layouts.push_back(Spread(layouts.back(), {}, order, area, bars, {}));
    }
    const std::vector<TRect> best = LeastCovering(layouts, bars, {});
    return std::vector<TRect>(best.begin() + 1, best.end());
}

TRect TMainForm::ToolWindowArea() const
{
    const std::vector<TRect> areas = Services().System().WorkAreas();
    if (areas.empty()) {
        const TPoint screen = Services().System().ScreenSize();
        return TRect(0, 0, screen.x, screen.y);
    }
    // The work area of the screen that holds the main window.
    const QPoint centre = FrameGeometry(this).center();
    for (const TRect& a : areas)
        if (a.Contains(TPoint(centre.x(), centre.y()))) return a;
    return areas.front();
}

QRect TMainForm::ProjectWindowRoom() const
{
    return ProjectRoom(ClientArea->viewport()->rect(), ProjectWindowCovers());
}

std::vector<QRect> TMainForm::ProjectWindowCovers() const
{
    const QWidget* viewport = ClientArea->viewport();
    std::vector<QRect> covers;
    std::vector<const QWidget*> windows;
    for (int i = 0; i < ToolCount; ++i) windows.push_back(WindowRegistry.LayoutWindow(i + 1));
    windows.push_back(QM2ConnectForm);
    // One minimised with the main window (the window manager takes them
    // together) comes back with it: projects opened meanwhile keep clear.
    for (const QWidget* w : windows)
        if (w && w->isVisible() && (!w->isMinimized() || isMinimized())) {
            const QRect frame = FrameGeometry(w);
            covers.emplace_back(viewport->mapFromGlobal(frame.topLeft()), frame.size());
        }
    return covers;
}

void TMainForm::ArrangeToolWindows(const TRect& area)
{
    // Shown first: a window's frame counts in its size only once it has one.
    std::vector<int> entries;
    for (int i = 0; i < ToolCount; ++i)
        if (TForm* w = WindowRegistry.LayoutWindow(i + 1)) {
            // The user's places give way to the layout's.
            ForgetUserPlace(w);
            w->SetVisible(true);
            entries.push_back(i + 1);
        }
    PlanToolWindows(entries, area);
}

void TMainForm::PlanToolWindows(const std::vector<int>& entries, const TRect& area)
{
    // A plan replaces the last one: a window placed since keeps its place.
    planArea_ = area;
    plannedEntries_ = entries;
    // Installed once each: a second installation only moves the filter.
    installEventFilter(this);
    if (QWindow* own = windowHandle()) own->installEventFilter(this);
    for (int entry : plannedEntries_)
        if (TForm* w = WindowRegistry.LayoutWindow(entry)) {
            w->installEventFilter(this);
            if (QWindow* handle = w->windowHandle()) handle->installEventFilter(this);
        }
    FollowPlan();
}

void TMainForm::FollowPlan()
{
    planQueued_ = false;
    if (plannedEntries_.empty()) return;
    const std::vector<TRect> r = ArrangedToolWindows(planArea_.IsEmpty() ? ToolWindowArea() : planArea_);
    // Without a frame around the main window none is coming for the others.
    const bool frames = FrameGeometry(this) != geometry() || !windowHandle() || !windowHandle()->isExposed();
    std::erase_if(plannedEntries_, [this, &r, frames](int entry) {
        TForm* w = WindowRegistry.LayoutWindow(entry);
        // One the user maximised has the window manager's place.
        if (!w || w->isMaximized() || w->isFullScreen()) return true;
        if (const TRect& b = r[std::size_t(entry - 1)]; w->BoundsRect() != b) PlaceToolWindow(w, b);
        // Placed with its own frame: the window is where the plan wants it.
        return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed() &&
               (FrameGeometry(w) != w->geometry() || !frames);
    });
    // The windows the plan does not place give way to those it does.
    QueuePlacement();
}

void TMainForm::QueuePlan()
{
    // One pass for the burst of events a maximising or framing brings.
    if (planQueued_ || plannedEntries_.empty()) return;
    planQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { RunGuarded([this] { FollowPlan(); }); }, Qt::QueuedConnection);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type type = e->type();
    const bool managerMoved = dynamic_cast<TForm*>(watched) && FollowWindowManager(static_cast<TForm*>(watched), e);
    // A window shown, grown or back from its icon may lie over another or
    // past the work area's edge; one the window manager moved (its own
    // placement at mapping, a late answer to an earlier move, a frame put
    // back around the main window as it leaves its maximised state) past
    // that edge too, or anywhere on its own account (see
    // FollowWindowManager).
    if (auto* form = dynamic_cast<TForm*>(watched);
        form && (type == QEvent::Show || type == QEvent::Resize || type == QEvent::WindowStateChange ||
                 (type == QEvent::Move && form->isVisible() && (!InWorkArea(form->BoundsRect()) || managerMoved)))) {
        // Its exposure, once mapped, brings the rule back (see KeepWindowsPlaced).
        if (QWindow* handle = form->windowHandle(); handle && type == QEvent::Show) handle->installEventFilter(this);
        QueuePlacement();
    } else if (type == QEvent::Expose && watched != windowHandle()) {
        QueuePlacement();
    }
    if (plannedEntries_.empty()) return TForm::eventFilter(watched, e);
    if (watched == this || watched == windowHandle()) {
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange ||
            type == QEvent::Expose)
            QueuePlan();
    } else if (auto* tool = dynamic_cast<TForm*>(watched); tool && type == QEvent::Show) {
        // Placed before it is mapped, with what is known now; its own frame
        // is taken in once the window manager has put it around the window.
        if (QWindow* own = tool->windowHandle()) own->installEventFilter(this);
        FollowPlan();
    } else if (type == QEvent::Expose || (tool && type == QEvent::Move)) {
        QueuePlan();
    }
    return TForm::eventFilter(watched, e);
}

void TMainForm::WatchPlacement()
{
    installEventFilter(this);
    for (int entry = 1; entry <= ToolCount; ++entry)
        if (TForm* w = WindowRegistry.LayoutWindow(entry)) w->installEventFilter(this);
    if (QM2ConnectForm) QM2ConnectForm->installEventFilter(this);
    auto watch = [this](QScreen* screen) {
        for (auto change : {&QScreen::availableGeometryChanged, &QScreen::geometryChanged})
            connect(screen, change, this, [this] { QueuePlacement(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, watch);
}

void TMainForm::QueuePlacement()
{
    if (placementQueued_) return;
    placementQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { RunGuarded([this] { KeepWindowsPlaced(); }); }, Qt::QueuedConnection);
}

namespace {

// The work area that holds most of the window: that of its centre, else
// fallback.
TRect WorkAreaOf(const QWidget* w, const TRect& fallback)
{
    const QPoint centre = FrameGeometry(w).center();
    for (const TRect& a : Services().System().WorkAreas())
        if (a.Contains(TPoint(centre.x(), centre.y()))) return a;
    return fallback;
}

bool Seen(const QWidget* w) { return w && w->isVisible() && !w->isMinimized(); }

}  // namespace

void TMainForm::KeepWindowsPlaced()
{
    placementQueued_ = false;
    if (!isVisible()) return;
    const TRect area = ToolWindowArea();
    if (area.IsEmpty()) return;
    // Every shown window but the tool windows and the modal ones (each
    // placed at its opening, above its owner) inside its work area; a
    // maximised or full-screen one has the window manager's place.
    std::vector<TForm*> tools;
    for (int entry = 1; entry <= ToolCount; ++entry) tools.push_back(WindowRegistry.LayoutWindow(entry));
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* w = dynamic_cast<TForm*>(top);
        if (!Seen(w) || w->isMaximized() || w->isFullScreen() || w->windowModality() != Qt::NonModal ||
            std::find(tools.begin(), tools.end(), w) != tools.end())
            continue;
        const TRect own = WorkAreaOf(w, area), b = w->BoundsRect();
        if (!Inside(b, own)) w->SetBounds(IntoArea(b, own));
    }

    // The tool windows where they cover each other least, the ones the
    // layout is placing where it put them; Arrange's layout only where the
    // windows as they are cannot be spread clear. A window the window
    // manager is still mapping has no place of its own yet (it passes
    // through the screen's corner on the way), so it waits for its
    // exposure, which brings the rule back. One the user maximised keeps
    // the manager's place, as the other windows do, and one leaving that
    // state waits for its normal size, which brings the rule back. One at a
    // place the program asked for before the latest is on its way to the
    // latest.
    // A window where the user put it (moved or resized) keeps that place,
    // over the bars too, as the windows the layout is placing keep theirs:
    // the others are placed around it.
    std::vector<TRect> now(ToolCount + 1);
    for (int entry = 1; entry <= ToolCount; ++entry)
        if (TForm* w = WindowRegistry.LayoutWindow(entry); Seen(w) && !w->isMaximized() && !w->isFullScreen() &&
                                                           w->windowHandle()->isExposed() && !Restoring(w))
            now[std::size_t(entry)] = StalePlace(w).value_or(w->BoundsRect());
    const std::vector<TRect> bars = MainBars(area);
    std::vector<bool> byUser(ToolCount + 1);
    std::vector<int> fixed = plannedEntries_;
    for (int entry = 1; entry <= ToolCount; ++entry)
        if (!now[std::size_t(entry)].IsEmpty() && UserPlace(WindowRegistry.LayoutWindow(entry)) &&
            std::find(fixed.begin(), fixed.end(), entry) == fixed.end()) {
            byUser[std::size_t(entry)] = true;
            fixed.push_back(entry);
        }
    std::vector<std::vector<TRect>> layouts{Spread(now, fixed, kReadingFirst, area, bars, byUser),
                                            Spread(now, fixed, kReadingLast, area, bars, byUser)};
    if (plannedEntries_.empty() && Cover(layouts.front(), bars, byUser) > 0 &&
        Cover(layouts.back(), bars, byUser) > 0) {
        std::vector<TRect> arranged = ArrangedToolWindows(area);
        arranged.insert(arranged.begin(), TRect());
        for (int entry = 1; entry <= ToolCount; ++entry)
            if (now[std::size_t(entry)].IsEmpty() || byUser[std::size_t(entry)])
                arranged[std::size_t(entry)] = now[std::size_t(entry)];
        layouts.push_back(arranged);
    }
    const std::vector<TRect> places = LeastCovering(layouts, bars, byUser);
    for (int entry = 1; entry <= ToolCount; ++entry) {
        TForm* w = WindowRegistry.LayoutWindow(entry);
        const TRect& r = places[std::size_t(entry)];
        if (!w || r.IsEmpty()) continue;
        // One still on its way elsewhere is placed again even where it seems
        // to be: the answer in flight would take it away.
        const auto placed = programPlaces_.find(w);
        const bool aimedElsewhere = placed != programPlaces_.end() && !placed->second.asked.empty() &&
                                    placed->second.asked.back() != TPoint(r.left, r.top);
        if (r != w->BoundsRect() || (aimedElsewhere && !byUser[std::size_t(entry)])) PlaceToolWindow(w, r);
        // Kept where the manager restored it: a move from there on is the
        // user's.
        if (placed != programPlaces_.end() && placed->second.restored && Seen(w) &&
            w->size() != placed->second.maximisedSize)
            placed->second.restored = false;
    }
}

void TMainForm::PlaceToolWindow(TForm* w, const TRect& r)
{
    w->SetBounds(r);
    NoteProgramPlace(w, TPoint(r.left, r.top));
    ProgramPlaces& p = programPlaces_[w];
    p.restored = false;
    ForgetUserPlace(w);
}

void TMainForm::ForgetUserPlace(const TForm* w)
{
    ProgramPlaces& p = programPlaces_[w];
    p.resizedByUser = false;
    p.user.reset();
    NoteProgramSize(w);
}

namespace {

// The places the program asked for that the window manager may still
// answer with: a few moves' worth.
constexpr std::size_t kPlacesInFlight = 8;
// Late answers followed before a window's place is taken as the manager's.
constexpr int kLateAnswers = 4;

bool Maximised(Qt::WindowStates s) { return s & (Qt::WindowMaximized | Qt::WindowFullScreen); }

}  // namespace

void TMainForm::NoteProgramSize(const TForm* w)
{
    std::vector<QSize>& sizes = programPlaces_[w].sizes;
    if (!sizes.empty() && sizes.back() == w->size()) return;
    sizes.push_back(w->size());
    if (sizes.size() > kPlacesInFlight) sizes.erase(sizes.begin());
}

void TMainForm::NoteProgramPlace(const TForm* w, const TPoint& at)
{
    std::vector<TPoint>& asked = programPlaces_[w].asked;
    if (!asked.empty() && asked.back() == at) return;
    asked.push_back(at);
    if (asked.size() > kPlacesInFlight) asked.erase(asked.begin());
}

bool TMainForm::FollowWindowManager(const TForm* w, const QEvent* e)
{
    // Every event of the watched windows passes here, paints too.
    const QEvent::Type type = e->type();
    if (type != QEvent::WindowStateChange && type != QEvent::Move && type != QEvent::Resize) return false;
    const auto placed = programPlaces_.find(w);
    if (placed == programPlaces_.end()) return false;
    ProgramPlaces& p = placed->second;
    const TRect now = w->BoundsRect();
    const TPoint where(now.left, now.top);
    if (type == QEvent::WindowStateChange) {
        const auto* change = static_cast<const QWindowStateChangeEvent*>(e);
        if (Maximised(change->oldState()) && !Maximised(w->windowState()) && !w->isMinimized()) {
            p.restored = true;
            NoteProgramPlace(w, where);
        }
    } else if (type == QEvent::Resize && Maximised(w->windowState())) {
        p.maximisedSize = w->size();
    } else if (type == QEvent::Resize && !p.restored) {
        // The program's own resizes reach the window at once; the manager's
        // answer at a size the program never gave is the user's resize.
        if (!e->spontaneous())
            NoteProgramSize(w);
        else if (std::find(p.sizes.begin(), p.sizes.end(), w->size()) == p.sizes.end())
            p.resizedByUser = true;
    } else {
        if (p.restored && !Maximised(w->windowState())) {
            NoteProgramPlace(w, where);
            return w->isVisible();
        }
        if (!p.asked.empty() && where == p.asked.back()) {
            p.lateAnswers = 0;
        } else if (type == QEvent::Move && StalePlace(w)) {
            // Looked at again while late answers are followed (StalePlace).
            return ++p.lateAnswers <= kLateAnswers;
        }
    }
    return false;
}

bool TMainForm::UserPlace(const TForm* w)
{
    const auto placed = programPlaces_.find(w);
    if (placed == programPlaces_.end()) return false;
    ProgramPlaces& p = placed->second;
    // The screen changed under a place the user chose, and the window
    // manager pulled the window from it into the work area: the program
    // places it.
    if (!MovedByUser(w) || (p.user && !InWorkArea(*p.user) && *p.user != w->BoundsRect())) {
        p.user.reset();
        p.resizedByUser = false;
        return false;
    }
    p.user = w->BoundsRect();
    return true;
}

bool TMainForm::MovedByUser(const TForm* w) const
{
    // Only a window on the screen can have been moved; one the program never
    // placed is where it first showed.
    if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed()) return false;
    const auto placed = programPlaces_.find(w);
    if (placed == programPlaces_.end() || placed->second.asked.empty() || placed->second.restored) return false;
    const std::vector<TPoint>& asked = placed->second.asked;
    const TRect now = w->BoundsRect();
    const TPoint where(now.left, now.top);
    // A window partly off the work area was put there by the window manager
    // as the screen shrank (or is pulled back inside anyway): its place is
    // the program's to choose.
    if (!InWorkArea(now)) return false;
    if (placed->second.resizedByUser) return true;
    // Shown again on a smaller work area than the one it was placed on, the
    // window was pulled inside it from the program's place by its showing
    // (TForm's show path clamps it to the main window's screen): that is
    // still the program's place.
    const QRect work = screen()->availableGeometry();
    const TPoint at = asked.back();
    const TRect pulled = IntoArea(TRect(at.x, at.y, at.x + now.Width(), at.y + now.Height()),
                                  TRect(work.left(), work.top(), work.right() + 1, work.bottom() + 1));
    if (where == TPoint(pulled.left, pulled.top)) return false;
    return std::find(asked.begin(), asked.end(), where) == asked.end();
}

bool TMainForm::Restoring(const TForm* w) const
{
    const auto placed = programPlaces_.find(w);
    return placed != programPlaces_.end() && placed->second.restored && w->size() == placed->second.maximisedSize;
}

std::optional<TRect> TMainForm::StalePlace(const TForm* w) const
{
    const auto placed = programPlaces_.find(w);
    if (!w || placed == programPlaces_.end() || placed->second.asked.empty()) return std::nullopt;
    const ProgramPlaces& p = placed->second;
    const TRect now = w->BoundsRect();
    const TPoint where(now.left, now.top), aim = p.asked.back();
    if (where == aim || p.lateAnswers > kLateAnswers ||
        std::find(p.asked.begin(), p.asked.end(), where) == p.asked.end())
        return std::nullopt;
    return TRect(aim.x, aim.y, aim.x + now.Width(), aim.y + now.Height());
}

void TMainForm::ViewArangeWindowsItemClick()
{
    ArrangeToolWindows({});
    RefreshMenu();
}

void TMainForm::ServiceUseDefaultSettingsItemClick()
{
    if (!PassPasswordGate(GuardedAction::DefaultSettings)) return;
    Preferences.SetDefaults();
    // The built-in palettes are part of the program, not of the settings.
    AddBuiltinPaletteList();
    // The second language when the language file has one, else the first:
    // an index past the file's languages would blank every text.
    Preferences.Language = LanguageList.GetLangCount() > 1 ? 1 : 0;
    ApplyLanguage();
    ArrangeToolWindows(TRect(0, 0, 1024, 768));
    RefreshMenu();
}
