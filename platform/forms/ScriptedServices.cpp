/*
 * Stands in for the program's services in tests: requests are answered from queues or defaults,
 * and most are recorded for the test to read. The constructor saves the registry's state before it
 * installs this object and its members, and the destructor restores it while they still exist.
 * Ticks run through the Qt event loop, one posted event per allowed tick, so code under test meets
 * them as it would meet real timer events.
 */
#include "platform/forms/ScriptedServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include "platform/forms/DesktopPolicy.h"

namespace {
const QEvent::Type kTickEvent = QEvent::Type(QEvent::User + 101);
}

// Timer and source may go in either order: a timer strikes itself off the source's list, and a
// source that goes first detaches its timers, which then skip this.
ScriptedTickTimer::~ScriptedTickTimer()
{
    if (!source_) return;
    auto& timers = source_->timers_;
    std::erase(timers, this);
}

ScriptedTickSource::~ScriptedTickSource()
{
    for (auto* t : timers_) t->Detach();
}

std::unique_ptr<TickTimer> ScriptedTickSource::CreateTimer()
{
    auto timer = std::make_unique<ScriptedTickTimer>(this);
    timers_.push_back(timer.get());
    return timer;
}

void ScriptedTickSource::TickNow()
{
    // Counts rounds, not timers fired, so it rises even when no timer is enabled.
    ++delivered_;
    // A timer may be destroyed by another's tick: walk a copy and recheck.
    auto timers = timers_;
    // A timer created during the round is not in the copy and waits for the next one.
    for (auto* t : timers) {
        if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
        if (t->Enabled() && t->OnTimer) t->OnTimer();
    }
}

void ScriptedTickSource::Allow(int n)
{
    pending_ += n;
    PostNext();
}

void ScriptedTickSource::PostNext()
{
    // At most one tick event is under way. Allow(3) posts a single event; its handling lowers
    // pending_ to 2 and posts the next.
    if (posted_ || pending_ <= 0) return;
    posted_ = true;
    QCoreApplication::postEvent(this, new QEvent(kTickEvent));
}

bool ScriptedTickSource::event(QEvent* e)
{
    if (e->type() != kTickEvent) return QObject::event(e);
    posted_ = false;
    if (pending_ > 0) {
        --pending_;
        // Post the next one first: a tick that opens a modal loop must still
        // see the following ticks arrive inside it.
        PostNext();
        TickNow();
    }
    return true;
}

void ScriptedTickSource::Run(int n, int limitMs)
{
    // Ticks still pending from an earlier Allow count too: Run(2) after Allow(3) waits for five.
    // The limit is checked only between rounds of event processing, so a modal loop that a tick
    // opens must end by itself.
    Allow(n);
    QElapsedTimer clock;
    clock.start();
    while (pending_ > 0 && clock.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
}

ScriptedServices::ScriptedServices() : previous_(Services().Save()), previousUi_(&CurrentUserInterface())
{
    auto& r = Services();
    r.SetMessages(this);
    r.SetDialogs(this);
    r.SetClipboard(this);
    r.SetDesktop(this);
    r.SetSystem(this);
    r.SetTicks(&Ticks);
    r.SetWaveOut(&Sound);
    r.SetClock(&Clock);
    r.SetProgressHandler([this](int percent) { ProgressSeen.push_back(percent); });
    SetUserInterface(&ServicesUserInterface());
}

ScriptedServices::~ScriptedServices()
{
    Services().Restore(previous_);
    // The clock is a member of this object, so the registry must let go of it here.
    Services().SetClock(nullptr);
    SetUserInterface(previousUi_);
}

int ScriptedServices::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    BoxText fixed(text);
    return GrowingMessageBox(fixed, caption, flags);
}

int ScriptedServices::GrowingMessageBox(BoxText& text, const std::string& caption, unsigned flags)
{
    const std::size_t index = Boxes.size();
    Boxes.push_back({text.Text(), caption, flags});
    if (WhileBoxOpen) {
        // The record is found by its place: boxes opened meanwhile move the vector.
        text.WhileShown([this, index](const std::string& shown) { Boxes[index].text = shown; });
        WhileBoxOpen();
        // The callback refers to this object and to one record, so it is taken off before the box
        // counts as closed.
        text.WhileShown(nullptr);
    }
    // Taken only after WhileBoxOpen has run, so that function may still queue this box's answer; a
    // box opened inside it takes from the queue first.
    if (!Answers.empty()) {
        int a = Answers.front();
        Answers.pop_front();
        return a;
    }
    // The low four bits choose the button set; higher flags must not disturb the comparison, so
    // MB_YESNO with 0x20 added still gives IDYES.
    unsigned buttons = flags & 0x0F;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
}

FileDialogResult ScriptedServices::OpenFiles(const FileDialogOptions& options)
{
    FileDialogsAsked.push_back(options);
    if (FileAnswers.empty()) return {};
    auto a = FileAnswers.front();
    FileAnswers.pop_front();
    return a;
}

// Open and save dialogs share one queue and one record, so a test queues their answers in the
// order the dialogs appear.
FileDialogResult ScriptedServices::SaveFile(const FileDialogOptions& options) { return OpenFiles(options); }

std::string ScriptedServices::SelectFolder(const std::string&, const std::string&)
{
    if (FolderAnswers.empty()) return {};
    auto a = FolderAnswers.front();
    FolderAnswers.pop_front();
    return a;
}

std::optional<TColor> ScriptedServices::PickColour(TColor)
{
    // A queued nullopt acts as a cancelled dialog, just as an empty queue does.
    if (ColourAnswers.empty()) return std::nullopt;
    auto a = ColourAnswers.front();
    ColourAnswers.pop_front();
    return a;
}

// The clipboard holds one thing at a time, as the real one does.
void ScriptedServices::SetRecordBlock(const std::vector<byte>& block)
{
    recordBlock_ = block;
    text_.reset();
    image_.reset();
}

void ScriptedServices::SetRecordBlockAndImage(const std::vector<byte>& block, const QImage& image)
{
    // Block and image are two forms of one content, so both stay readable and only the text is
    // dropped.
    recordBlock_ = block;
    image_ = image;
    text_.reset();
}

void ScriptedServices::SetText(const std::string& text)
{
    text_ = text;
    recordBlock_.reset();
    image_.reset();
}

void ScriptedServices::SetImage(const QImage& image)
{
    image_ = image;
    recordBlock_.reset();
    text_.reset();
}

bool ScriptedServices::OpenDocument(const std::string& fileName)
{
    // A refused name is not recorded, so Opened holds only what passed the check.
    if (IsRunnableFile(fileName)) return false;
    Opened.push_back("document:" + fileName);
    return true;
}

bool ScriptedServices::OpenFolder(const std::string& folder)
{
    Opened.push_back("folder:" + folder);
    return true;
}

bool ScriptedServices::OpenUrl(const std::string& url)
{
    if (!IsOpenableUrl(url)) return false;
    Opened.push_back("url:" + url);
    return true;
}
