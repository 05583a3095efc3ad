#include "platform/forms/Form.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcutEvent>
#include <QTextEdit>
#include <QToolButton>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/forms/Application.h"
#include "platform/forms/CaretStyle.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/forms/MainBars.h"
#include "platform/forms/Services.h"

namespace {

const QEvent::Type kWindowMessageEvent = QEvent::Type(QEvent::User + 100);

// Counts the times a window came forward (shown or activated); the window
// thread's only.
unsigned long long frontCount = 0;

// The rules of every window's commands and fields, once per application.
void InstallWindowRules();

class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(unsigned m, WPARAM w, LPARAM l) : QEvent(kWindowMessageEvent), message(m), wParam(w), lParam(l)
    {
    }
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
};

}  // namespace

TFormHandle::TFormHandle(TForm* form) : form_(form)
{
    Post = &TFormHandle::PostTo;
    Target = this;
}

void TFormHandle::Detach()
{
    std::lock_guard lock(mutex_);
    form_ = nullptr;
}

int TFormHandle::PostTo(void* target, std::uint32_t message, WPARAM wParam, LPARAM lParam)
{
    auto* handle = static_cast<TFormHandle*>(target);
    std::lock_guard lock(handle->mutex_);
    if (!handle->form_) return 0;
    // postEvent is thread-safe and never waits for the receiver.
    QCoreApplication::postEvent(handle->form_, new WindowMessageEvent(message, wParam, lParam));
    return 1;
}

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window), handle_(std::make_unique<TFormHandle>(this))
{
    InstallWindowRules();
}

TForm::~TForm()
{
    // Unlike the pointer itself, the handle's memory stays valid until here;
    // workers must be stopped before their window is destroyed.
    handle_->Detach();
}

std::string TForm::Caption() const { return windowTitle().toStdString(); }

void TForm::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

namespace {

// A window hidden while it had the platform's focus and shown again before
// the platform moved that focus elsewhere gets no activation from it, and
// so no keyboard focus: it is made the active window here.
void TakeActivation(QWidget* window)
{
    if (window->isVisible() && window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle() &&
        QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
}

}  // namespace

void TForm::Show()
{
    // Shown means seen: a minimised window comes back at its size.
    if (isMinimized()) BringBack();
    show();
    raise();
    TakeActivation(this);
    frontStamp_ = ++frontCount;
}

void TForm::KeepAboveMainWindow()
{
    aboveMain_ = true;
    // The window manager keeps only a dialog or a tool window above the
    // window it belongs to.
    if (windowType() == Qt::Window) setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
}

bool TForm::KeptAboveMain() const { return windowType() == Qt::Tool || aboveMain_; }

bool TForm::InFront() const
{
    if (!isVisible() || isMinimized()) return false;
    const QWidget* main = Application ? Application->MainForm() : nullptr;
    const QRect own = FrameGeometry(this);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const auto* other = dynamic_cast<const TForm*>(w);
        if (!other || other == this || !other->isVisible() || other->isMinimized()) continue;
        if (other == main && KeptAboveMain()) continue;
        if (other->frontStamp_ > frontStamp_ && FrameGeometry(other).intersects(own)) return false;
    }
    return true;
}

void TForm::Hide() { hide(); }

namespace {

bool Whole(const QMargins& m) { return m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0; }

QMargins OwnMargins(const QWidget* w)
{
    const QRect outer = w->frameGeometry(), inner = w->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// What the frame adds around the client area; known once the window has
// been shown with its decorations, zero before. The window system reads
// the margins again whenever the window manager states them; the widget
// keeps those it read at its last move or resize, so a window framed or
// re-framed since (shown, maximised, back from its icon) holds stale ones.
// The window system's are the measure once it has whole ones; sides it
// reads below zero, while the manager is still sizing the frame, never
// count.
QMargins FrameOf(const QWidget* w)
{
    const QMargins now = w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
    if (!now.isNull() && Whole(now)) return now;
    const QMargins m = OwnMargins(w);
    if (Whole(m)) return m;
    return QMargins(std::max(0, m.left()), std::max(0, m.top()), std::max(0, now.right()), std::max(0, now.bottom()));
}

// How far move() places the frame from where it lies: move() and pos()
// go by the widget's own margins.
QPoint StaleOffset(const QWidget* w)
{
    const QMargins own = OwnMargins(w), frame = FrameOf(w);
    return QPoint(own.left() - frame.left(), own.top() - frame.top());
}

}  // namespace

QRect FrameGeometry(const QWidget* w) { return w->isWindow() ? w->geometry().marginsAdded(FrameOf(w)) : w->geometry(); }

QMargins TForm::FrameMargins() const
{
    QMargins own = FrameOf(this);
    const TForm* main = Application ? Application->MainForm() : nullptr;
    if (!own.isNull() || !main || main == this || !main->isVisible()) return own;
    // Not shown yet: it will get the decorations the main window has, but
    // for the grip along the bottom that a window manager gives only a
    // window the user can resize: a window of one size has a bottom edge
    // like its sides.
    QMargins guess = FrameOf(main);
    if (minimumSize() == maximumSize() && main->minimumSize() != main->maximumSize()) guess.setBottom(guess.left());
    return guess;
}

TRect TForm::BoundsRect() const
{
    // A window's position is that of its frame, shown or not.
    QMargins frame = FrameMargins();
    QPoint at = pos() + StaleOffset(this);
    return TRect(at.x(), at.y(), at.x() + width() + frame.left() + frame.right(),
                 at.y() + height() + frame.top() + frame.bottom());
}

void TForm::SetBounds(const TRect& bounds)
{
    // Qt takes a new geometry for a maximised or full-screen window as the
    // end of that state without telling the window manager, which keeps the
    // window at its size: the window would lay out less than it shows. The
    // state is left first, as the frame's Restore button does.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    QMargins frame = FrameMargins();
    resize(std::max(1, bounds.Width() - frame.left() - frame.right()),
           std::max(1, bounds.Height() - frame.top() - frame.bottom()));
    // A window's position is that of its frame. A window shown but not yet
    // framed by the window manager takes a move as the place of its client
    // area, and the frame goes around it (as PlaceOnScreen has it).
    const QPoint client = isVisible() && FrameOf(this).isNull() ? QPoint(frame.left(), frame.top()) : QPoint();
    move(QPoint(bounds.left, bounds.top) + client - StaleOffset(this));
}

void TForm::SetVisible(bool visible)
{
    if (visible)
        Show();
    else
        Hide();
}

namespace {

// The window a dialog opened now belongs to: the active window, else the
// main window; null when neither is shown.
QWidget* OwnerFor(const QWidget* dialog)
{
    QWidget* active = QApplication::activeWindow();
    if (active && active != dialog && active->isVisible()) return active;
    QWidget* main = Application ? Application->MainForm() : nullptr;
    return main && main != dialog && main->isVisible() ? main : nullptr;
}

}  // namespace

int TForm::ShowModal()
{
    if (isVisible() || modalLoop_) throw Exception("Cannot make a visible window modal");
    modalResult_ = mrNone;
    // Only a dialog is kept above the window it belongs to by the window manager.
    if (windowType() == Qt::Window) setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    modalOwner_ = OwnerFor(this);
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    modalLoop_ = &loop;
    show();
    raise();
    activateWindow();
    TakeActivation(this);
    // A FormShow that closed the window already leaves nothing to wait for.
    if (isVisible()) loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    modalOwner_ = nullptr;
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

namespace {

// Set on a window that the program keeps clear of the main window's bars
// until the window manager has framed and exposed it at this showing:
// kShown until its window is exposed, kExposed until its frame is known.
constexpr const char* kUnderBars = "quirnUnderBars";
constexpr int kShown = 1, kExposed = 2;
// Where the program placed a window that it keeps clear of the main
// window's bars.
constexpr const char* kBarsPlace = "quirnBarsPlace";
// Set while the place a window holds is its frame's: Qt puts the frame at
// a place set before the window exists, and the client area at one set
// after, until the window manager has framed the window.
constexpr const char* kFramePlace = "quirnFramePlace";

// Whether the window is where the program placed it under the main
// window's bars, up to the frame's offset that the window manager may have
// put into its position since.
bool OurBarsPlace(const QWidget* w, const QMargins& frame)
{
    const QVariant at = w->property(kBarsPlace);
    return at.isValid() && (at.toPoint() - w->pos()).manhattanLength() <= frame.left() + frame.top();
}

// The main window's menus and tool bars, its frame's top edge included.
QRect MainBarsRect(const QWidget* main)
{
    const QRect frame = FrameGeometry(main);
    return QRect(frame.left(), frame.top(), frame.width(), MainBarsBottom(main) - frame.top());
}

}  // namespace

void TForm::PlaceOnScreen()
{
    QWidget* main = Application ? Application->MainForm() : nullptr;
    if (!isWindow() || main == this) return;
    QWidget* owner = modalLoop_ ? modalOwner_ : KeptAboveMain() ? main : nullptr;
    if (owner && !owner->isVisible()) owner = nullptr;
    if (owner && owner->windowHandle() && windowHandle()) windowHandle()->setTransientParent(owner->windowHandle());

    // Whether a place was set for the window before this showing: by its
    // own code, a saved layout, an earlier showing or the user.
    const bool placed = testAttribute(Qt::WA_Moved);
    QScreen* screen = owner ? owner->screen() : this->screen();
    if (!screen) return;
    const QRect work = screen->availableGeometry();
    const QMargins frame = windowFlags() & Qt::FramelessWindowHint ? QMargins() : FrameMargins();
    const int frameWidth = frame.left() + frame.right(), frameHeight = frame.top() + frame.bottom();
    if (width() + frameWidth > work.width() || height() + frameHeight > work.height())
        resize(std::min(width(), work.width() - frameWidth), std::min(height(), work.height() - frameHeight));
    const QSize outer(width() + frameWidth, height() + frameHeight);
    // Until the window manager has framed the window once, a move places its
    // client area and the frame goes around it; afterwards it places the frame.
    // A place set before the window existed is its frame's already.
    const QPoint client = FrameOf(this).isNull() ? QPoint(frame.left(), frame.top()) : QPoint();
    const QPoint stale = StaleOffset(this);
    const QPoint was = pos() + stale - (property(kFramePlace).toBool() ? QPoint() : client);
    QPoint at = was;
    bool keptClear = false;
    // A frameless popup is placed by its own show handler.
    if (modalLoop_ && owner && !(windowFlags() & Qt::FramelessWindowHint)) {
        const QRect around = FrameGeometry(owner);
        at = around.topLeft() + QPoint((around.width() - outer.width()) / 2, (around.height() - outer.height()) / 2);
    } else if ((!placed || OurBarsPlace(this, frame)) && windowType() != Qt::Tool && main && main->isVisible() &&
               !main->isMinimized()) {
        // A window opening where nobody placed it (the work area's corner)
        // would lie over the main window's menus and tool bars: it opens
        // under them where the work area has the room. Its own frame may
        // differ from the one guessed, and the window manager may map a
        // window shown again at a place of its own: once framed and mapped,
        // it is looked at again.
        const QRect bars = MainBarsRect(main);
        if (QRect(at, outer).intersects(bars)) at.setY(bars.bottom() + 1);
        keptClear = true;
        setProperty(kUnderBars, kShown);
        if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
    }
    at.setX(std::clamp(at.x(), work.left(), std::max(work.left(), work.right() + 1 - outer.width())));
    at.setY(std::clamp(at.y(), work.top(), std::max(work.top(), work.bottom() + 1 - outer.height())));
    if (at != was) move(at + client - stale);
    // Whatever the window holds from here is its client area's place.
    setProperty(kFramePlace, QVariant());
    // Placed now: a later showing keeps where the user leaves it, and one
    // the program kept clear of the bars is kept so again.
    setAttribute(Qt::WA_Moved);
    if (keptClear) setProperty(kBarsPlace, pos());
}

namespace {

// A control that takes text or a value from the keyboard.
bool IsField(const QWidget* w)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) return !edit->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return !spin->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    return qobject_cast<const QComboBox*>(w) != nullptr;
}

// The edit inside a spin box or combo box is a part of that field.
bool InsideField(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)) return true;
    return false;
}

// A one-line field given the focus at an opening shows its text selected,
// so what the user types replaces the value rather than joining it, also
// when the program fills the field again before the user types.
void SelectWholeText(QWidget* w)
{
    QLineEdit* line = qobject_cast<QLineEdit*>(w);
    if (auto* combo = qobject_cast<QComboBox*>(w)) line = combo->lineEdit();
    if (line) {
        KeepWholeSelection(line);
        line->selectAll();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        spin->selectAll();
    }
}

// Where the focus goes at an opening that FormShow left to the window: its
// first field in tab order, else its first control that takes the focus.
QWidget* OpeningFocus(QWidget* window)
{
    auto takes = [window](const QWidget* w) {
        return w->window() == window && w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
    };
    QWidget* first = nullptr;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!takes(w) || InsideField(w, window)) continue;
        if (IsField(w)) return w;
        if (!first) first = w;
    }
    return first;
}

}  // namespace

void TForm::SetModalResult(int result)
{
    modalResult_ = result;
    if (result != mrNone && modalLoop_) {
        close();
        // Still open: the close was refused, and so is the result.
        if (isVisible()) modalResult_ = mrNone;
    }
}

void TForm::Close() { close(); }

void TForm::Create()
{
    RunGuarded([this] { FormCreate(); });
}

void TForm::Destroy()
{
    if (destroyed_) return;
    destroyed_ = true;
    handle_->Detach();
    // A focused edit commits now, while the form is whole: when the edit
    // lost the focus in its own destructor, its commit would run on a
    // half-destroyed form.
    if (QWidget* focused = focusWidget(); focused && focused->hasFocus()) focused->clearFocus();
    RunGuarded([this] { FormDestroy(); });
}

bool TForm::event(QEvent* e)
{
    if (e->type() == kWindowMessageEvent) {
        auto* m = static_cast<WindowMessageEvent*>(e);
        RunGuarded([&] { WindowMessage(m->message, m->wParam, m->lParam); });
        return true;
    }
    // The window manager brings an activated window forward.
    if (e->type() == QEvent::WindowActivate) frontStamp_ = ++frontCount;
    const QEvent::Type type = e->type();
    // The window comes into being: a place set before is its frame's.
    if (type == QEvent::WinIdChange && isWindow())
        setProperty(kFramePlace, internalWinId() && testAttribute(Qt::WA_Moved) ? QVariant(true) : QVariant());
    // Exposed and framed now: a window kept clear of the main window's bars
    // is looked at again.
    if ((type == QEvent::Move || type == QEvent::Paint) && property(kUnderBars).toInt() == kExposed &&
        !FrameOf(this).isNull())
        KeepClearOfBars();
    return QWidget::event(e);
}

bool TForm::eventFilter(QObject* watched, QEvent* e)
{
    // Its exposure after the showing, read from its window: one exposed
    // still from before a hide and show in one pass is no answer yet.
    if (watched == windowHandle() && e->type() == QEvent::Expose && windowHandle()->isExposed() &&
        property(kUnderBars).toInt() == kShown) {
        setProperty(kUnderBars, kExposed);
        if (!FrameOf(this).isNull()) KeepClearOfBars();
    }
    return QWidget::eventFilter(watched, e);
}

void TForm::KeepClearOfBars()
{
    // The window manager's answer to the showing: a frame taller or wider
    // than guessed, or the window mapped at a place of the manager's own.
    // The frame moves under the main window's bars and inside the work area.
    setProperty(kUnderBars, QVariant());
    QWidget* main = Application ? Application->MainForm() : nullptr;
    if (!main || !main->isVisible() || !screen()) return;
    const QRect own = FrameGeometry(this), bars = MainBarsRect(main), work = screen()->availableGeometry();
    const int below = own.intersects(bars) ? bars.bottom() + 1 - own.top() : 0;
    const int across =
        std::clamp(own.left(), work.left(), std::max(work.left(), work.right() + 1 - own.width())) - own.left();
    if ((below > 0 || across != 0) && own.bottom() + below <= work.bottom()) {
        move(pos() + QPoint(across, below));
        setProperty(kBarsPlace, pos());
    }
}

namespace {

// The window's own buttons (not those of a window inside it) that pass.
template <class Button, class Pass>
std::vector<Button*> OwnButtons(QWidget* window, Pass pass)
{
    std::vector<Button*> own;
    for (auto* b : window->findChildren<Button*>())
        if (b->window() == window && pass(b)) own.push_back(b);
    return own;
}

std::vector<QAbstractButton*> Named(QWidget* window, const char* name)
{
    return OwnButtons<QAbstractButton>(window,
                                       [name](QAbstractButton* b) { return b->objectName() == QLatin1String(name); });
}

// The first of the buttons that a key may click: shown and enabled.
template <class Button>
Button* Clickable(const std::vector<Button*>& buttons)
{
    for (auto* b : buttons)
        if (b->isVisible() && b->isEnabled()) return b;
    return nullptr;
}

// The window's own push or tool button that has the focus and may be
// clicked; null for any other focus.
QAbstractButton* FocusedPushButton(QWidget* window)
{
    QWidget* focus = window->focusWidget();
    if (!focus || focus->window() != window || !focus->hasFocus()) return nullptr;
    if (!qobject_cast<QPushButton*>(focus) && !qobject_cast<QToolButton*>(focus)) return nullptr;
    auto* b = static_cast<QAbstractButton*>(focus);
    return b->isVisible() && b->isEnabled() ? b : nullptr;
}

// The buttons Escape clicks: the window's own cancel-kind buttons, in the
// order it tries them.
std::vector<QAbstractButton*> CancelButtons(QWidget* window)
{
    std::vector<QAbstractButton*> cancel;
    for (const char* name : {"CancelBtn", "CloseBtn", "ExitBtn"}) {
        const std::vector<QAbstractButton*> named = Named(window, name);
        cancel.insert(cancel.end(), named.begin(), named.end());
    }
    return cancel;
}

// The window whose command the widget gives: a popup's (a menu's, a
// list's) is the window it opened from.
QWidget* CommandWindow(QWidget* w)
{
    QWidget* window = w ? w->window() : nullptr;
    while (window && window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

// Every command of a window, whatever control gives it, passes here first:
// the field being typed in commits as leaving it would, and while a field
// of the window holds refused text no press, key, wheel turn or shortcut
// reaches any control but that field; the field takes the focus back with
// its text selected and the refusal told. Escape, the cancel-kind buttons
// and the close box pass, and discard. Installed on the application once:
// it sees every receiver a key travels to, and a press after the focus
// went to what was pressed.
class CommandHold : public QObject {
public:
    explicit CommandHold(QObject* parent) : QObject(parent) { setObjectName("CommandHold"); }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::KeyPress &&
            type != QEvent::Shortcut && type != QEvent::Wheel && type != QEvent::ContextMenu)
            return false;
        // A shortcut of an action acts where the keys go.
        QWidget* target = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
        if (!target && type != QEvent::Shortcut) return false;
        QWidget* focus = QApplication::focusWidget();
        QWidget* window = CommandWindow(target ? target : focus);
        // Escape discards, as a key or a window's shortcut.
        const bool escape = (type == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) ||
                            (type == QEvent::Shortcut &&
                             static_cast<QShortcutEvent*>(e)->key() == QKeySequence(Qt::Key_Escape));
        if (!window || escape) return false;
        // A key the field did not take, travelling on to the field's
        // parents, is no command that leaves it.
        const bool travels = type == QEvent::KeyPress && target && focus && target->isAncestorOf(focus);
        if (type != QEvent::Wheel && !travels) CommitTyping(window, target);
        QWidget* refused = RefusedField(window);
        if (!refused || (target && (target == refused || refused->isAncestorOf(target)))) return false;
        // A key is given to the control it is pressed in, whichever widget
        // it travels on to.
        QWidget* given = type == QEvent::KeyPress ? focus : target;
        for (QAbstractButton* cancel : CancelButtons(window))
            if (given && (given == cancel || cancel->isAncestorOf(given))) return false;
        HoldRefusedText(window);
        // Taken: it travels on to no parent.
        e->accept();
        return true;
    }
};

void InstallWindowRules()
{
    if (!qApp->findChild<QObject*>("CommandHold", Qt::FindDirectChildrenOnly))
        qApp->installEventFilter(new CommandHold(qApp));
    // The style first: a new one drops the selections' colours.
    ShowCaretOnlyWhereKeysGo();
    ShowSelectionsOnlyWhereKeysGo();
}

}  // namespace

void TForm::keyPressEvent(QKeyEvent* e)
{
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && e->key() == Qt::Key_Escape) {
        const std::vector<QAbstractButton*> cancel = CancelButtons(this);
        if (QAbstractButton* b = Clickable(cancel)) {
            b->click();
            return;
        }
        // A cancel button that is there but disabled (work running) keeps the
        // window open; a frameless modal window (the splash) has no close box.
        if (cancel.empty() && modalLoop_ && !(windowFlags() & Qt::FramelessWindowHint)) {
            SetModalResult(mrCancel);
            return;
        }
        // A window that nothing closes: its refused text goes.
        if (DiscardRefusedText(this)) return;
    }
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // A button with the focus is the one Enter means, as Space clicks it;
        // Qt passes Enter on from a push button outside a QDialog.
        QAbstractButton* b = FocusedPushButton(this);
        if (!b) b = Clickable(OwnButtons<QPushButton>(this, [](QPushButton* p) { return p->isDefault(); }));
        if (b) {
            b->click();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void TForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (e->spontaneous()) return;
    // At every opening of a window but the main window and the tool windows
    // (which keep the focus where the user left it) the focus goes where
    // FormShow puts it, else to the first field. Qt would give a window shown
    // again the control that had the focus last (the button that closed it,
    // say): that claim goes first.
    const bool focuses =
        isWindow() && windowType() != Qt::Tool && !(Application && Application->MainForm() == this);
    QWidget* stale = focuses ? focusWidget() : nullptr;
    if (stale && !stale->hasFocus()) {
        stale->clearFocus();
        stale = nullptr;
    }
    RunGuarded([this] { FormShow(); });
    if (!isVisible()) return;
    // After FormShow, which may size or place the window.
    PlaceOnScreen();
    if (!focuses) return;
    QWidget* to = focusWidget();
    // A control that kept the application's focus while the window was
    // hidden (no window manager took it) loses it only now, after FormShow
    // has set it from the new data: its edit commits what it shows.
    if (stale && to == stale) {
        stale->clearFocus();
        to = nullptr;
    }
    // The window is not active yet: this names the control that takes the
    // focus when the activation arrives, whenever the window manager sends it.
    if (!to && (to = OpeningFocus(this))) to->setFocus(Qt::ActiveWindowFocusReason);
    if (to) SelectWholeText(to);
}

void TForm::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !isMinimized() || !Application || Application->MainForm() != this)
        return;
    // The window whose frame button was pressed is the active one, and the
    // pointer is on its title bar. Only a window that asks for a minimise
    // button (the camera window) goes alone, and only from that button: a
    // task bar, whose buttons lie outside the work area, or the window
    // manager's key took the program away (the manager minimises a window's
    // owner with it, so the two cannot be told apart otherwise), and it
    // comes back whole, each window in its state.
    auto* active = dynamic_cast<TForm*>(QApplication::activeWindow());
    if (!active || active == this || !active->KeptAboveMain() ||
        !(active->windowFlags() & Qt::WindowMinimizeButtonHint))
        return;
    const QRect frame = FrameGeometry(active);
    const QRect title(frame.left(), frame.top(), frame.width(), active->geometry().top() - frame.top());
    if (!title.contains(QCursor::pos(active->screen()))) return;
    active->hide();
    BringBack();
}

void TForm::BringBack()
{
    // Under X a client takes its window out of the minimised state by mapping
    // it, which leaves the window manager's other states alone. Qt's road
    // takes a maximised state off and puts it back: the window manager
    // restores the normal size in between, and Qt misses the resize that
    // follows, so the widget would lay out its normal size inside the
    // maximised window. Only where the windows are the X server's: the
    // off-screen platform may hold an X connection of its own, without them.
    if (QGuiApplication::platformName() == "xcb" && isVisible() && windowHandle())
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->connection()) {
            xcb_map_window(x11->connection(), xcb_window_t(windowHandle()->winId()));
            xcb_flush(x11->connection());
            return;
        }
    setWindowState(windowState() & ~Qt::WindowMinimized);
}

void TForm::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (e->spontaneous()) return;
    DiscardRefusedText(this);
    if (modalLoop_) modalLoop_->exit();
}

void TForm::closeEvent(QCloseEvent* e)
{
    bool canClose = true;
    if (!RunGuarded([&] { FormCloseQuery(canClose); })) canClose = false;
    if (!canClose) {
        e->ignore();
        return;
    }
    TCloseAction action = TCloseAction::caHide;
    RunGuarded([&] { FormClose(action); });
    if (action == TCloseAction::caNone) {
        e->ignore();
        return;
    }
    if (action == TCloseAction::caMinimize) {
        e->ignore();
        showMinimized();
        return;
    }
    if (modalLoop_ && modalResult_ == mrNone) modalResult_ = mrCancel;
    e->accept();
    if (Application && Application->MainForm() == this) Application->MainFormClosed();
}

TTimer::TTimer() : timer_(Services().Ticks().CreateTimer())
{
    timer_->OnTimer = [this] {
        if (OnTimer) RunGuarded(OnTimer);
    };
}
