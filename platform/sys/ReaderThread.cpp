/*
 * Runs Execute on one thread that its owner can park, resume and end. The flags change under
 * mutex_, and changed_ tells the waiting side. The wake signal is raised as well, because a reader
 * blocked in a poll does not notice the condition variable.
 */
#include "platform/sys/ReaderThread.h"

#include <poll.h>

TReaderThread::~TReaderThread() { Finish(); }

void TReaderThread::Resume()
{
    std::unique_lock lock(mutex_);
    if (terminated_) return;
    // A pause asked for while the reader never ran left the signal raised.
    paused_ = false;
    wake_.Clear();
    if (!started_) {
        started_ = true;
        running_ = true;
        thread_ = std::thread(&TReaderThread::Run, this);
        return;
    }
    // Cleared here, not left to the woken reader, so a PauseReader right after cannot mistake the
    // old park for a new one.
    parked_ = false;
    changed_.notify_all();
}

bool TReaderThread::Suspended() const
{
    std::lock_guard lock(mutex_);
    return !started_ || parked_;
}

void TReaderThread::Run()
{
    Execute();
    std::lock_guard lock(mutex_);
    running_ = false;
    changed_.notify_all();
}

void TReaderThread::Suspend()
{
    std::unique_lock lock(mutex_);
    parked_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !parked_ || terminated_; });
    parked_ = false;
}

void TReaderThread::Sleep(int ms) const
{
    if (wake_.Raised()) return;
    pollfd p{wake_.Descriptor(), POLLIN, 0};
    ::poll(&p, 1, ms);
}

void TReaderThread::PauseReader()
{
    std::unique_lock lock(mutex_);
    paused_ = true;
    wake_.Raise();
    changed_.wait(lock, [this] { return !running_ || parked_; });
}

void TReaderThread::Finish()
{
    {
        std::lock_guard lock(mutex_);
        terminated_ = true;
        wake_.Raise();
        changed_.notify_all();
    }
    // Joined outside the lock, since Run needs mutex_ to finish; joinable lets a second Finish
    // pass.
    if (thread_.joinable()) thread_.join();
}
