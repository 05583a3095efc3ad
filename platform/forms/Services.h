#pragma once
// Everything the windows ask of the desktop, each behind an interface
// reached through one registry. The program installs the Qt implementations
// (QtServices.h); tests install scripted ones (ScriptedServices.h) that
// answer without a person and record what was asked.
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Types.h"
#include "platform/base/UserInterface.h"

// The text of a box that may change while the box is open (names that join
// a box of failures): the box shows each text set until it closes.
class BoxText {
public:
    explicit BoxText(std::string text = {}) : text_(std::move(text)) {}
    const std::string& Text() const { return text_; }
    void Set(std::string text)
    {
        text_ = std::move(text);
        if (shown_) shown_(text_);
    }
    // For the service that shows the box: called with each text set while
    // it is open; an empty function when it closes.
    void WhileShown(std::function<void(const std::string&)> shown) { shown_ = std::move(shown); }

private:
    std::string text_;
    std::function<void(const std::string&)> shown_;
};

// Message boxes. Flags and answers are those of platform/base/UserInterface.h.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // A box whose text follows text while it is open.
    virtual int GrowingMessageBox(BoxText& text, const std::string& caption, unsigned flags) = 0;
};

// Options of a file dialog. Filter is in the program's own form,
// "Description|pattern;pattern|Description|pattern"; FilterIndex counts from 1.
struct FileDialogOptions {
    std::string Title;
    std::string Filter;
    int FilterIndex = 1;
    std::string InitialDir;
    std::string FileName;
    std::string DefaultExt;  // without the dot; appended when a typed name has none
    bool MultiSelect = false;
    bool OverwritePrompt = true;
};

// The chosen names (empty when cancelled) and the filter in use (from 1).
struct FileDialogResult {
    std::vector<std::string> Files;
    int FilterIndex = 1;
    bool Accepted() const { return !Files.empty(); }
};

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual FileDialogResult OpenFiles(const FileDialogOptions& options) = 0;
    virtual FileDialogResult SaveFile(const FileDialogOptions& options) = 0;
    // The chosen folder, or empty when cancelled.
    virtual std::string SelectFolder(const std::string& title, const std::string& initialDir) = 0;
    // The chosen colour, or nothing when cancelled.
    virtual std::optional<TColor> PickColour(TColor initial) = 0;
};

// Private clipboard format of project items (the 0x0200 item block).
inline constexpr const char* kRecordMimeType = "application/x-quirn-record";

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void SetRecordBlock(const std::vector<byte>& block) = 0;
    // One entry holding both the block and a picture of the item; every
    // other setter replaces the whole entry.
    virtual void SetRecordBlockAndImage(const std::vector<byte>& block, const QImage& image) = 0;
    virtual bool HasRecordBlock() = 0;
    // The block's bytes as they are on the clipboard: outside data, the
    // caller checks every length inside it.
    virtual std::optional<std::vector<byte>> RecordBlock() = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::optional<std::string> Text() = 0;
    virtual void SetImage(const QImage& image) = 0;
    virtual std::optional<QImage> Image() = 0;
};

// Opening things through the desktop's handlers. Documents open with the
// handler of their type only: a file that would be run as a program is refused.
class DesktopService {
public:
    virtual ~DesktopService() = default;
    virtual bool OpenDocument(const std::string& fileName) = 0;
    // The ...Watched forms are for an opener that may start and fail later:
    // failed is then called on the main thread, while the caller went on. A
    // service that cannot tell a late failure never calls it.
    virtual bool OpenDocumentWatched(const std::string& fileName, std::function<void()> /*failed*/)
    {
        return OpenDocument(fileName);
    }
    virtual bool OpenFolder(const std::string& folder) = 0;
    virtual bool OpenFolderWatched(const std::string& folder, std::function<void()> /*failed*/)
    {
        return OpenFolder(folder);
    }
    // http, https and mailto addresses only.
    virtual bool OpenUrl(const std::string& url) = 0;
    virtual bool OpenUrlWatched(const std::string& url, std::function<void()> /*failed*/) { return OpenUrl(url); }
};

class SystemService {
public:
    virtual ~SystemService() = default;
    virtual void Beep() = 0;
    // Size of the primary screen in pixels.
    virtual TPoint ScreenSize() = 0;
    // The usable rectangle of every screen (without the desktop's panels),
    // in desktop coordinates.
    virtual std::vector<TRect> WorkAreas() = 0;
};

// A periodic timer on the main thread.
class TickTimer {
public:
    virtual ~TickTimer() = default;
    virtual void SetInterval(int ms) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    // Called on the main thread at every tick while enabled.
    std::function<void()> OnTimer;
};

class TickSource {
public:
    virtual ~TickSource() = default;
    virtual std::unique_ptr<TickTimer> CreateTimer() = 0;
};

// One opened sound output: 16-bit mono samples at the rate it was opened
// for. Closing is destroying it. No call waits on the device.
class WaveOutput {
public:
    virtual ~WaveOutput() = default;
    // Starts playing size bytes from data, which the caller keeps unchanged
    // and alive until Stop or the output goes. One buffer per output.
    virtual bool Start(const void* data, int size) = 0;
    virtual bool Suspend() = 0;
    virtual bool Resume() = 0;
    // Bytes played since Start; nothing when the device cannot tell.
    virtual std::optional<std::int64_t> Position() = 0;
    // True once the whole buffer has played.
    virtual bool Drained() = 0;
    // Stops playing and lets go of the buffer.
    virtual bool Stop() = 0;
};

class WaveOutService {
public:
    virtual ~WaveOutService() = default;
    // An output for 16-bit mono samples at rate per second, or null with the
    // reason in why (no output device, no sound server, a rate the device
    // refuses). Answers at once.
    virtual std::unique_ptr<WaveOutput> Open(int rate, std::string& why) = 0;
};

// Progress of long operations as the program shows it (the main window's
// status bar); percent -1 ends it.
using ProgressHandler = std::function<void(int percent)>;

class ServiceRegistry {
public:
    MessageService& Messages();
    DialogService& Dialogs();
    ClipboardService& Clipboard();
    DesktopService& Desktop();
    SystemService& System();
    TickSource& Ticks();
    WaveOutService& WaveOut();

    // Each setter installs an implementation that the caller keeps alive;
    // null uninstalls. The clock goes to platform/base's clock source.
    void SetMessages(MessageService* s) { messages_ = s; }
    void SetDialogs(DialogService* s) { dialogs_ = s; }
    void SetClipboard(ClipboardService* s) { clipboard_ = s; }
    void SetDesktop(DesktopService* s) { desktop_ = s; }
    void SetSystem(SystemService* s) { system_ = s; }
    void SetTicks(TickSource* s) { ticks_ = s; }
    void SetWaveOut(WaveOutService* s) { waveOut_ = s; }
    void SetClock(ClockSource* clock) { SetClockSource(clock); }
    void SetProgressHandler(ProgressHandler handler) { progress_ = std::move(handler); }
    // The folder of the document the user works on (the active project's),
    // where a file dialog given no folder of its own starts; empty: the
    // working folder.
    void SetDocumentFolder(std::string folder) { documentFolder_ = std::move(folder); }
    const std::string& DocumentFolder() const { return documentFolder_; }
    const ProgressHandler& Progress() const { return progress_; }

    struct Snapshot {
        MessageService* messages;
        DialogService* dialogs;
        ClipboardService* clipboard;
        DesktopService* desktop;
        SystemService* system;
        TickSource* ticks;
        WaveOutService* waveOut;
        ProgressHandler progress;
        std::string documentFolder;
    };
    Snapshot Save() const;
    void Restore(const Snapshot& s);

private:
    MessageService* messages_ = nullptr;
    DialogService* dialogs_ = nullptr;
    ClipboardService* clipboard_ = nullptr;
    DesktopService* desktop_ = nullptr;
    SystemService* system_ = nullptr;
    TickSource* ticks_ = nullptr;
    WaveOutService* waveOut_ = nullptr;
    ProgressHandler progress_;
    std::string documentFolder_;
};

// Where a file dialog starts: its own folder, else none when its file name
// carries a folder (the dialog opens there), else the document folder.
std::string DialogStartFolder(const FileDialogOptions& options, const std::string& documentFolder);

ServiceRegistry& Services();

// The Qt-free entry of platform/base (message boxes, message pump, progress)
// routed to the installed services; installed by TApplication and by the
// scripted services.
UserInterface& ServicesUserInterface();
