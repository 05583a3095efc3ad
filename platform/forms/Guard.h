#pragma once
// Event handlers run through here: an exception that escapes one is shown
// through the message service and the program goes on.
#include <QObject>

#include <exception>
#include <functional>
#include <string>

// Runs fn; on an exception shows its message in a stop box captioned
// "QUIRN" and returns false.
bool RunGuarded(const std::function<void()>& fn);

// Shows the exception as the framework's standard exception display would.
void ShowException(const std::exception& e);

// Connects a signal to a handler that runs guarded.
template <class Sender, class Signal, class Fn>
QMetaObject::Connection Bind(Sender* sender, Signal signal, QObject* context, Fn fn)
{
    return QObject::connect(sender, signal, context,
                            [fn = std::move(fn)](auto&&... args) { RunGuarded([&] { fn(args...); }); });
}
