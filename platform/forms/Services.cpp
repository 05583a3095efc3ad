/*
 * Holds the one registry of installed services and routes platform/base's user interface calls to
 * it. The service getters go through Require, so using a service that is not installed throws
 * instead of following a null pointer. RoutedInterface looks up the message service and the
 * progress handler at each call, so an exchanged one takes effect at once.
 */
#include "platform/forms/Services.h"

#include <QCoreApplication>

#include "platform/base/Exception.h"

namespace {

template <class T>
T& Require(T* service, const char* name)
{
    if (!service) throw Exception(std::string("No ") + name + " service is installed");
    return *service;
}

class RoutedInterface : public UserInterface {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override
    {
        return Services().Messages().MessageBox(text, caption, flags);
    }
    void ProcessMessages() override
    {
        // Without a Qt application there is no event queue to serve, and the call does nothing.
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
    }
    void Progress(int position, int max) override
    {
        const auto& handler = Services().Progress();
        if (!handler) return;
        if (max <= 0) {
            handler(-1);
            return;
        }
        // Widened before multiplying, since position * 100 leaves the int range from about 21.5
        // million on. 3 of 4 gives 75; a negative position gives 0, so it cannot be mistaken for
        // the -1 that ends the display.
        long long percent = (long long)position * 100 / max;
        handler(int(percent < 0 ? 0 : percent > 100 ? 100 : percent));
    }
};

}  // namespace

MessageService& ServiceRegistry::Messages() { return Require(messages_, "message"); }
DialogService& ServiceRegistry::Dialogs() { return Require(dialogs_, "dialog"); }
ClipboardService& ServiceRegistry::Clipboard() { return Require(clipboard_, "clipboard"); }
DesktopService& ServiceRegistry::Desktop() { return Require(desktop_, "desktop"); }
SystemService& ServiceRegistry::System() { return Require(system_, "system"); }
TickSource& ServiceRegistry::Ticks() { return Require(ticks_, "tick"); }
WaveOutService& ServiceRegistry::WaveOut() { return Require(waveOut_, "wave output"); }

ServiceRegistry::Snapshot ServiceRegistry::Save() const
{
    // The values stand in the order of Snapshot's members. The clock is not among them, because
    // SetClock passes it on and the registry keeps no pointer to it.
    return {messages_, dialogs_, clipboard_, desktop_, system_, ticks_, waveOut_, progress_, documentFolder_};
}

void ServiceRegistry::Restore(const Snapshot& s)
{
    // A snapshot holds plain pointers, so the saved services must still be alive when they are
    // used again.
    messages_ = s.messages;
    dialogs_ = s.dialogs;
    clipboard_ = s.clipboard;
    desktop_ = s.desktop;
    system_ = s.system;
    ticks_ = s.ticks;
    waveOut_ = s.waveOut;
    progress_ = s.progress;
    documentFolder_ = s.documentFolder;
}

std::string DialogStartFolder(const FileDialogOptions& options, const std::string& documentFolder)
{
    if (!options.InitialDir.empty()) return options.InitialDir;
    // "maps/a.txt" gives an empty folder, "a.txt" the document folder.
    if (options.FileName.find('/') != std::string::npos) return {};
    return documentFolder;
}

ServiceRegistry& Services()
{
    static ServiceRegistry registry;
    return registry;
}

UserInterface& ServicesUserInterface()
{
    static RoutedInterface routed;
    return routed;
}
