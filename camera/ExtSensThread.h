#pragma once
// The reader of the external sensors' analog input module. The main thread
// opens the port and writes the configuration as timed steps (the window
// keeps running through the module's pauses); the reader cuts the module's
// bytes into lines and answers every reply with the next poll, so the module
// is polled as fast as it answers. A reply reaches the window as a posted
// copy (WM_EXTSENSLINE); a newer reply replaces one not yet taken, as only
// the latest readings matter. The reader never waits for the main thread.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "camera/ExtSensReply.h"
#include "core/settings/PreferenceBlocks.h"
#include "platform/base/WindowMessage.h"
#include "platform/sys/ReaderThread.h"
#include "platform/sys/SerialPort.h"

class TickTimer;

// Posted to the owner's window when a reply waits for HandOver.
constexpr unsigned WM_EXTSENSLINE = WM_USER + 41;

class TExtSensThread : public TReaderThread {
public:
    // Created suspended; the first OpenPort starts it. window is the owner's;
    // the values of each reply go to onValues (two of them) on the main
    // thread.
    TExtSensThread(HWND window, std::function<void(const float* values, int count)> onValues);
    ~TExtSensThread() override;

    // Opens "COM" + (port index + 1) at 9600 8N1 for the module of prefs,
    // which it keeps, closing a port still open first (the reader has parked
    // before the port is touched), and lets the reader run. False, with the
    // port closed, when the port cannot be opened or refuses the settings.
    bool OpenPort(const ExternalSensorPrefs& prefs);
    // Writes the first configuration command at once and the others after
    // their pauses, from the global timer. False, sending nothing more, when
    // the port is not open or the first command does not go out whole; a
    // later command that does not go out whole ends the configuration.
    bool ConfigureModule();
    // Ends the configuration, parks the reader (a waiting read ends at once)
    // and closes the port; a reply not yet taken is dropped.
    void ClosePort();
    bool PortOpen() const { return port_.IsOpen(); }
    // Configuration commands still to be written.
    bool Configuring() const { return nextCommand_ < commands_.size(); }

    // Main thread, on WM_EXTSENSLINE: reads the reply waiting and passes its
    // values on.
    void HandOver();

protected:
    void Execute() override;

private:
    void NextCommand();
    void StopConfiguration();
    bool WriteCommand(const std::string& text);
    void Deliver(const char* line, int length);

    HWND window_;
    std::function<void(const float*, int)> onValues_;
    TSerialPort port_;
    ExternalSensorPrefs prefs_;
    TExtSensLine line_;
    std::unique_ptr<TickTimer> configTimer_;
    std::vector<TExtSensCommand> commands_;
    std::size_t nextCommand_ = 0;
    std::mutex replyLock_;
    std::optional<std::string> reply_;
    bool posted_ = false;
};
