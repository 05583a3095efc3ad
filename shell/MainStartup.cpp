// The main window's first showing, the global timer and the window layout.
#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#include "camera/QM2ConnectForm.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/Globals.h"
#include "core/text/LanguageList.h"
#include "core/text/LanguageStart.h"
#include "core/text/Log.h"
#include "core/text/NameTables.h"
#include "platform/base/Clock.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/base/Folders.h"
#include "platform/base/WorkArea.h"
#include "platform/forms/CaptionFit.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/forms/QtServices.h"
#include "platform/forms/Services.h"
#include "platform/forms/StatusBar.h"
#include "platform/gfx/Canvas.h"
#include "shell/AboutForm.h"
#include "shell/EnvironmentForm.h"
#include "shell/MainForm.h"
#include "shell/MainMenuTable.h"
#include "view/MDIChild.h"
#include "view/PasswordGate.h"
#include "view/WindowRegistry.h"

namespace {

std::string Text(int id) { return LanguageText(id); }

}  // namespace

void TMainForm::FormShow()
{
    if (shown_) return;
    shown_ = true;
    GlobalTimer.SetEnabled(true);

    // The language file is built from its source in the program folder; it
    // is written to the user folder, so a read-only program folder is fine.
    const std::string source = ProgramFolder + "lang/QUIRN.lang.src";
    const std::string languageFile = UserDirectory() + "QUIRN.lang";
    const LanguageStart language = LoadStartLanguage(LanguageList, source, languageFile);
    if (const std::string told = LanguageStartText(language, source, languageFile); !told.empty())
        Services().Messages().MessageBox(told, "QUIRN", MB_OK | (language.Loaded ? MB_ICONEXCLAMATION : MB_ICONSTOP));
    if (!language.Loaded) {
        StartupFailed = true;
        return;
    }

    auto* group = new QActionGroup(OptionsLanguageItem);
    group->setExclusive(true);
    for (int i = 0; i < LanguageList.GetLangCount(); ++i) {
        const char* name = LanguageList.GetLangName(i);
        QAction* item = OptionsLanguageItem->addAction(QString::fromUtf8(name ? name : ""));
        item->setData(i);
        item->setCheckable(true);
        item->setActionGroup(group);
        Bind(item, &QAction::triggered, this, [this, item](bool) { OptionsLanguageAnyItemClick(item); });
    }

    if (AboutForm) AboutForm->ShowModal();
    ShareMenuKeys();
    ApplyLanguage();
    AddBuiltinPaletteList();
    // No project window yet: the project commands start disabled.
    RefreshMenu();
    WatchPlacement();
    Started = true;
}

void TMainForm::AddBuiltinPaletteList()
{
    AddBuiltinPalettes(Preferences, PaletteImageList.Count(), [this](int i, TColor* colours) {
        TBitmap image;
        PaletteImageList.GetBitmap(i, &image);
        for (int k = 0; k < PaletteEntry::ColourCount; ++k) colours[k] = image.Canvas()->Pixel(k, 0);
    });
}

std::string TMainForm::ClockText() const { return FormatDateTime("yyyy-mm-dd, dddd, hh:nn:ss", Now()) + " "; }

void TMainForm::GlobalTimerTimer()
{
    ++GlobalTickCount;
    if (StartupFailed) Close();
    if (AboutForm && AboutForm->Visible()) AboutForm->Refresh();
    if (!FirstTickDone && Started) {
        // Set first: a tick arriving inside a dialog of the work must not repeat it.
        FirstTickDone = true;
        // Run from the event loop, not inside this handler: Qt delivers no
        // further tick of this timer while its handler runs, and the work's
        // dialogs and the exit splash after a refused password step on ticks.
        QMetaObject::invokeMethod(
            this,
            [this] {
                RunGuarded([this] {
                    FirstTickWork();
                    if (UpdateOutputList) UpdateOutputList();
                });
            },
            Qt::QueuedConnection);
    }
    // Playback has no timer of its own: the active project window steps here.
    if (TMDIChild* window = ActiveProjectWindow()) window->PlaySequenceStep();
    // The other windows' periodic work, in its fixed order.
    WindowRegistry.RunTickOperations();
    if (GlobalTickCount % 20 == 0) StatusBar->SetPanelText(2, ClockText());
}

void TMainForm::FirstTickWork()
{
    const auto& general = Preferences.GeneralPrefs;
    const auto& security = Preferences.SecurityPrefs;
    if (general.LoadToolWinPos) LoadWindowLayout();
    if (general.AlwaysMaximize) showMaximized();
    if (AsksForPassword(security, GuardedAction::Run)) {
        // A cancelled question ends the program as a wrong password does.
        if (AskPassword() != 1) {
            // Files handed over meanwhile go back to their senders, which
            // open them themselves.
            StopHandOver();
            Services().Messages().MessageBox(Text(GuardOf(GuardedAction::Run).WrongPasswordText), "QUIRN",
                                             MB_OK | MB_ICONSTOP);
            Close();
            return;
        }
    }
    OpenHandOver();
    if (CommandLine.empty()) return;
    // The start-up question already covered the files named on the command line.
    if (AsksForPassword(security, GuardedAction::Run) || PassPasswordGate(GuardedAction::Open))
        OpenFileList(CommandLine);
}

int TMainForm::AskPassword()
{
    if (!PasswordQuestion) return 2;
    return PasswordQuestion();
}

namespace {

// Calls back once the window manager has framed the window, shown now or
// later: before, no frame is known to take out of a stored outer size, and
// a place given to a shown window is taken as its client area's.
class OnceFramed : public QObject {
public:
    OnceFramed(QWidget* window, const char* name, std::function<void()> framed)
        : QObject(window), window_(window), framed_(std::move(framed))
    {
        setObjectName(name);
        window->installEventFilter(this);
        WatchExposure();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        // A window shown for the first time has only now a window of its own.
        if (type == QEvent::Show && watched == window_) WatchExposure();
        if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Expose) &&
            FrameGeometry(window_) != window_->geometry()) {
            window_->removeEventFilter(this);
            if (QWindow* handle = window_->windowHandle()) handle->removeEventFilter(this);
            QMetaObject::invokeMethod(
                window_, [framed = framed_] { RunGuarded(framed); }, Qt::QueuedConnection);
            deleteLater();
        }
        return QObject::eventFilter(watched, e);
    }

private:
    void WatchExposure()
    {
        if (QWindow* handle = window_->windowHandle()) handle->installEventFilter(this);
    }

    QWidget* window_;
    std::function<void()> framed_;
};

constexpr const char* kLayoutOnceFramed = "quirnLayoutOnceFramed";
constexpr const char* kSizeOnceFramed = "quirnSizeOnceFramed";

// A stored placement as an outer rectangle on the screens of this run.
TRect PlacedBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    return PlaceStoredBounds(left, top, width, height, Services().System().WorkAreas());
}

// The photo preview's saved size, frame included, with the frame it has
// now taken out: the outer size it is to have. The width is kept as
// planned for English: this language's captions widen it from there as
// they would at any fit, whatever width the window had when the language
// was applied at the start.
QSize FitSavedSize(TForm& window, const WindowPlacement& saved)
{
    const int frame = window.BoundsRect().Width() - window.width();
    FitCaptionsFrom(window, saved.Width - frame);
    return QSize(window.width() + frame, saved.Height);
}

}  // namespace

// The layout keeps outer rectangles, frame included, both ways, so a start,
// an exit and a start give the same place.
void TMainForm::LoadWindowLayout()
{
    if (isVisible() && windowHandle() && FrameGeometry(this) == geometry() &&
        !findChild<QObject*>(kLayoutOnceFramed, Qt::FindDirectChildrenOnly))
        new OnceFramed(this, kLayoutOnceFramed, [this] { LoadWindowLayout(); });
    const WindowPlacement& main = Preferences.WindowLayoutPrefs[0];
    const TRect bounds = PlacedBounds(main.Left, main.Top, main.Width, main.Height);
    // A window maximised already keeps its size until it leaves the state: a
    // new geometry would leave it, and a maximise asked in the same turn
    // reaches the window manager before it ever tells the new size, so the
    // window would lay out the stored size inside the maximised one.
    restoreBounds_.reset();
    if (main.Maximized && isMaximized())
        restoreBounds_ = bounds;
    else
        SetBounds(bounds);
    if (main.Maximized) showMaximized();
    // A window never placed (its entry still the default) goes to its place
    // along the screen's right edge, off the project windows' trees.
    std::vector<int> planned;
    for (int i = 1; i < WindowLayoutCount; ++i) {
        TForm* window = WindowRegistry.LayoutWindow(i);
        if (!window) continue;
        const WindowPlacement& p = Preferences.WindowLayoutPrefs[i];
        if (p == DefaultWindowPlacement(i)) {
            planned.push_back(i);
        } else if (i == 6) {
            // Only the photo preview keeps a size of its own (entry 7); the
            // others move at the size they have.
            const QSize outer = FitSavedSize(*window, p);
            PlaceToolWindow(window, PlacedBounds(p.Left, p.Top, outer.width(), outer.height()));
            // The frame taken out is a guess until the window manager has
            // framed the window: the main window's, none before that is
            // framed, and a maximised one's has neither the sides nor the
            // grip of a tool window's. The saved size is given again with
            // the window's own frame, unless the window was resized since.
            delete window->findChild<QObject*>(kSizeOnceFramed, Qt::FindDirectChildrenOnly);
            if (FrameGeometry(window) == window->geometry())
                new OnceFramed(window, kSizeOnceFramed, [window, saved = p, size = window->size()] {
                    if (window->size() != size) return;
                    const QSize outer = FitSavedSize(*window, saved);
                    const TRect now = window->BoundsRect();
                    const TRect fit = PlacedBounds(now.left, now.top, outer.width(), outer.height());
                    window->resize(fit.Width() - (now.Width() - window->width()),
                                   fit.Height() - (now.Height() - window->height()));
                });
        } else {
            const TRect now = window->BoundsRect();
            const TRect placed = PlacedBounds(p.Left, p.Top, now.Width(), now.Height());
            window->SetBounds(placed);
            NoteProgramPlace(window, TPoint(window->BoundsRect().left, window->BoundsRect().top));
            ForgetUserPlace(window);
        }
    }
    PlanToolWindows(planned, {});
    for (int i = 1; i < WindowLayoutCount; ++i)
        if (TForm* window = WindowRegistry.LayoutWindow(i))
            window->SetVisible(Preferences.WindowLayoutPrefs[i].Visible != 0);
    // Stored places from another screen or language may overlap or leave it.
    QueuePlacement();
}

void TMainForm::changeEvent(QEvent* e)
{
    TForm::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !restoreBounds_ ||
        (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        return;
    const TRect bounds = *restoreBounds_;
    restoreBounds_.reset();
    SetBounds(bounds);
}

void TMainForm::SaveWindowLayout()
{
    auto store = [](WindowPlacement& p, const TRect& r) {
        p.Left = r.left;
        p.Top = r.top;
        p.Width = r.Width();
        p.Height = r.Height();
    };
    WindowPlacement& main = Preferences.WindowLayoutPrefs[0];
    if (!isMaximized() && !isMinimized()) store(main, BoundsRect());
    main.Maximized = isMaximized() ? 1 : 0;
    main.Visible = 1;
    for (int i = 1; i < WindowLayoutCount; ++i) {
        TForm* window = WindowRegistry.LayoutWindow(i);
        if (!window) continue;
        WindowPlacement& p = Preferences.WindowLayoutPrefs[i];
        store(p, window->BoundsRect());
        p.Width -= CaptionGrowth(*window);
        p.Maximized = 0;
        p.Visible = window->Visible() ? 1 : 0;
    }
}

void TMainForm::ApplyLanguage()
{
    int language = Preferences.Language;
    if (language < 0) return;
    ApplyLanguageToNameTables(language);
    // Captions, menu hints and button hints by the table, group by group;
    // the recent files follow right after the File menu.
    for (const MainItemDef& def : MainMenuItems()) {
        if (std::strcmp(def.Name, "EditItem") == 0) RefreshOpenedFile();
        if (def.TextId == 0) continue;
        QAction* item = MenuItem(def.Name);
        std::string caption = Text(def.TextId + 1);
        // The unit items read as the unit's symbol, a blank and the text.
        if (def.Kind == MenuKind::Radio && def.Parent && std::strncmp(def.Parent, "OptionsShow", 11) == 0)
            caption = UnitItemSymbol(def) + " " + caption;
        item->setText(QString::fromStdString(caption));
        if (def.Texts & txHint) item->setStatusTip(QString::fromStdString(Text(def.TextId + 2)));
        if (def.Texts & txHintIsCaption) item->setStatusTip(QString::fromStdString(Text(def.TextId + 1)));
        if (QAction* button = ToolButton(ButtonName(def))) {
            // The caption shows where a band is too narrow for its buttons.
            button->setText(QString::fromStdString(caption));
            const std::string hint = Text(def.TextId + (def.Texts & txButtonHint3 ? 3 : 4));
            button->setToolTip(QString::fromStdString(hint));
            button->setStatusTip(QString::fromStdString(hint));
        }
    }
    for (const MainDialogDef& def : MainFileDialogs()) {
        FileDialogOptions& dialog = this->*def.Dialog;
        dialog.Title = Text(def.TextId + 7);
        dialog.Filter = Text(def.TextId + 17);
    }
    SetMessageButtonTexts({Text(124001), Text(124011), Text(124021), Text(124031)});
    SetRefusalText(QString::fromStdString(Text(124041)));
    WindowRegistry.ApplyLanguageWindows();
    // Counted anew at every step: a window's routine may open or close one.
    for (std::size_t i = 0; i < ProjectWindows().size(); ++i) ProjectWindows()[i]->ApplyLanguage();
    // Windows grown or given back their widths may overlap or leave the screen.
    QueuePlacement();
}

void TMainForm::OptionsLanguageAnyItemClick(QAction* item)
{
    int language = item->data().toInt();
    if (language < 0 || language >= LanguageList.GetLangCount()) return;
    Preferences.Language = language;
    ApplyLanguage();
    RefreshAll();
    RefreshMenu();
}

void TMainForm::OptionsSettingsItemClick()
{
    if (!EnvironmentForm) return;
    const int language = Preferences.Language;
    if (EnvironmentForm->ShowModal() != mrOk) return;
    if (Preferences.Language != language) ApplyLanguage();
    RefreshAll();
    // The dialog may have changed the units that the menu ticks.
    RefreshMenu();
}

void TMainForm::RefreshAll()
{
    WriteLog("MainForm->RefreshAll()");
    WindowRegistry.RefreshRecordWindows(RecordRefreshOrder::RefreshAll);
    for (TMDIChild* window : ProjectWindows()) window->Refresh(rfRefreshAll);
}
