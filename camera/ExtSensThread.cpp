/*
 * Runs the sensor module from two threads: the main thread opens the port and sends the timed
 * configuration, while the reader collects lines and answers each reply with a new poll. A reply
 * travels from Execute through Deliver into reply_, and a posted message brings the main thread to
 * HandOver, which parses it and calls onValues_. replyLock_ guards reply_ and posted_. OpenPort
 * has to succeed before ConfigureModule can write anything.
 */
#include "camera/ExtSensThread.h"

#include "platform/forms/Services.h"
#include "platform/sys/SerialPortNames.h"

namespace {

constexpr int kByteTimeoutMs = 1000;
constexpr int kSilencePauseMs = 10;
const TSerialLineSettings kModuleLine{9600, 8, 'N', 1};

}  // namespace

TExtSensThread::TExtSensThread(HWND window, std::function<void(const float*, int)> onValues)
    : window_(window), onValues_(std::move(onValues)), configTimer_(Services().Ticks().CreateTimer())
{
    configTimer_->SetEnabled(false);
    configTimer_->OnTimer = [this] { NextCommand(); };
}

TExtSensThread::~TExtSensThread()
{
    Finish();
    port_.Close();
}

bool TExtSensThread::OpenPort(const ExternalSensorPrefs& prefs)
{
    // The reader is parked before prefs_ and the port change under it.
    ClosePort();
    prefs_ = prefs;
    // A negative index names no port; the sum stays clear of overflow.
    if (prefs.CommPort < 0 || prefs.CommPort >= 0x7FFFFFFF) return false;
    // Port index 2 opens COM3.
    if (port_.Open(SerialPortPath(int(prefs.CommPort) + 1), kModuleLine) != TSerialOpenResult::Opened) return false;
    Resume();
    return true;
}

bool TExtSensThread::ConfigureModule()
{
    StopConfiguration();
    if (!port_.IsOpen()) return false;
    commands_ = ExtSensConfigCommands(prefs_);
    nextCommand_ = 0;
    if (!WriteCommand(commands_[nextCommand_++].Text)) {
        StopConfiguration();
        return false;
    }
    // The index already points at the next command, and a pause belongs to the command it
    // precedes. The shortest list has three commands, so there is a second one here.
    configTimer_->SetInterval(commands_[nextCommand_].DelayMs);
    configTimer_->SetEnabled(true);
    return true;
}

void TExtSensThread::NextCommand()
{
    // The timer is stopped on every tick and started again only if a command remains, because each
    // pause has its own length.
    configTimer_->SetEnabled(false);
    if (!Configuring() || !WriteCommand(commands_[nextCommand_++].Text)) {
        StopConfiguration();
        return;
    }
    if (!Configuring()) return;
    configTimer_->SetInterval(commands_[nextCommand_].DelayMs);
    configTimer_->SetEnabled(true);
}

void TExtSensThread::StopConfiguration()
{
    configTimer_->SetEnabled(false);
    commands_.clear();
    nextCommand_ = 0;
}

bool TExtSensThread::WriteCommand(const std::string& text)
{
    const std::string bytes = text + '\r';
    // A partly written command counts as failed.
    return port_.Write(bytes.data(), int(bytes.size())) == int(bytes.size());
}

void TExtSensThread::ClosePort()
{
    StopConfiguration();
    PauseReader();
    port_.Close();
    // posted_ is left as it is: a message still queued then finds no reply, and HandOver returns.
    std::lock_guard lock(replyLock_);
    reply_.reset();
}

void TExtSensThread::Execute()
{
    for (;;) {
        // The state is tested again after each Suspend, so a wake-up for ending the thread leaves
        // the loop.
        while (Paused() || Terminated()) {
            if (Terminated()) return;
            Suspend();
        }
        line_.Reset();
        for (;;) {
            unsigned char byte;
            // The wake handle ends a waiting read early, so parking need not last the full second.
            const int got = port_.Read(&byte, 1, kByteTimeoutMs, &Wake());
            if (Paused() || Terminated()) break;
            if (got != 1) {
                // The bytes of an unfinished line are dropped.
                Sleep(kSilencePauseMs);
                break;
            }
            if (!line_.Add(byte)) continue;
            // Only replies to a poll ask for the next one; the module's
            // answers to configuration commands ("!00") are passed over.
            if (line_.Data()[0] == '>') {
                // The poll goes out before the delivery, so the module can already work on its
                // next answer.
                port_.Write(ExtSensPoll, int(sizeof ExtSensPoll - 1));
                Deliver(line_.Data(), line_.Length());
            }
            break;
        }
    }
}

void TExtSensThread::Deliver(const char* line, int length)
{
    bool post;
    {
        std::lock_guard lock(replyLock_);
        reply_.emplace(line, std::size_t(length));
        // Only the first reply since the last HandOver posts a message; later ones just replace
        // the text.
        post = !posted_;
        posted_ = true;
    }
    // One message at a time: HandOver takes the newest reply.
    if (post && !PostMessage(window_, WM_EXTSENSLINE, 0, 0)) {
        // After a failed post the mark is taken back, or no later reply would ever be announced.
        std::lock_guard lock(replyLock_);
        posted_ = false;
    }
}

void TExtSensThread::HandOver()
{
    std::optional<std::string> reply;
    {
        std::lock_guard lock(replyLock_);
        // Clearing the mark together with taking the reply lets one that arrives during parsing
        // post its own message. Parsing and the callback run outside the lock, so the reader is
        // not held up.
        posted_ = false;
        reply.swap(reply_);
    }
    float values[2];
    if (!reply || !ParseExtSensReply(reply->data(), int(reply->size()), values)) return;
    if (onValues_) onValues_(values, 2);
}
