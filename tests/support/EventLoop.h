#pragma once
// Waiting in tests on what arrives through the Qt event loop (posted window
// messages, socket events), always bounded.
#include <QCoreApplication>

#include <chrono>
#include <functional>

// How long a wait for something that must come may take: generous, since a
// loaded machine running sanitised builds can stall a thread for seconds;
// it only matters when the event never comes.
constexpr int kEventWaitMs = 30000;

// Runs the event loop until pred holds (true) or ms pass (false).
inline bool WaitUntil(const std::function<bool()>& pred, int ms = kEventWaitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop for ms.
inline void Pump(int ms)
{
    WaitUntil([] { return false; }, ms);
}
