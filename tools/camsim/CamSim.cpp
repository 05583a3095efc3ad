/*
 * Runs a simulated camera behind a TCP listener and UDP sockets on the loopback interface. A
 * server thread in Run polls the sockets; ReadLink cuts the received bytes into orders, the camera
 * answers them, and Deliver sends the answers and the frames that fall due over TCP or UDP, bent
 * by the faults set. The mutex guards the state shared with the calling threads and is released by
 * Run only around poll. Start must have succeeded before any call that reaches the camera, and
 * DropLink is the one place where a connection's state is torn down.
 */
#include "tools/camsim/CamSim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "tools/camsim/CamConfig.h"

namespace {

// The longest order accepted, 16 MiB. Without a limit a damaged length would make ReadLink collect
// bytes for an order that never completes.
constexpr std::uint32_t kMaxOrder = 16u << 20;
// Orders up to this size are kept whole for the tests to read.
constexpr std::uint32_t kKeptOrderBytes = 1024;
// A client that takes none of the queued bytes for this long is gone.
constexpr std::uint32_t kStalledClientMs = 10000;
// Queued bytes beyond which the camera makes no new frames, as one whose
// link takes nothing more must wait.
constexpr std::size_t kOutputBacklog = 4u << 20;

// The address bytes are already in network order and are copied as they are; only the port needs
// converting.
sockaddr_in Address(const std::uint8_t ip[4], int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    std::memcpy(&a.sin_addr.s_addr, ip, 4);
    a.sin_port = htons(std::uint16_t(port));
    return a;
}

// Returns -1 when the socket cannot be made or bound. It is non-blocking because its calls are
// made with the simulator's lock held.
int BoundSocket(int type, const std::uint8_t ip[4], int port)
{
    const int s = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in a = Address(ip, port);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// Tells which port the kernel picked when the socket was bound to port 0.
int BoundPort(int s)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

// Setting the descriptor to -1 makes a second call harmless and lets the tests for >= 0 elsewhere
// mean "open".
void Close(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

const std::uint8_t kLoopback[4] = {127, 0, 0, 1};
// A second loopback address, so that a datagram can reach the client from a sender that is not the
// camera.
const std::uint8_t kForeign[4] = {127, 0, 0, 2};
const std::uint8_t kAny[4] = {0, 0, 0, 0};

}  // namespace

// The value wraps after about 49.7 days, so times are compared by unsigned subtraction and not by
// which one is larger.
std::uint32_t CamNowMs()
{
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

VCamSim::VCamSim(VCamSimOptions options) : options_(options) {}

VCamSim::~VCamSim() { Stop(); }

bool VCamSim::Start()
{
    if (!CamProfileFor(options_.Model, &profile_)) {
        error_ = "no camera model " + std::to_string(options_.Model);
        return false;
    }
    // Width and height replace the model's size only as a pair; one alone is ignored.
    if (options_.Width > 0 && options_.Height > 0) {
        profile_.Width = options_.Width;
        profile_.Height = options_.Height;
    }
    if (options_.ConfigProfile) MakeConfigProfile(&profile_);
    // Set after MakeConfigProfile so that a requested version has the last word, and before the
    // camera is built from the profile.
    if (options_.FirmwareVersion != 0) profile_.Params.SoftVer = options_.FirmwareVersion;
    camera_ = std::make_unique<VCamCamera>(profile_);
    camera_->Fps = options_.Fps;
    camera_->Pattern = options_.Pattern;
    camera_->ReplyDelayMs = options_.ReplyDelayMs;
    camera_->NucDelayMs = options_.NucDelayMs;

    // The client binds its UDP socket to the same port on every interface,
    // so a picked port must be free for that too.
    for (int attempt = 0; attempt < 50 && listener_ < 0; ++attempt) {
        listener_ = BoundSocket(SOCK_STREAM, kLoopback, options_.Port);
        if (listener_ < 0) break;
        const int port = BoundPort(listener_);
        const int probe = BoundSocket(SOCK_DGRAM, kAny, port);
        // A port asked for by number is kept even if the UDP probe fails, since trying again would
        // give the same port. With port 0 a failed probe closes the listener, and the next pass
        // gets another port.
        if (probe >= 0 || options_.Port != 0) {
            if (probe >= 0) ::close(probe);
            port_ = port;
        } else {
            Close(listener_);
        }
    }
    if (listener_ < 0 || ::listen(listener_, 2) != 0) {
        error_ = "cannot listen on 127.0.0.1:" + std::to_string(options_.Port) + ": " + std::strerror(errno);
        Close(listener_);
        return false;
    }
    udp_ = BoundSocket(SOCK_DGRAM, kLoopback, 0);
    foreignUdp_ = BoundSocket(SOCK_DGRAM, kForeign, 0);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The thread does not exist yet, so this needs no lock; whatever Run reads at its start must
    // be set above the next line.
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void VCamSim::Stop()
{
    // Covers a simulator that never started and the destructor running after an explicit Stop.
    if (!thread_.joinable()) return;
    {
        // The lock is confined to this block: Run takes it again after poll, so joining while
        // holding it would never end.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    Wake();
    thread_.join();
    // The descriptors are closed only after the join, because the thread polls them without the
    // lock and a closed number could be reused by another socket.
    Close(link_);
    Close(listener_);
    Close(udp_);
    Close(foreignUdp_);
    Close(wake_);
}

void VCamSim::SetFaults(const VCamFaults& faults)
{
    std::lock_guard lock(mutex_);
    // Replaces the whole set, so a fault left out of the new one is switched off. Silence and
    // stalling are carried out by the camera, the others here.
    faults_ = faults;
    camera_->SilentOrders = faults.SilentOrders;
    camera_->Stalled = faults.Stall;
}

void VCamSim::SetUdp(std::uint32_t fragmentSize, std::uint16_t nextSequence)
{
    std::lock_guard lock(mutex_);
    fragmentSize_ = fragmentSize;
    // The next UDP element's head takes this number; a value near 65535 makes its fragments wrap
    // past 0.
    sequence_ = nextSequence;
}

void VCamSim::SetDelays(std::uint32_t replyMs, std::uint32_t nucMs)
{
    std::lock_guard lock(mutex_);
    camera_->ReplyDelayMs = replyMs;
    camera_->NucDelayMs = nucMs;
}

std::vector<std::uint32_t> VCamSim::Orders() const
{
    std::lock_guard lock(mutex_);
    return orders_;
}

std::vector<CamBytes> VCamSim::OrderElements(std::uint32_t order) const
{
    std::lock_guard lock(mutex_);
    std::vector<CamBytes> list;
    // Only orders that ReadLink kept can be found here; a larger one appears in Orders but not in
    // this list.
    for (const CamBytes& e : orderElements_)
        if (TagGetId(e.data()) == order) list.push_back(e);
    return list;
}

void VCamSim::WithCamera(const std::function<void(VCamCamera&)>& f)
{
    std::lock_guard lock(mutex_);
    // f runs with the lock held, so the server thread stands still meanwhile and f should not call
    // back into methods that take the lock.
    f(*camera_);
    changed_.notify_all();
}

void VCamSim::SetShutterLevels(std::optional<VCamShutterLevels> levels)
{
    std::lock_guard lock(mutex_);
    camera_->ShutterLevels = levels;
}

void VCamSim::SetBias(std::optional<VCamBias> bias)
{
    std::lock_guard lock(mutex_);
    camera_->Bias = bias;
}

void VCamSim::SetFlatField(std::optional<VCamFlatField> field)
{
    std::lock_guard lock(mutex_);
    camera_->SetFlatField(field);
}

bool VCamSim::WaitForOrder(std::uint32_t order, int ms) const
{
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so an order that arrived earlier satisfies the call
    // at once.
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        for (std::uint32_t o : orders_)
            if (o == order) return true;
        return false;
    });
}

bool VCamSim::WaitForConnection(int ms) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return link_ >= 0; });
}

bool VCamSim::Connected() const
{
    std::lock_guard lock(mutex_);
    return link_ >= 0;
}

bool VCamSim::SendLink(const CamBytes& bytes)
{
    std::lock_guard lock(mutex_);
    // True means that the link is still open, not that the client has the bytes; some may still be
    // queued.
    return link_ >= 0 && WriteLink(bytes.data(), bytes.size());
}

bool VCamSim::SendDatagram(const CamBytes& datagram, bool foreign)
{
    std::lock_guard lock(mutex_);
    // The client listens for datagrams on the same port number as the TCP listener, at the address
    // its connection came from.
    const sockaddr_in to = Address(clientIp_, port_);
    const int s = foreign ? foreignUdp_ : udp_;
    return s >= 0 && ::sendto(s, datagram.data(), datagram.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                              sizeof to) == ssize_t(datagram.size());
}

void VCamSim::CloseConnection()
{
    std::lock_guard lock(mutex_);
    DropLink();
}

// Called with the lock held. It can run inside a write, so callers must look at link_ again
// afterwards and must not use pointers into received_ or output_ taken before.
void VCamSim::DropLink()
{
    Close(link_);
    received_.clear();
    held_.clear();
    heldFrames_ = 0;
    output_.clear();
    frameEnds_.clear();
    if (camera_) camera_->LinkClosed();
    changed_.notify_all();
}

bool VCamSim::WriteLink(const std::uint8_t* data, std::size_t size)
{
    if (link_ < 0) return false;
    // Never waits for the client: what the socket does not take now is
    // queued and sent by the server thread as the socket drains, so the lock
    // is never held across a wait on a client that may be the very thread
    // asking for the orders received.
    const bool wasEmpty = output_.empty();
    // The stall time starts with the first byte queued; otherwise a long idle spell would count
    // against the client.
    if (wasEmpty) outputMovedAt_ = CamNowMs();
    output_.insert(output_.end(), data, data + size);
    FlushLink();
    // The server thread may be sleeping in a poll that does not watch for room on the socket;
    // waking it makes it build the poll set again.
    if (wasEmpty && !output_.empty()) Wake();
    return link_ >= 0;
}

void VCamSim::FlushLink()
{
    std::size_t sent = 0;
    while (sent < output_.size() && link_ >= 0) {
        const ssize_t n = ::send(link_, output_.data() + sent, output_.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The socket is full for now: the rest stays queued for a later pass. Any other failure
        // ends the link.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        DropLink();
        return;
    }
    if (link_ < 0) return;
    output_.erase(output_.begin(), output_.begin() + std::ptrdiff_t(sent));
    // A running total over the bytes sent, against which the entries of frameEnds_ are measured.
    linkBytesOut_ += sent;
    CountSentFrames();
    const std::uint32_t now = CamNowMs();
    if (sent > 0) outputMovedAt_ = now;
    // A client that takes even one byte moves outputMovedAt_ and gets the full time again.
    if (!output_.empty() && now - outputMovedAt_ >= kStalledClientMs) DropLink();
}

void VCamSim::QueueFrameEnd()
{
    if (link_ < 0) return;
    // Must follow the writing of the frame. With 1000 bytes sent and 500 queued the frame ends at
    // 1500, and it counts as sent once linkBytesOut_ reaches that.
    frameEnds_.push_back(linkBytesOut_ + output_.size());
    CountSentFrames();
}

void VCamSim::CountSentFrames()
{
    // The ends are queued in rising order, so looking at the front is enough.
    while (!frameEnds_.empty() && frameEnds_.front() <= linkBytesOut_) {
        frameEnds_.pop_front();
        FrameSent();
    }
}

void VCamSim::FrameSent()
{
    ++framesSent_;
    lastFrameSent_ = std::chrono::steady_clock::now();
}

VCamSim::Deadlines VCamSim::FrameDeadlinesAt() const
{
    std::lock_guard lock(mutex_);
    return deadlines_;
}

VCamSim::SentCount VCamSim::FramesSentAt() const
{
    std::lock_guard lock(mutex_);
    return {framesSent_, camera_->FramesSkipped(), lastFrameSent_};
}

void VCamSim::Wake()
{
    const std::uint64_t one = 1;
    // An eventfd adds up its writes, so several wakes before the thread runs end in one wake-up.
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
}

void VCamSim::Accept()
{
    sockaddr_in peer{};
    socklen_t n = sizeof peer;
    const int s = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &n, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (s < 0) return;
    // One client at a time, as the camera serves one; a link whose client
    // has gone (end of stream with nothing unread) no longer counts.
    if (link_ >= 0) {
        std::uint8_t byte;
        // Peeking leaves the byte in the socket, so an order of a client that is still there is
        // not damaged by the test.
        const ssize_t r = ::recv(link_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            DropLink();
        } else {
            ::close(s);
            return;
        }
    }
    link_ = s;
    std::memcpy(clientIp_, &peer.sin_addr.s_addr, 4);
    changed_.notify_all();
}

void VCamSim::ReadLink(std::uint32_t now)
{
    std::uint8_t chunk[65536];
    const ssize_t n = ::recv(link_, chunk, sizeof chunk, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        DropLink();
        return;
    }
    if (n < 0) return;
    received_.insert(received_.end(), chunk, chunk + n);
    std::size_t used = 0;
    // The stream has no message borders. With orders of 8 and 16 bytes and 20 received, the first
    // is handled and the remaining 12 wait for the next read.
    while (received_.size() - used >= 8) {
        const std::uint8_t* e = received_.data() + used;
        const std::uint32_t length = TagGetLength(e);
        if (length < 8 || length > kMaxOrder) {
            // With an impossible length the start of the next order cannot be found, so the link
            // is given up.
            DropLink();
            return;
        }
        if (received_.size() - used < length) break;
        const std::uint32_t tag = TagGetId(e);
        orders_.push_back(tag);
        if (length <= kKeptOrderBytes || tag == Tag::ORD_SETNUC2P) orderElements_.emplace_back(e, e + length);
        changed_.notify_all();
        if (OnOrder) OnOrder(std::string(TagName(tag)) + " (" + std::to_string(length) + " bytes)");
        // The order is already recorded, but the camera never sees it and no answer goes out.
        if (faults_.CloseOnOrder == tag) {
            DropLink();
            return;
        }
        std::vector<VCamReply> replies;
        camera_->Order(e, length, now, replies);
        used += length;
        Deliver(replies, now);
        // A failed write has dropped the link and cleared received_, so used no longer fits the
        // buffer.
        if (link_ < 0) return;
        // Asked after Deliver, so that the answer to the order is written before the link closes.
        if (camera_->DisconnectRequested()) {
            DropLink();
            return;
        }
    }
    // The handled orders are removed together, sparing a move of the buffer for each one.
    received_.erase(received_.begin(), received_.begin() + std::ptrdiff_t(used));
}

void VCamSim::Deliver(std::vector<VCamReply>& replies, std::uint32_t now)
{
    for (VCamReply& r : replies) {
        const bool frame = r.Element.size() >= 8 && TagGetId(r.Element.data()) == Tag::FRAME;
        if (r.Channel == CamChannel::Udp) {
            SendElementUdp(r.Element);
            // A UDP frame counts as sent at once, while a TCP frame counts only when its last byte
            // has left the queue.
            if (frame) FrameSent();
            continue;
        }
        if (faults_.BadLength != 0 && r.Element.size() >= 8) {
            // The length stands in bytes 4 to 7 of an element. The fault is spent on the first TCP
            // element it meets.
            TagStoreU32(r.Element.data() + 4, faults_.BadLength);
            faults_.BadLength = 0;
        }
        if (faults_.Coalesce) {
            if (held_.empty()) heldSince_ = now;
            held_.insert(held_.end(), r.Element.begin(), r.Element.end());
            if (frame) ++heldFrames_;
            continue;
        }
        if (faults_.SplitBytes > 0) {
            for (std::size_t at = 0; at < r.Element.size() && link_ >= 0; at += faults_.SplitBytes) {
                WriteLink(r.Element.data() + at, std::min(faults_.SplitBytes, r.Element.size() - at));
                // Long enough for the pieces to arrive as separate reads.
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        } else {
            WriteLink(r.Element.data(), r.Element.size());
        }
        if (frame) QueueFrameEnd();
    }
    // Coalesced elements go out together once two are held or 50 ms passed.
    if (!held_.empty() && (held_.size() > TagGetLength(held_.data()) || now - heldSince_ >= 50 || !faults_.Coalesce)) {
        CamBytes out;
        // Emptied before writing, as the write may drop the link and clear held_. In that case
        // heldFrames_ is 0 too and the loop below counts nothing.
        out.swap(held_);
        WriteLink(out.data(), out.size());
        for (; heldFrames_ > 0; --heldFrames_) QueueFrameEnd();
    }
}

void VCamSim::SendElementUdp(const CamBytes& element)
{
    const std::uint32_t size = std::max<std::uint32_t>(1, fragmentSize_);
    // An element of 25 bytes at size 10 gives a head part of 10 and two fragments, of 10 and 5
    // bytes. An element of exactly 10 gives a head part of 9, leaving one byte for the fragment.
    const std::size_t n = element.size();
    // The head carries a part; every element needs at least one fragment.
    const std::size_t headPart = std::min<std::size_t>(size, n - 1);
    std::uint32_t count = std::uint32_t((n - headPart + size - 1) / size);
    // Only the announced number changes here; the fragments below are still cut from the element's
    // real size.
    if (faults_.OversizeCount) count = 65535;
    const std::uint16_t headSequence = sequence_;
    // The head and each fragment take one number, modulo 65536: a head at 65534 with three
    // fragments uses 65534, 65535, 0 and 1, and the next head gets 2.
    sequence_ = std::uint16_t(sequence_ + 1 + count);

    CamBytes head(12 + headPart);
    // The first word tells the datagrams apart: 1 for a head, 2 for a fragment. The head has 12
    // bytes before its data, a fragment 8.
    TagStoreU16(head.data(), 1);
    TagStoreU16(head.data() + 2, headSequence);
    TagStoreU16(head.data() + 4, 0);
    TagStoreU16(head.data() + 6, std::uint16_t(count));
    TagStoreU16(head.data() + 8, std::uint16_t(size));
    TagStoreU16(head.data() + 10, 0);
    std::memcpy(head.data() + 12, element.data(), headPart);

    std::vector<CamBytes> fragments;
    for (std::uint32_t k = 0; k * std::size_t(size) + headPart < n; ++k) {
        // Every fragment is the full size; the last one padded with zeros.
        CamBytes f(8 + size, 0);
        TagStoreU16(f.data(), 2);
        TagStoreU16(f.data() + 2, std::uint16_t(headSequence + 1 + k));
        const std::size_t from = headPart + std::size_t(k) * size;
        std::memcpy(f.data() + 8, element.data() + from, std::min<std::size_t>(size, n - from));
        fragments.push_back(std::move(f));
    }
    if (faults_.OversizeDatagram && !fragments.empty()) fragments.front().resize(10241, 0);
    if (faults_.Reorder) std::reverse(fragments.begin(), fragments.end());

    // Holds pointers to the datagrams, so head and fragments must not change or move from here on.
    std::vector<const CamBytes*> order;
    if (!faults_.FragmentBeforeHead) order.push_back(&head);
    for (std::size_t k = 0; k < fragments.size(); ++k) {
        // The index comes from the sequence number, because reversing has changed the positions.
        // The 16-bit cast undoes a wrap: head 65535 and fragment 0 give index 0.
        const std::uint32_t index = std::uint16_t(TagLoadU16(fragments[k].data() + 2) - headSequence - 1);
        if (int(index) == faults_.DropFragment) continue;
        order.push_back(&fragments[k]);
        if (faults_.Duplicate) order.push_back(&fragments[k]);
    }
    if (faults_.FragmentBeforeHead) order.push_back(&head);

    const sockaddr_in to = Address(clientIp_, port_);
    const int s = faults_.ForeignSender ? foreignUdp_ : udp_;
    for (const CamBytes* d : order)
        ::sendto(s, d->data(), d->size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void VCamSim::Run()
{
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const std::uint32_t now = CamNowMs();
        // A camera whose link is full makes no new frames until it drains.
        const bool backlogged = output_.size() >= kOutputBacklog;
        std::vector<VCamReply> due;
        if (!backlogged) {
            const std::uint64_t before = camera_->FrameDeadlines();
            camera_->Due(now, due);
            // Count and time are stored together and only when the count moves, so a reader gets a
            // matching pair.
            if (camera_->FrameDeadlines() != before) deadlines_ = {camera_->FrameDeadlines(), now};
        }
        // Called even when nothing is due, since held elements leave through it once their time is
        // up. Without a link the due elements are discarded.
        if (link_ >= 0) Deliver(due, now);
        int wait = backlogged ? -1 : camera_->Wait(now);
        // Held elements must be looked at often enough to keep their 50 ms limit.
        if (!held_.empty()) wait = wait < 0 ? 10 : std::min(wait, 10);
        // Queued output is sent as the socket drains; the wait is bounded so
        // a client that takes nothing is noticed.
        const bool sending = link_ >= 0 && !output_.empty();
        if (sending) wait = wait < 0 ? 100 : std::min(wait, 100);
        // Built anew on each pass because the link can change. It stands last so that the poll can
        // leave it out by passing a count of 2.
        pollfd fds[3] = {{wake_, POLLIN, 0}, {listener_, POLLIN, 0}, {link_, short(POLLIN | (sending ? POLLOUT : 0)), 0}};
        lock.unlock();
        ::poll(fds, link_ >= 0 ? 3 : 2, wait < 0 ? 1000 : wait);
        lock.lock();
        if (fds[0].revents) {
            // Reading resets the eventfd; otherwise the next poll would return at once.
            std::uint64_t count;
            [[maybe_unused]] ssize_t n = ::read(wake_, &count, sizeof count);
        }
        // Tried on a timeout as well, not just when the socket has room, because FlushLink is also
        // what notices a stalled client.
        if (link_ >= 0 && !output_.empty()) FlushLink();
        // The old link's end is seen before a new client is taken, so a
        // client that closes and reconnects at once is not turned away.
        if (link_ >= 0 && fds[2].fd == link_ && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) ReadLink(CamNowMs());
        if (fds[1].revents & POLLIN) Accept();
    }
}
