#pragma once
// Services that answer without a person and record what was asked, for
// tests. Constructing one installs it (also behind platform/base's
// user-interface entry); destroying it puts back what was there.
#include <QObject>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/ScriptedWaveOut.h"
#include "platform/forms/Services.h"

class ScriptedTickSource;

class ScriptedTickTimer : public TickTimer {
public:
    explicit ScriptedTickTimer(ScriptedTickSource* source) : source_(source) {}
    ~ScriptedTickTimer() override;
    void SetInterval(int ms) override { interval_ = ms; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool Enabled() const override { return enabled_; }
    int Interval() const { return interval_; }
    void Detach() { source_ = nullptr; }

private:
    ScriptedTickSource* source_;
    int interval_ = 1000;
    bool enabled_ = false;
};

// Ticks arrive only when the test lets them. Allowed ticks are delivered one
// by one as events of the main thread, so they reach whichever event loop is
// running, also a modal one that a tick itself opened.
class ScriptedTickSource : public QObject, public TickSource {
public:
    ~ScriptedTickSource() override;
    std::unique_ptr<TickTimer> CreateTimer() override;

    // Lets n more ticks be delivered from the event loop.
    void Allow(int n);
    // Lets n more ticks go and processes events until they are delivered,
    // inside any modal loop they open, or until the limit of milliseconds;
    // then the events that the last tick posted.
    void Run(int n, int limitMs = 10000);
    // Fires every enabled timer once, now.
    void TickNow();
    int Pending() const { return pending_; }
    int Delivered() const { return delivered_; }
    const std::vector<ScriptedTickTimer*>& Timers() const { return timers_; }

protected:
    bool event(QEvent* e) override;

private:
    friend class ScriptedTickTimer;
    void PostNext();
    std::vector<ScriptedTickTimer*> timers_;
    int pending_ = 0;
    int delivered_ = 0;
    bool posted_ = false;
};

class ScriptedServices : public MessageService,
                         public DialogService,
                         public ClipboardService,
                         public DesktopService,
                         public SystemService {
public:
    ScriptedServices();
    ~ScriptedServices() override;
    ScriptedServices(const ScriptedServices&) = delete;
    ScriptedServices& operator=(const ScriptedServices&) = delete;

    // Messages: each box is recorded; the answer is the next queued one, else
    // the box's first button. A growing box's record follows its text while
    // it is open.
    struct Box {
        std::string text, caption;
        unsigned flags;
    };
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    int GrowingMessageBox(BoxText& text, const std::string& caption, unsigned flags) override;
    std::vector<Box> Boxes;
    std::deque<int> Answers;
    // Stands for the time a person reads a box: runs while each box is open
    // (it may let events through, as a box's own loop does).
    std::function<void()> WhileBoxOpen;

    // Dialogs: queued results, cancelled when the queue is empty.
    FileDialogResult OpenFiles(const FileDialogOptions& options) override;
    FileDialogResult SaveFile(const FileDialogOptions& options) override;
    std::string SelectFolder(const std::string& title, const std::string& initialDir) override;
    std::optional<TColor> PickColour(TColor initial) override;
    std::vector<FileDialogOptions> FileDialogsAsked;
    std::deque<FileDialogResult> FileAnswers;
    std::deque<std::string> FolderAnswers;
    std::deque<std::optional<TColor>> ColourAnswers;

    // Clipboard: a private one.
    void SetRecordBlock(const std::vector<byte>& block) override;
    void SetRecordBlockAndImage(const std::vector<byte>& block, const QImage& image) override;
    bool HasRecordBlock() override { return recordBlock_.has_value(); }
    std::optional<std::vector<byte>> RecordBlock() override { return recordBlock_; }
    void SetText(const std::string& text) override;
    std::optional<std::string> Text() override { return text_; }
    void SetImage(const QImage& image) override;
    std::optional<QImage> Image() override { return image_; }

    // Desktop: what would have been opened, in order, as "document:",
    // "folder:" or "url:" followed by the name; nothing is opened.
    bool OpenDocument(const std::string& fileName) override;
    bool OpenFolder(const std::string& folder) override;
    bool OpenUrl(const std::string& url) override;
    std::vector<std::string> Opened;

    void Beep() override { ++Beeps; }
    TPoint ScreenSize() override { return Screen; }
    // Areas when set, else the whole screen.
    std::vector<TRect> WorkAreas() override
    {
        return Areas.empty() ? std::vector<TRect>{TRect(0, 0, Screen.x, Screen.y)} : Areas;
    }
    int Beeps = 0;
    TPoint Screen{1920, 1080};
    std::vector<TRect> Areas;

    ScriptedTickSource Ticks;
    ManualClock Clock;
    // Sound plays in the time of Clock.
    ScriptedWaveOut Sound;
    std::vector<int> ProgressSeen;

private:
    std::optional<std::vector<byte>> recordBlock_;
    std::optional<std::string> text_;
    std::optional<QImage> image_;
    ServiceRegistry::Snapshot previous_;
    UserInterface* previousUi_;
};
