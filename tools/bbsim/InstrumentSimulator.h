#pragma once
// An instrument on the far end of a serial line, played on a pseudo-terminal
// pair: the program opens the terminal side (Path, reachable as "COMn"
// through QUIRN_COMn), the simulator reads and answers on the master side in
// a thread of its own. Commands are lines ended by LF (CRs are dropped), or
// by CR (LFs dropped) for instruments that end their lines so. A
// command that arrives while the line is set otherwise than the instrument
// expects is garbage to it and goes unanswered, as on a real line.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/SerialPort.h"
#include "platform/sys/WakeSignal.h"

class TInstrumentSimulator {
public:
    virtual ~TInstrumentSimulator();
    TInstrumentSimulator(const TInstrumentSimulator&) = delete;
    TInstrumentSimulator& operator=(const TInstrumentSimulator&) = delete;

    // Opens the pair and starts answering; false when the system has no
    // pseudo-terminal left.
    bool Start();
    void Stop();
    // The terminal side's device path.
    const std::string& Path() const { return path_; }
    // The master side, for tests that write raw bytes towards the program.
    int Master() const { return master_; }

    // The commands taken so far, without line ends.
    std::vector<std::string> Commands() const;
    // Waits until count commands were taken and acted on; false after ms
    // without.
    bool WaitForCommands(std::size_t count, int ms) const;

    // Called on the simulator's thread with each command and reply; set
    // before Start.
    std::function<void(const std::string&)> OnLog;

protected:
    explicit TInstrumentSimulator(const TSerialLineSettings& line, char lineEnd = '\n');

    // A command line, on the simulator's thread.
    virtual void Command(const std::string& line) = 0;
    // Queues bytes for the program, after delayMs.
    void Send(const std::string& bytes, int delayMs = 0);
    void Log(const std::string& text) const;

private:
    using Clock = std::chrono::steady_clock;

    void Run();
    void Take(const char* bytes, std::size_t count);
    void SendDue();

    TSerialLineSettings line_;
    char lineEnd_;
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    TWakeSignal stop_;
    std::thread thread_;
    std::string partial_;
    std::vector<std::pair<Clock::time_point, std::string>> delayed_;
    mutable std::mutex mutex_;
    mutable std::condition_variable taken_;
    std::vector<std::string> commands_;
    std::size_t handled_ = 0;
};
