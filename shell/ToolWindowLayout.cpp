// The tool windows' layout on the screen and the return to default settings.
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "camera/CameraWindowPlace.h"
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Services.h"
#include "shell/MainForm.h"
#include "shell/MdiTile.h"
#include "view/PasswordGate.h"
#include "view/WindowRegistry.h"

namespace {

enum { Palette, SelectArea, ShowParams, FilterBrowser, Measure, FotoPreview, VoiceMemo, ToolCount };

// The space the layout leaves between neighbouring windows.
constexpr int kGap = 2;

bool Overlap(const TRect& a, const TRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const TRect& r, const TRect& area)
{
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

// Where a window that wants the place want goes: there when that lies in the
// area clear of every obstacle, else at the nearest free place beside or
// below an obstacle or at the right edge of the area, not above the row top.
// A move sideways costs twice a move down, so a window rather stays in its
// column. Where the area has no free place, want moved into the area.
TRect FreePlace(const TRect& want, const std::vector<TRect>& obstacles, const TRect& area, int top)
{
    const int w = want.Width(), h = want.Height();
    std::vector<int> xs{want.left, area.right - w - 4};
    std::vector<int> ys{want.top, top};
    for (const TRect& o : obstacles) {
        xs.push_back(o.left - kGap - w);
        xs.push_back(o.right + kGap);
        ys.push_back(o.bottom + kGap);
        ys.push_back(o.top);
    }
    TRect best;
    long long bestCost = LLONG_MAX;
    for (int x : xs)
        for (int y : ys) {
            const TRect r(x, y, x + w, y + h);
            if (!Inside(r, area) || (y < top && y != want.top)) continue;
            if (std::any_of(obstacles.begin(), obstacles.end(), [&r](const TRect& o) { return Overlap(r, o); }))
                continue;
            const long long cost = 2LL * std::abs(x - want.left) + std::abs(y - want.top);
            if (cost < bestCost) {
                bestCost = cost;
                best = r;
            }
        }
    if (bestCost != LLONG_MAX) return best;
    const int x = std::clamp(want.left, area.left, std::max(area.left, area.right - w));
    const int y = std::clamp(want.top, area.top, std::max(area.top, area.bottom - h));
    return TRect(x, y, x + w, y + h);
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

}  // namespace

TRect TMainForm::MainBarsRect(const TRect& area) const
{
    if (!isVisible()) return {};
    const QRect frame = frameGeometry();
    const int height = MainBarsBottom(this) - frame.top();
    // A maximised window may not have its full size yet; it will span the area.
    if (isMaximized()) return TRect(area.left, area.top, area.right, area.top + height);
    return TRect(frame.left(), frame.top(), frame.right() + 1, frame.top() + height);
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
    std::vector<TRect> taken;
    if (const TRect bars = MainBarsRect(area); !bars.IsEmpty()) taken.push_back(bars);
    auto place = [&](int i, int left, int top) {
        TRect& b = r[std::size_t(i)];
        if (b.IsEmpty()) {
            b = TRect(left, top, left, top);
            return;
        }
        b = FreePlace(TRect(left, top, left + b.Width(), top + b.Height()), taken, area, top0);
        taken.push_back(b);
    };
    // The right column and the top row first: the others give way to them.
    place(Palette, area.right - r[Palette].Width() - 4, top0);
    place(FilterBrowser, r[Palette].left - r[FilterBrowser].Width() - kGap, r[Palette].top);
    place(Measure, r[FilterBrowser].left - r[Measure].Width() - kGap, r[Palette].top);
    place(SelectArea, area.right - r[SelectArea].Width() - 4, r[Palette].bottom + kGap);
    place(FotoPreview, area.right - r[FotoPreview].Width() - 4, r[SelectArea].bottom + kGap);
    place(ShowParams, r[Palette].left - r[ShowParams].Width() - kGap, r[Palette].bottom - r[ShowParams].Height());
    place(VoiceMemo, r[SelectArea].left - r[VoiceMemo].Width() - kGap, r[SelectArea].top);
    return r;
}

TRect TMainForm::ToolWindowArea() const
{
    const std::vector<TRect> areas = Services().System().WorkAreas();
    if (areas.empty()) {
        const TPoint screen = Services().System().ScreenSize();
        return TRect(0, 0, screen.x, screen.y);
    }
    // The work area of the screen that holds the main window.
    const QPoint centre = frameGeometry().center();
    for (const TRect& a : areas)
        if (a.Contains(TPoint(centre.x(), centre.y()))) return a;
    return areas.front();
}

QRect TMainForm::ProjectWindowRoom() const
{
    const QWidget* viewport = ClientArea->viewport();
    std::vector<QRect> covers;
    std::vector<const QWidget*> windows;
    for (int i = 0; i < ToolCount; ++i) windows.push_back(WindowRegistry.LayoutWindow(i + 1));
    windows.push_back(QM2ConnectForm);
    for (const QWidget* w : windows)
        if (w && w->isVisible() && !w->isMinimized()) {
            const QRect frame = w->frameGeometry();
            covers.emplace_back(viewport->mapFromGlobal(frame.topLeft()), frame.size());
        }
    return ProjectRoom(viewport->rect(), covers);
}

void TMainForm::ArrangeToolWindows(const TRect& area)
{
    // Shown first: a window's frame counts in its size only once it has one.
    std::vector<int> entries;
    for (int i = 0; i < ToolCount; ++i)
        if (TForm* w = WindowRegistry.LayoutWindow(i + 1)) {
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
    const bool frames = frameGeometry() != geometry() || !windowHandle() || !windowHandle()->isExposed();
    std::erase_if(plannedEntries_, [&r, frames](int entry) {
        TForm* w = WindowRegistry.LayoutWindow(entry);
        if (!w) return true;
        if (const TRect& b = r[std::size_t(entry - 1)]; w->BoundsRect() != b) w->SetBounds(b);
        // Placed with its own frame: the window is where the plan wants it.
        return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed() &&
               (w->frameGeometry() != w->geometry() || !frames);
    });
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
    if (plannedEntries_.empty()) return TForm::eventFilter(watched, e);
    const QEvent::Type type = e->type();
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
