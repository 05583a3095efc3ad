#pragma once
// The request to stop a connection's worker: a flag that reads can test at
// once and a descriptor that becomes readable, so that every wait of the
// worker (poll on a socket or port, the pause between empty reads) ends as
// soon as the stop is requested.
#include <atomic>

namespace dalvex {

class StopSignal {
public:
    StopSignal() = default;
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Creates the descriptor; false when the system has none left.
    bool Open();

    void Request();
    bool Requested() const { return requested_.load(std::memory_order_acquire); }

    // Readable once Request was called; -1 before Open.
    int Descriptor() const { return fd_; }

    // Waits up to ms milliseconds; true when the stop was requested.
    bool Wait(int ms) const;

    // A wait of the worker ran out its time. Counted when the stop had been
    // requested by then: that wait kept a stopping worker waiting, which a
    // wait that watches Descriptor() never does.
    void TimedOut() const
    {
        if (Requested()) lateWaits_.fetch_add(1, std::memory_order_relaxed);
    }
    unsigned LateWaits() const { return lateWaits_.load(std::memory_order_relaxed); }

private:
    int fd_ = -1;
    std::atomic<bool> requested_{false};
    mutable std::atomic<unsigned> lateWaits_{0};
};

}  // namespace dalvex
