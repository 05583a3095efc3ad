// quirn_metafile_reader: draws the metafiles the program sends over the
// socket on descriptor MetafileReaderSocket (see MetafileReaderProcess.h)
// and hands back their pixels. It runs the untrusted libraries, so it
// limits its own memory and leaves at the first sign of trouble; the
// program starts another.
#include <QGuiApplication>
#include <QImage>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gfx/Metafile.h"
#include "platform/gfx/MetafileReaderProcess.h"
#include "platform/gfx/MetafileReaders.h"

namespace {

// Blocking: the program bounds the request and ends a reader that keeps it
// waiting.
bool SendAll(int socket, const void* data, std::size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(socket, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

// The descriptor that came with the request's byte; -1 when the program
// closed its end, or sent anything else.
int ReceiveFile(int socket)
{
    char byte = 0;
    iovec part{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n = -1;
    while ((n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {}
    const cmsghdr* rights = n == 1 ? CMSG_FIRSTHDR(&message) : nullptr;
    if (!rights || rights->cmsg_level != SOL_SOCKET || rights->cmsg_type != SCM_RIGHTS ||
        rights->cmsg_len != CMSG_LEN(sizeof(int)) || (message.msg_flags & MSG_CTRUNC))
        return -1;
    int file = -1;
    std::memcpy(&file, CMSG_DATA(rights), sizeof file);
    return file;
}

// The whole file, when it is a regular one within the largest metafile
// read; empty otherwise.
std::string ReadWhole(int file)
{
    struct stat info {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MetafileMaxFileBytes) return {};
    std::string bytes(std::size_t(info.st_size), '\0');
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::pread(file, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        done += std::size_t(n);
    }
    return bytes;
}

// The limit counts the address space taken so far (with a sanitizer's
// reserved shadow, terabytes) plus the allowance, so it bounds what the
// libraries take from here on in every build.
void LimitAddressSpace()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    if (!(statm >> pages)) ::_exit(1);
    const rlim_t limit = rlim_t(pages * std::uint64_t(::sysconf(_SC_PAGESIZE)) + MetafileReaderAddressSpace);
    const rlimit address{limit, limit};
    if (::setrlimit(RLIMIT_AS, &address) != 0) ::_exit(1);
}

QImage Draw(const std::string& input)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
    if (!IsMetafile(bytes, input.size())) return {};
    try {
        return DrawMetafile(bytes, input.size());
    } catch (const std::bad_alloc&) {
        // Past the limit: what the libraries hold may be half built.
        ::_exit(1);
    }
}

[[noreturn]] void Serve(int socket)
{
    for (int served = 0; served < MetafileReaderRequests; ++served) {
        pollfd wait{socket, POLLIN, 0};
        const int ready = ::poll(&wait, 1, MetafileReaderIdleMilliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) ::_exit(0);
        // The program closed its end (it has ended or stopped this reader),
        // or broke the protocol.
        const int file = ReceiveFile(socket);
        if (file < 0) ::_exit(0);
        const std::string input = ReadWhole(file);
        ::close(file);
        const QImage picture = Draw(input);
        const std::uint32_t sides[2] = {std::uint32_t(picture.width()), std::uint32_t(picture.height())};
        if (!SendAll(socket, sides, sizeof sides)) ::_exit(1);
        for (int y = 0; y < picture.height(); ++y)
            if (!SendAll(socket, picture.constScanLine(y), std::size_t(picture.width()) * 4)) ::_exit(1);
    }
    ::_exit(0);
}

// Qt's messages about a broken file would only fill the program's log.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int main(int argc, char** argv)
{
    // Fonts for the text in a picture need a Qt application; no display.
    char platform[] = "-platform", offscreen[] = "offscreen";
    char* qtArgv[] = {argc > 0 ? argv[0] : platform, platform, offscreen, nullptr};
    int qtArgc = 3;
    qInstallMessageHandler(Quiet);
    QGuiApplication application(qtArgc, qtArgv);
    LimitAddressSpace();
    Serve(MetafileReaderSocket);
}
