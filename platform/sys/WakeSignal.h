#pragma once
// A signal that ends another thread's wait on a descriptor at once: a flag
// that a loop can test and a descriptor that poll sees readable while the
// flag is raised. Raise and Clear may come from different threads.
#include <atomic>

class TWakeSignal {
public:
    TWakeSignal();
    ~TWakeSignal();
    TWakeSignal(const TWakeSignal&) = delete;
    TWakeSignal& operator=(const TWakeSignal&) = delete;

    void Raise();
    // Lowers the flag and empties the descriptor.
    void Clear();
    bool Raised() const { return raised_.load(std::memory_order_acquire); }

    // For poll; -1 when the system had no descriptor left, in which case
    // waits end only at their slice ends, where they test the flag.
    int Descriptor() const { return fd_; }

private:
    int fd_;
    std::atomic<bool> raised_{false};
};
