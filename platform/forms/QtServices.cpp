#include "platform/forms/QtServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/forms/Application.h"
#include "platform/forms/DesktopPolicy.h"
#include "platform/forms/FileFilter.h"
#include "platform/forms/Form.h"
#include "platform/forms/Guard.h"
#include "platform/forms/MessageText.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Room in a message box beside its text (the icon and margins) and above and
// below it (the title bar, the buttons and margins), in pixels, with some to spare.
constexpr int MessageBoxIconRoom = 100;
constexpr int MessageBoxFrameRoom = 180;
std::string S(const QString& s) { return s.toStdString(); }

// The window that had the keyboard last and the window it belonged to: just
// after a modal window closed no window is active, and they tell where the
// user was. Followed from the first message service on.
struct FocusTrail {
    QPointer<QWindow> window, opener;
};

FocusTrail& Trail()
{
    static FocusTrail trail;
    return trail;
}

void FollowFocus()
{
    static QPointer<QGuiApplication> followed;
    if (!qGuiApp || followed == qGuiApp) return;
    followed = qGuiApp;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow* window) {
        if (!window) return;
        Trail().window = window;
        Trail().opener = window->transientParent();
    });
}

QWidget* ShownWidgetOf(const QWindow* window)
{
    if (!window) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window && w->isVisible()) return w;
    return nullptr;
}

// Boxes and file dialogs belong to the window the user works in, so that
// they open above it and centred on it: the active window; when none is
// (a modal window has just closed, or is still named active though hidden)
// the topmost modal window, else the last
// window that had the keyboard or, gone, the window that opened it; else the
// main window. Never parentless, where the window manager may put them under
// a tool window.
QWidget* DialogParent()
{
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* last = ShownWidgetOf(Trail().window)) return last;
    if (QWidget* opener = ShownWidgetOf(Trail().opener)) return opener;
    QWidget* main = Application ? Application->MainForm() : nullptr;
    return main && main->isVisible() ? main : nullptr;
}

MessageButtonTexts& ButtonTexts()
{
    static MessageButtonTexts texts;
    return texts;
}

// A box never opens with one of its buttons under the pointer: a click meant
// for what stood there before (a second click on an answer just given, or
// one made while the program worked) would answer it unasked. The box moves
// down, or up where the work area has no room below, until its buttons lie
// clear of the pointer.
class AnswerBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* e) override
    {
        // Placed by the dialog first; the window is not on the screen yet.
        QMessageBox::showEvent(e);
        if (!e->spontaneous()) KeepButtonsFromPointer();
    }

private:
    void KeepButtonsFromPointer()
    {
        constexpr int kMargin = 8;
        QRect buttons;
        for (QAbstractButton* b : this->buttons()) buttons |= QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
        const QPoint pointer = QCursor::pos();
        if (buttons.isEmpty() || !buttons.adjusted(-kMargin, -kMargin, kMargin, kMargin).contains(pointer)) return;
        const int down = pointer.y() + kMargin + 1 - buttons.top();
        const int up = pointer.y() - kMargin - 1 - buttons.bottom();
        const QRect area = screen() ? screen()->availableGeometry() : QRect();
        const bool roomBelow = area.isEmpty() || FrameGeometry(this).translated(0, down).bottom() <= area.bottom();
        move(pos() + QPoint(0, roomBelow ? down : up));
    }
};

}  // namespace

void SetMessageButtonTexts(const MessageButtonTexts& texts) { ButtonTexts() = texts; }

QtMessageService::QtMessageService() { FollowFocus(); }

int QtMessageService::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    BoxText fixed(text);
    return GrowingMessageBox(fixed, caption, flags);
}

int QtMessageService::GrowingMessageBox(BoxText& text, const std::string& caption, unsigned flags)
{
    QWidget* parent = DialogParent();
    AnswerBox box(parent);
    box.setWindowTitle(Q(caption));
    // A name may hold '<' and '&': the text is never read as markup. It is
    // cut to the work area of the screen the box opens on, so its buttons
    // are always there to be pressed.
    box.setTextFormat(Qt::PlainText);
    QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    auto show = [&box, screen](const std::string& shown) {
        if (!screen) {
            box.setText(Q(shown));
            return;
        }
        const QRect area = screen->availableGeometry();
        // Qt wraps a box's text within half the screen, at most 500 pixels,
        // beside the icon.
        const int lineWidth = std::min(area.width() / 2, 500) - MessageBoxIconRoom;
        const int maxLines = (area.height() - MessageBoxFrameRoom) / box.fontMetrics().lineSpacing();
        box.setText(FitMessageText(Q(shown), box.fontMetrics(), lineWidth, maxLines));
        // A box that grows while it is open (names joining it) moves up as
        // far as it has to: its last lines and its buttons stay on the
        // screen. The text is cut to the work area's height, so it fits.
        if (!box.isVisible()) return;
        box.adjustSize();
        const QRect frame = FrameGeometry(&box);
        const int over = frame.bottom() - area.bottom();
        if (over > 0) box.move(box.pos() - QPoint(0, std::min(over, frame.top() - area.top())));
    };
    show(text.Text());
    switch (flags & 0xF0) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton escape;
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    case MB_YESNOCANCEL:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    case MB_YESNO:
        buttons = QMessageBox::Yes | QMessageBox::No;
        escape = QMessageBox::No;
        break;
    default:
        buttons = QMessageBox::Ok;
        escape = QMessageBox::Ok;
        break;
    }
    box.setStandardButtons(buttons);
    box.setEscapeButton(escape);
    const MessageButtonTexts& texts = ButtonTexts();
    for (auto [button, text] : {std::pair{QMessageBox::Ok, &texts.Ok}, std::pair{QMessageBox::Cancel, &texts.Cancel},
                                std::pair{QMessageBox::Yes, &texts.Yes}, std::pair{QMessageBox::No, &texts.No}})
        if (QAbstractButton* b = box.button(button); b && !text->empty()) b->setText(Q(*text));
    text.WhileShown(show);
    const int result = box.exec();
    text.WhileShown(nullptr);
    switch (result) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return (flags & 0x0F) == MB_OK ? IDOK : IDCANCEL;
    }
}

static void Prepare(QFileDialog& dialog, const FileDialogOptions& options)
{
    dialog.setWindowTitle(Q(options.Title));
    QStringList filters;
    for (const auto& f : ConvertFileFilter(options.Filter)) filters << Q(f);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        int index = options.FilterIndex - 1;
        if (index >= 0 && index < filters.size()) dialog.selectNameFilter(filters[index]);
    }
    const std::string start = DialogStartFolder(options, Services().DocumentFolder());
    if (!start.empty()) dialog.setDirectory(Q(start));
    if (!options.FileName.empty()) dialog.selectFile(Q(options.FileName));
    if (!options.DefaultExt.empty()) dialog.setDefaultSuffix(Q(options.DefaultExt));
}

static FileDialogResult Finish(QFileDialog& dialog)
{
    FileDialogResult result;
    if (dialog.exec() != QDialog::Accepted) return result;
    for (const auto& f : dialog.selectedFiles()) result.Files.push_back(S(f));
    result.FilterIndex = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
    if (result.FilterIndex < 1) result.FilterIndex = 1;
    return result;
}

FileDialogResult QtDialogService::OpenFiles(const FileDialogOptions& options)
{
    QFileDialog dialog(DialogParent());
    Prepare(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(options.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    return Finish(dialog);
}

FileDialogResult QtDialogService::SaveFile(const FileDialogOptions& options)
{
    QFileDialog dialog(DialogParent());
    Prepare(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!options.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return Finish(dialog);
}

std::string QtDialogService::SelectFolder(const std::string& title, const std::string& initialDir)
{
    return S(QFileDialog::getExistingDirectory(DialogParent(), Q(title), Q(initialDir)));
}

std::optional<TColor> QtDialogService::PickColour(TColor initial)
{
    QColor chosen =
        QColorDialog::getColor(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)), DialogParent());
    if (!chosen.isValid()) return std::nullopt;
    return RgbColor(chosen.red(), chosen.green(), chosen.blue());
}

void QtClipboardService::SetRecordBlock(const std::vector<byte>& block)
{
    auto* data = new QMimeData;
    data->setData(kRecordMimeType, QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    QGuiApplication::clipboard()->setMimeData(data);
}

void QtClipboardService::SetRecordBlockAndImage(const std::vector<byte>& block, const QImage& image)
{
    auto* data = new QMimeData;
    data->setData(kRecordMimeType, QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
}

bool QtClipboardService::HasRecordBlock()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(kRecordMimeType);
}

std::optional<std::vector<byte>> QtClipboardService::RecordBlock()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(kRecordMimeType)) return std::nullopt;
    QByteArray bytes = data->data(kRecordMimeType);
    return std::vector<byte>(bytes.begin(), bytes.end());
}

void QtClipboardService::SetText(const std::string& text) { QGuiApplication::clipboard()->setText(Q(text)); }

std::optional<std::string> QtClipboardService::Text()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return std::nullopt;
    return S(data->text());
}

void QtClipboardService::SetImage(const QImage& image) { QGuiApplication::clipboard()->setImage(image); }

std::optional<QImage> QtClipboardService::Image()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage()) return std::nullopt;
    QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return std::nullopt;
    return image;
}

struct QtDesktopService::Mailbox {
    std::mutex Mutex;
    QObject* Receiver = nullptr;
};

QtDesktopService::QtDesktopService() : mailbox_(std::make_shared<Mailbox>()) { mailbox_->Receiver = new QObject; }

QtDesktopService::~QtDesktopService()
{
    QObject* receiver = nullptr;
    {
        std::lock_guard lock(mailbox_->Mutex);
        std::swap(receiver, mailbox_->Receiver);
    }
    delete receiver;
}

bool QtDesktopService::OpenDocument(const std::string& fileName) { return OpenDocumentWatched(fileName, {}); }

bool QtDesktopService::OpenDocumentWatched(const std::string& fileName, std::function<void()> failed)
{
    QFileInfo info(Q(fileName));
    if (!info.exists() || info.isDir() || IsRunnableFile(fileName)) return false;
    return OpenWatched(info.absoluteFilePath(), QUrl::fromLocalFile(info.absoluteFilePath()), std::move(failed));
}

bool QtDesktopService::OpenFolder(const std::string& folder) { return OpenFolderWatched(folder, {}); }

bool QtDesktopService::OpenFolderWatched(const std::string& folder, std::function<void()> failed)
{
    QFileInfo info(Q(folder));
    if (!info.isDir()) return false;
    return OpenWatched(info.absoluteFilePath(), QUrl::fromLocalFile(info.absoluteFilePath()), std::move(failed));
}

bool QtDesktopService::OpenUrl(const std::string& url) { return OpenUrlWatched(url, {}); }

bool QtDesktopService::OpenUrlWatched(const std::string& url, std::function<void()> failed)
{
    // Only an http, https or mailto address: it never starts with a dash.
    if (!IsOpenableUrl(url)) return false;
    return OpenWatched(Q(url), QUrl(Q(url)), std::move(failed));
}

// xdg-open may find no program for the target only after it started; its
// exit code says so, and the window goes on meanwhile.
bool QtDesktopService::OpenWatched(const QString& target, const QUrl& url, std::function<void()> failed)
{
    const std::string opener = finder_.Find({"xdg-open"});
    if (opener.empty()) return QDesktopServices::openUrl(url);
    return StartProcess({opener, S(target)}, [mailbox = mailbox_, failed = std::move(failed)](int exitCode) {
        if (exitCode == 0 || !failed) return;
        std::lock_guard lock(mailbox->Mutex);
        if (mailbox->Receiver)
            QMetaObject::invokeMethod(mailbox->Receiver, [failed] { RunGuarded(failed); }, Qt::QueuedConnection);
    });
}

void QtSystemService::Beep() { QApplication::beep(); }

TPoint QtSystemService::ScreenSize()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    QSize size = screen->size();
    return {size.width(), size.height()};
}

std::vector<TRect> QtSystemService::WorkAreas()
{
    std::vector<TRect> areas;
    for (QScreen* screen : QGuiApplication::screens()) {
        QRect r = screen->availableGeometry();
        areas.emplace_back(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    }
    return areas;
}

namespace {

class QtTickTimer : public TickTimer {
public:
    QtTickTimer()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (OnTimer) OnTimer();
        });
    }
    void SetInterval(int ms) override { timer_.setInterval(ms); }
    void SetEnabled(bool enabled) override
    {
        if (enabled)
            timer_.start();
        else
            timer_.stop();
    }
    bool Enabled() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

}  // namespace

std::unique_ptr<TickTimer> QtTickSource::CreateTimer() { return std::make_unique<QtTickTimer>(); }

QtServices::QtServices() : previous_(Services().Save()), previousUi_(&CurrentUserInterface())
{
    auto& r = Services();
    r.SetMessages(&Messages);
    r.SetDialogs(&Dialogs);
    r.SetClipboard(&Clipboard);
    r.SetDesktop(&Desktop);
    r.SetSystem(&System);
    r.SetTicks(&Ticks);
    r.SetWaveOut(&Sound);
    previousPrinter_ = SetPrinter(&Printing);
    SetUserInterface(&ServicesUserInterface());
}

QtServices::~QtServices()
{
    Services().Restore(previous_);
    SetPrinter(previousPrinter_);
    SetUserInterface(previousUi_);
}
