#pragma once
// The base of every window: the framework's form life cycle over a QWidget.
// FormCreate runs once after construction (through TApplication::CreateForm),
// FormShow at every showing, FormCloseQuery and FormClose at every close,
// FormDestroy before the window goes. Every handler runs guarded.
//
// Stacking: a tool window (Qt::Tool), and a window that asks for it, is kept
// above the main window only, a modal window above the window it was opened
// from; nothing of the program stays above all windows, so no tool window
// ever covers a dialog. Every window but the main window shows inside the
// screen's work area.
//
// Keyboard focus: at every opening of a window other than the main window
// and the tool windows, the focus goes where FormShow puts it, else to the
// first field in tab order (an edit, spin box, combo box or editable text)
// with its text selected, else to the first control that takes the focus;
// never to the control used last at the previous opening.
#include <QWidget>

#include <memory>
#include <mutex>
#include <string>

#include "platform/base/WindowMessage.h"
#include "platform/forms/Services.h"

class QEventLoop;

enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

enum class TCloseAction {
    caNone,
    caHide,
    caFree,
    caMinimize
};

class TForm;

// The form's handle for other threads: posting through it is non-blocking
// and thread-safe; the message is handled by the form on the main thread.
// Posts after the form is gone are refused (return 0).
class TFormHandle : public TWindowTarget {
public:
    explicit TFormHandle(TForm* form);
    void Detach();

private:
    static int PostTo(void* target, std::uint32_t message, WPARAM wParam, LPARAM lParam);
    std::mutex mutex_;
    TForm* form_;
};

class TForm : public QWidget {
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // Shows the window above the others, restored when it was minimised.
    void Show();
    void Hide();
    // Out of the minimised state, into the one the window had before it
    // (maximised stays maximised).
    void BringBack();
    bool Visible() const { return isVisible(); }
    // Shown, not minimised, and not covered by a window of the program that
    // came forward after it (other than the main window when it is kept
    // above that): what a command that shows the window may hide again.
    bool InFront() const;
    void SetVisible(bool visible);

    // The outer rectangle, window frame included: what the window layout
    // keeps. SetBounds places the frame there. For a window not shown yet
    // the frame of the main window stands in for its own, both ways.
    TRect BoundsRect() const;
    void SetBounds(const TRect& bounds);

    // Shows the window application-modal and returns its modal result when it
    // closes. Other event sources (the global timer among them) keep running.
    // It opens as a dialog of the window it was opened from (the active
    // window, else the main window): kept above that window and, unless it is
    // a frameless popup that places itself, centred on it.
    int ShowModal();
    bool Modal() const { return modalLoop_ != nullptr; }
    int ModalResult() const { return modalResult_; }
    // A non-zero result closes a modal window (which may refuse and so keep
    // the result at mrNone).
    void SetModalResult(int result);

    // Asks the window to close: FormCloseQuery, then FormClose.
    void Close();

    // The handle through which other threads post messages to this window.
    HWND Handle() { return handle_.get(); }

    // Runs FormCreate guarded; called once by the creator.
    void Create();
    // Runs FormDestroy guarded; called once before deletion.
    void Destroy();

protected:
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormCloseQuery(bool& /*canClose*/) {}
    virtual void FormClose(TCloseAction& /*action*/) {}
    virtual void FormDestroy() {}
    // A window of its own that the window manager keeps above the main
    // window, as it does a tool window; called before the window is shown.
    void KeepAboveMainWindow();
    // A message posted through the handle (WM_USER + n and its two
    // parameters); return true when handled.
    virtual bool WindowMessage(unsigned /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return false; }

    // What the window manager's frame adds around the window; for a window
    // not framed yet, what it adds around the main window.
    QMargins FrameMargins() const;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Escape and Enter that no control took: Escape clicks the window's
    // cancel-kind button (CancelBtn, else CloseBtn, else ExitBtn, the
    // frameless About box's), closes a modal window without one as its
    // close box does, and in a window that neither closes puts the program's
    // values back over refused text; Enter clicks the push or tool button
    // that has the focus, else the default button. While a field of the
    // window holds text it refused, no command of the window acts, whatever
    // control gives it (a press, a key, a shortcut), but Escape, the
    // cancel-kind buttons and the close box: that field takes the focus
    // and tells the refusal (HoldRefusedText).
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // A window manager that minimises a window's owner with it (openbox)
    // takes the whole program away when a window kept above the main window
    // is minimised from its frame: that window hides instead, and the main
    // window stays. Only a window with a minimise button of its own does
    // so, from that button; the program minimised by a task bar or while a
    // tool window is active stays so.
    void changeEvent(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    friend class TFormHandle;
    // At every showing: the window above its owner, and within the work area
    // of the owner's screen (smaller when it does not fit, moved in).
    void PlaceOnScreen();
    // Once the window manager has framed and mapped a window that
    // PlaceOnScreen keeps clear of the main window's bars.
    void KeepClearOfBars();
    // Whether the window manager keeps it above the main window.
    bool KeptAboveMain() const;
    QWidget* modalOwner_ = nullptr;
    bool aboveMain_ = false;
    // When the window last came forward, in the order of all windows.
    unsigned long long frontStamp_ = 0;
    std::unique_ptr<TFormHandle> handle_;
    QEventLoop* modalLoop_ = nullptr;
    int modalResult_ = mrNone;
    bool destroyed_ = false;
};

// The window's frame on the screen: the client area and the margins the
// window manager put around it (none known before it framed the window),
// with no side below zero.
QRect FrameGeometry(const QWidget* w);

// The framework's timer over the installed tick source; its handler runs guarded.
class TTimer {
public:
    TTimer();
    void SetInterval(int ms) { timer_->SetInterval(ms); }
    void SetEnabled(bool enabled) { timer_->SetEnabled(enabled); }
    bool Enabled() const { return timer_->Enabled(); }
    std::function<void()> OnTimer;

private:
    std::unique_ptr<TickTimer> timer_;
};
