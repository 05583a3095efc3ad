#pragma once
// The test's stand-in for the calibration window: a window handle whose
// posts queue up for the test's own thread, which plays the main thread and
// answers WM_BLACKBODYLINE as the window does.
#include <stdlib.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "device/BlackBodyThread.h"
#include "tests/support/WaitBound.h"

class TestCalibrationWindow : public TBlackBodyOwner {
public:
    TestCalibrationWindow()
    {
        target_.Post = &TestCalibrationWindow::PostTo;
        target_.Target = this;
    }

    HWND Window() { return &target_; }

    void ProcessReply(const char* text, int length) override
    {
        // The text is zero-terminated at length.
        replies.emplace_back(text, std::strlen(text));
        lengths.push_back(length);
    }

    // Handles posted messages until count replies have come or ms passed.
    bool WaitForReplies(TBlackBodyThread& thread, std::size_t count, int ms = kEventWaitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (replies.size() < count) {
            std::unique_lock lock(mutex_);
            if (!posted_.wait_until(lock, deadline, [this] { return !messages_.empty(); })) return false;
            const unsigned message = messages_.front();
            messages_.pop_front();
            lock.unlock();
            if (message == WM_BLACKBODYLINE) thread.HandOverLine();
        }
        return true;
    }

    // Handles what was posted within ms, expecting nothing more to come.
    void Drain(TBlackBodyThread& thread, int ms) { WaitForReplies(thread, replies.size() + 1, ms); }

    std::vector<std::string> replies;
    std::vector<int> lengths;

private:
    static int PostTo(void* target, std::uint32_t message, WPARAM, LPARAM)
    {
        auto* self = static_cast<TestCalibrationWindow*>(target);
        {
            std::lock_guard lock(self->mutex_);
            self->messages_.push_back(message);
        }
        self->posted_.notify_all();
        return 1;
    }

    TWindowTarget target_{};
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<unsigned> messages_;
};

// Names a device path "COMn" for the life of the object.
class ComName {
public:
    ComName(int number, const std::string& path) : variable_("QUIRN_COM" + std::to_string(number))
    {
        ::setenv(variable_.c_str(), path.c_str(), 1);
    }
    ~ComName() { ::unsetenv(variable_.c_str()); }
    std::string Name() const { return variable_.substr(6); }

private:
    std::string variable_;
};
