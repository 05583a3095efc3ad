#pragma once
// The base of the threads that read an instrument's serial line: the
// framework's thread as the readers use it. It is created suspended and
// starts at the first Resume. The main thread pauses it before it closes or
// swaps the port: the pause raises the wake signal, which ends a waiting read
// at once, and PauseReader returns only when the reader has parked, so no
// descriptor is closed under a read or reused by the next open. The reader
// never waits on the main thread.
//
// A derived class calls Finish in its destructor, before its own members
// (the port) go.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sys/WakeSignal.h"

class TReaderThread {
public:
    virtual ~TReaderThread();
    TReaderThread(const TReaderThread&) = delete;
    TReaderThread& operator=(const TReaderThread&) = delete;

    // Main thread: clears the pause and lets the reader run (starting it the
    // first time).
    void Resume();
    // True until the first Resume and while the reader is parked.
    bool Suspended() const;

protected:
    TReaderThread() = default;

    // The reader's loop; returns once Terminated is true.
    virtual void Execute() = 0;

    bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
    bool Paused() const { return paused_.load(std::memory_order_acquire); }
    // Raised while the reader is asked to pause or end: pass it to reads.
    const TWakeSignal& Wake() const { return wake_; }

    // Reader: parks until Resume or the end. Call when Paused.
    void Suspend();
    // Reader: sleeps ms unless woken first.
    void Sleep(int ms) const;

    // Main thread: asks the reader to pause and waits until it has parked
    // (at once when it never started or has ended).
    void PauseReader();
    // Main thread: ends the reader and waits for it.
    void Finish();

private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    TWakeSignal wake_;
    std::atomic<bool> paused_{true};
    std::atomic<bool> terminated_{false};
    bool started_ = false;
    bool running_ = false;  // Execute has not returned
    bool parked_ = false;
    std::thread thread_;
};
