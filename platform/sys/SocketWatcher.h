#pragma once
// Asynchronous socket events posted to a window: one thread waits on the
// watched sockets and posts each event to the socket's window as
// (message, key, event | error << 16), the road the camera window's socket
// handler expects. Events:
//   FD_CONNECT  the connect under way ended; the error is its SO_ERROR;
//   FD_READ     bytes or a datagram wait; reported once, then again only
//               after RearmRead (the receiver re-arms after its read, so
//               bytes it left behind are reported anew);
//   FD_WRITE    the socket takes data: once when it first can, then after
//               each RearmWrite;
//   FD_CLOSE    a stream's peer closed or reset it (error = errno); after
//               it, and after a failed connect, the socket is not watched.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/WindowMessage.h"
#include "platform/sys/Socket.h"

enum : unsigned {
    FD_READ = 1,
    FD_WRITE = 2,
    FD_CONNECT = 16,
    FD_CLOSE = 32
};

// The event and error of a socket message's lParam.
constexpr unsigned SocketEvent(LPARAM lParam) { return unsigned(lParam) & 0xFFFF; }
constexpr unsigned SocketError(LPARAM lParam) { return (unsigned(lParam) >> 16) & 0xFFFF; }

class TSocketWatcher {
public:
    TSocketWatcher();
    ~TSocketWatcher();
    TSocketWatcher(const TSocketWatcher&) = delete;
    TSocketWatcher& operator=(const TSocketWatcher&) = delete;

    // False when the thread could not start: nothing can be watched.
    bool Started() const { return wake_ >= 0; }

    // Watches the socket for the FD_ events given; with FD_CONNECT the
    // socket has a connect under way. False when not started.
    bool Watch(TSocket socket, HWND window, std::uint32_t message, WPARAM key, unsigned events);
    // Stops watching; once it returns nothing more is posted for the socket.
    void Forget(TSocket socket);
    void RearmRead(TSocket socket);
    void RearmWrite(TSocket socket);

private:
    struct Entry {
        TSocket socket;
        HWND window;
        std::uint32_t message;
        WPARAM key;
        bool stream;
        bool connecting;
        bool readArmed;
        bool writeArmed;
        bool closeWanted;
    };
    void Run();
    void Wake();
    void Handle(Entry& e, short revents);
    void Post(const Entry& e, unsigned event, int error);
    Entry* Find(TSocket socket);

    std::mutex mutex_;
    std::vector<Entry> entries_;
    int wake_ = -1;
    bool stop_ = false;
    // Changes with every Watch and Forget: a poll result taken before the
    // change may name a descriptor that now belongs to another socket.
    std::uint64_t generation_ = 0;
    std::thread thread_;
};
