#pragma once
// The production services over Qt: the only place where the program's
// windows meet QMessageBox, QFileDialog, QColorDialog, QClipboard,
// QDesktopServices, QTimer and QAudioSink.
#include <QString>
#include <QUrl>

#include "platform/forms/Printer.h"
#include "platform/forms/QtWaveOut.h"
#include "platform/forms/Services.h"
#include "platform/sys/Process.h"

// The texts of the message boxes' buttons in the program's language, set at
// every language change; an empty one leaves Qt's own.
struct MessageButtonTexts {
    std::string Ok, Cancel, Yes, No;
};
void SetMessageButtonTexts(const MessageButtonTexts& texts);

class QtMessageService : public MessageService {
public:
    QtMessageService();
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    int GrowingMessageBox(BoxText& text, const std::string& caption, unsigned flags) override;
};

class QtDialogService : public DialogService {
public:
    FileDialogResult OpenFiles(const FileDialogOptions& options) override;
    FileDialogResult SaveFile(const FileDialogOptions& options) override;
    std::string SelectFolder(const std::string& title, const std::string& initialDir) override;
    std::optional<TColor> PickColour(TColor initial) override;
};

class QtClipboardService : public ClipboardService {
public:
    void SetRecordBlock(const std::vector<byte>& block) override;
    void SetRecordBlockAndImage(const std::vector<byte>& block, const QImage& image) override;
    bool HasRecordBlock() override;
    std::optional<std::vector<byte>> RecordBlock() override;
    void SetText(const std::string& text) override;
    std::optional<std::string> Text() override;
    void SetImage(const QImage& image) override;
    std::optional<QImage> Image() override;
};

// Files, folders and addresses open through the desktop's opener (xdg-open)
// when there is one, watched: an opener that ends in failure is told to the
// caller of a ...Watched call. Without it, Qt's own way for the platform.
class QtDesktopService : public DesktopService {
public:
    QtDesktopService();
    ~QtDesktopService() override;
    QtDesktopService(const QtDesktopService&) = delete;
    QtDesktopService& operator=(const QtDesktopService&) = delete;

    bool OpenDocument(const std::string& fileName) override;
    bool OpenDocumentWatched(const std::string& fileName, std::function<void()> failed) override;
    bool OpenFolder(const std::string& folder) override;
    bool OpenFolderWatched(const std::string& folder, std::function<void()> failed) override;
    bool OpenUrl(const std::string& url) override;
    bool OpenUrlWatched(const std::string& url, std::function<void()> failed) override;

    // Where an opener's end is handed to the main thread; the service's
    // going closes it, so an opener that ends later is told to no one.
    struct Mailbox;

private:
    // target: an absolute path or an address, never read as an option.
    bool OpenWatched(const QString& target, const QUrl& url, std::function<void()> failed);
    std::shared_ptr<Mailbox> mailbox_;
    TProgramFinder finder_;
};

class QtSystemService : public SystemService {
public:
    void Beep() override;
    TPoint ScreenSize() override;
    std::vector<TRect> WorkAreas() override;
};

class QtTickSource : public TickSource {
public:
    std::unique_ptr<TickTimer> CreateTimer() override;
};

// One of each, installed into the registry (and behind platform/base's
// user-interface entry) for the object's life.
class QtServices {
public:
    QtServices();
    ~QtServices();
    QtServices(const QtServices&) = delete;
    QtServices& operator=(const QtServices&) = delete;

    QtMessageService Messages;
    QtDialogService Dialogs;
    QtClipboardService Clipboard;
    QtDesktopService Desktop;
    QtSystemService System;
    QtTickSource Ticks;
    QtWaveOutService Sound;
    QtPrinterService Printing;

private:
    ServiceRegistry::Snapshot previous_;
    PrinterService* previousPrinter_;
    UserInterface* previousUi_;
};
