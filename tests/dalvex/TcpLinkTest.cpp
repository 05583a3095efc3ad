// Links over TCP through libdalvex.so, against a peer on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/dalvex/DalvexTestSupport.h"

using namespace dalvex_test;

namespace {

// Fixture that opens a link to a local peer and closes it again. The mode is set without a handle
// and so outlasts a link, which is why it is put back to framed both before and after a test: one
// that switches to raw must not affect the next.
class DalvexTcp : public testing::Test {
protected:
    void SetUp() override { DVX_SetMode(DVX_MODE_FRAMED); }
    void TearDown() override { DVX_SetMode(DVX_MODE_FRAMED); }

    // Connects to the peer and waits until the link runs.
    DeviceContext* Open(LoopbackPeer& peer, RecordingWindow& window)
    {
        DeviceContext* handle = nullptr;
        const ConnectParams params = peer.Params();
        const DvxWindow w = window.Handle();
        // A result of 0 means that the connect was started. How it went arrives later as a status,
        // as ClosedPortReportsDeviceNotFound shows. The checks are EXPECT because ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_EQ(DVX_Connect(&handle, &params, &w, kDataMessage, kStatusMessage), 0);
        EXPECT_NE(handle, nullptr);
        EXPECT_TRUE(peer.Accept());
        EXPECT_TRUE(window.WaitForStatus(0));
        return handle;
    }

    // Disconnects and checks that nothing is posted afterwards.
    void Close(DeviceContext*& handle, RecordingWindow& window)
    {
        EXPECT_EQ(DVX_Disconnect(&handle), 0);
        EXPECT_EQ(handle, nullptr);
        // The window is closed before the pause, so a message posted during those 30 ms counts as
        // late.
        window.Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(window.LatePosts(), 0);
    }
};

using Statuses = std::vector<std::pair<int, int>>;

}  // namespace

TEST_F(DalvexTcp, FramedMessagesBothWays)
{
    LoopbackPeer peer;
    RecordingWindow window;
    DeviceContext* handle = Open(peer, window);

    Bytes big(40000);
    // The pattern repeats after 256 bytes, so lost or shifted bytes inside the message show up in
    // the comparison.
    for (std::size_t k = 0; k < big.size(); ++k) big[k] = std::uint8_t(k * 13);
    // Noise before a head is skipped; messages back to back in one write
    // are cut apart.
    ASSERT_TRUE(peer.Send(Concat({Framed(Text("abc")), Text("noise"), Framed({}), Framed(big)})));
    ASSERT_TRUE(window.WaitForData(3));
    const std::vector<Posted> data = window.Data();
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0].lParam, 3);
    EXPECT_EQ(data[0].data, Text("abc"));
    // A message without payload is still delivered: its length is 0, but wParam is not.
    EXPECT_EQ(data[1].lParam, 0);
    EXPECT_NE(data[1].wParam, 0u);
    EXPECT_EQ(data[2].lParam, 40000);
    EXPECT_EQ(data[2].data, big);

    EXPECT_EQ(DVX_SendData(handle, "hello", 5), 0);
    // A framed message adds 8 bytes before the payload and 8 after it: 8 + 5 + 8 = 21. The raw
    // send below adds nothing and puts 3 bytes on the wire.
    EXPECT_EQ(peer.Receive(21), Framed(Text("hello")));
    EXPECT_EQ(DVX_SendRawData(handle, "xyz", 3), 0);
    EXPECT_EQ(peer.Receive(3), Text("xyz"));

    Close(handle, window);
    EXPECT_EQ(window.Statuses(), (Statuses{{0, 0}}));
}

TEST_F(DalvexTcp, RawElementsAreDeliveredWholeWithTheTick)
{
    // Set before the link is opened, so that it receives in raw mode from its first byte.
    DVX_SetMode(DVX_MODE_RAW);
    LoopbackPeer peer;
    // The flag goes with raw mode, where lParam carries the tick and not the length of the
    // message.
    RecordingWindow window(true);
    DeviceContext* handle = Open(peer, window);

    const Bytes ten = Element(0xF0100000, 10);
    const Bytes small = Element(0x70100100, 12);
    const Bytes large = Element(0xF0D00000, 3 * 1024 * 1024 + 4);
    const std::uint32_t before = NowMs();
    ASSERT_TRUE(peer.Send(ten));
    // One write holds a whole element and the start of the next, so the cut between them has to
    // come from the length field and not from how the bytes arrive.
    ASSERT_TRUE(peer.Send(Concat({small, Bytes(large.begin(), large.begin() + 100000)})));
    ASSERT_TRUE(peer.Send(Bytes(large.begin() + 100000, large.end())));
    ASSERT_TRUE(window.WaitForData(3));
    const std::uint32_t after = NowMs();
    const std::vector<Posted> data = window.Data();
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0].data, ten);
    EXPECT_EQ(data[1].data, small);
    EXPECT_EQ(data[2].data, large);
    for (const Posted& p : data) {
        // Unsigned differences stay right when the 32-bit tick wraps: from 0xFFFFFFF0 to 0x10 is
        // 32. A tick taken before the send would give a huge number and fail.
        EXPECT_LE(std::uint32_t(p.lParam) - before, after - before);
    }

    // Raw sends put the element on the wire as it stands.
    const Bytes order = Element(0xF8110000, 600);
    EXPECT_EQ(DVX_SendData(handle, order.data(), unsigned(order.size())), 0);
    EXPECT_EQ(peer.Receive(order.size()), order);
    Close(handle, window);
}

TEST_F(DalvexTcp, SlowBodyReportsProgressThenHundredAndZero)
{
    LoopbackPeer peer;
    RecordingWindow window;
    DeviceContext* handle = Open(peer, window);

    // A message that arrives at once reports nothing.
    ASSERT_TRUE(peer.Send(Framed(Text("quick"))));
    ASSERT_TRUE(window.WaitForData(1));
    EXPECT_EQ(window.Statuses(), (Statuses{{0, 0}}));

    // 800 bytes of body in eight pieces, 100 ms apart.
    Bytes payload(800);
    for (std::size_t k = 0; k < payload.size(); ++k) payload[k] = std::uint8_t(k);
    const Bytes frame = Framed(payload);
    // The 8 bytes of the head go first, so the receiver knows the length before the slow body
    // starts. The last 8 bytes of the frame follow after the loop.
    ASSERT_TRUE(peer.Send(Bytes(frame.begin(), frame.begin() + 8)));
    for (int piece = 0; piece < 8; ++piece) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(peer.Send(Bytes(frame.begin() + 8 + piece * 100, frame.begin() + 8 + (piece + 1) * 100)));
    }
    ASSERT_TRUE(peer.Send(Bytes(frame.end() - 8, frame.end())));
    ASSERT_TRUE(window.WaitForData(2));

    const Statuses statuses = window.Statuses();
    // Five is the least possible: the opening (0, 0), two reports of progress, (0, 100) and the
    // closing (0, 0).
    ASSERT_GE(statuses.size(), 5u);
    EXPECT_EQ(statuses.front(), std::make_pair(0, 0));
    EXPECT_EQ(statuses[statuses.size() - 2], std::make_pair(0, 100));
    EXPECT_EQ(statuses.back(), std::make_pair(0, 0));
    // In between: progress every 200 ms or so, rising.
    int last = 0;
    // Leaves out the first status and the last two. The sum on the left avoids subtracting from an
    // unsigned size.
    for (std::size_t k = 1; k + 2 < statuses.size(); ++k) {
        EXPECT_EQ(statuses[k].first, 0);
        EXPECT_GE(statuses[k].second, std::max(last, 1));
        EXPECT_LE(statuses[k].second, 100);
        last = statuses[k].second;
    }
    // The body takes about 800 ms, which at one report per 200 ms makes about four. The range from
    // 2 to 5 leaves room for a busy machine.
    EXPECT_GE(statuses.size() - 3, 2u);
    EXPECT_LE(statuses.size() - 3, 5u);
    // The message comes after the closing (0, 0).
    const std::vector<Posted> all = window.All();
    // All holds statuses and data in the order they were posted, so the last entry shows which
    // came last.
    EXPECT_EQ(all.back().message, kDataMessage);
    EXPECT_EQ(window.Data()[1].data, payload);
    Close(handle, window);
}

TEST_F(DalvexTcp, StalledBodyEndsTheLinkWithTimeout)
{
    LoopbackPeer peer;
    RecordingWindow window;
    DeviceContext* handle = Open(peer, window);

    const Bytes frame = Framed(Bytes(100, 7));
    const std::uint32_t start = NowMs();
    // Sends 30 of the 116 bytes, the head and 22 bytes of the body, and then nothing more.
    ASSERT_TRUE(peer.Send(Bytes(frame.begin(), frame.begin() + 30)));
    ASSERT_TRUE(window.WaitForStatus(DVX_ERR_TIMEOUT));
    // The clock started before the send, so this is a lower bound: the link must not give up on a
    // stalled body in less than half a second.
    EXPECT_GE(NowMs() - start, 500u);
    EXPECT_EQ(window.Statuses(), (Statuses{{0, 0}, {850, 0}}));
    EXPECT_TRUE(window.Data().empty());
    // The handle stays valid until it is disconnected.
    Close(handle, window);
}

TEST_F(DalvexTcp, BadMessagesEndTheLink)
{
    Bytes badChecksum = Framed(Text("payload"));
    // The word has 7 letters, so 8 + 7 is the first byte after the payload. One flipped bit there
    // leaves the text intact and spoils the check.
    badChecksum[8 + 7] ^= 1;
    // The raw rows claim lengths of 0xFFFFFFFF, of 0x00800001 = 8388609, and of 4, which is less
    // than the 8 bytes that tag and length take by themselves.
    const struct {
        int mode;
        Bytes bytes;
        int code;
    } table[] = {
        {DVX_MODE_FRAMED, badChecksum, DVX_ERR_CHECKSUM},
        // Longer than the receive buffer, and shorter than its own head.
        {DVX_MODE_RAW, {0xF0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, DVX_ERR_INVALID_BUFFER},
        {DVX_MODE_RAW, {0xF0, 0, 0, 0, 0, 0x80, 0, 1}, DVX_ERR_INVALID_BUFFER},
        {DVX_MODE_RAW, {0xF0, 0, 0, 0, 0, 0, 0, 4}, DVX_ERR_INVALID_BUFFER},
        {DVX_MODE_FRAMED, {0xFF, 0xFF, 0, 0, 0, 0x80, 0, 0}, DVX_ERR_INVALID_BUFFER},
    };
    // An error ends the link, so a row needs its own peer, window and handle. The mode is set
    // before the link is opened.
    for (const auto& row : table) {
        SCOPED_TRACE(row.code);
        DVX_SetMode(row.mode);
        LoopbackPeer peer;
        RecordingWindow window(row.mode == DVX_MODE_RAW);
        DeviceContext* handle = Open(peer, window);
        ASSERT_TRUE(peer.Send(row.bytes));
        ASSERT_TRUE(window.WaitForStatus(row.code));
        EXPECT_EQ(window.Statuses(), (Statuses{{0, 0}, {row.code, 0}}));
        EXPECT_TRUE(window.Data().empty());
        Close(handle, window);
    }
}

TEST_F(DalvexTcp, ClosedPortReportsDeviceNotFound)
{
    LoopbackPeer peer;
    // The peer's port is still known but nothing listens on it, so the connect is refused.
    peer.CloseListener();
    RecordingWindow window;
    DeviceContext* handle = nullptr;
    const ConnectParams params = peer.Params();
    const DvxWindow w = window.Handle();
    ASSERT_EQ(DVX_Connect(&handle, &params, &w, kDataMessage, kStatusMessage), 0);
    ASSERT_TRUE(window.WaitForStatus(DVX_ERR_DEVICE_NOT_FOUND));
    // The (0, 0) comes ahead of the error here too, so that status alone does not prove that a
    // peer was reached.
    EXPECT_EQ(window.Statuses(), (Statuses{{0, 0}, {950, 0}}));
    Close(handle, window);
}

TEST_F(DalvexTcp, PortOutsideTheRangeIsRefused)
{
    RecordingWindow window;
    const DvxWindow w = window.Handle();
    // Cut to 16 bits these would pass as ports 65535, 0 and 80, so the range has to be checked on
    // the full number.
    for (int port : {-1, 65536, 0x10000 + 80}) {
        ConnectParams params{};
        params.type = DVX_TRANSPORT_TCP;
        params.ipAddress[0] = 127;
        params.ipAddress[3] = 1;
        params.tcpPort = port;
        // Starts as a non-null value that must not be used, to show that a refused connect sets
        // the handle to null.
        DeviceContext* handle = reinterpret_cast<DeviceContext*>(0x10);
        EXPECT_EQ(DVX_Connect(&handle, &params, &w, kDataMessage, kStatusMessage), DVX_ERR_INVALID_ARGUMENT);
        EXPECT_EQ(handle, nullptr);
    }
    // The refusal is reported by the return value alone and nothing is posted.
    EXPECT_TRUE(window.All().empty());
}

TEST_F(DalvexTcp, PeerClosingEndsTheLink)
{
    LoopbackPeer peer;
    RecordingWindow window;
    DeviceContext* handle = Open(peer, window);
    peer.CloseConnection();
    ASSERT_TRUE(window.WaitForStatus(DVX_ERR_CONNECTION_LOST));
    EXPECT_EQ(window.Statuses(), (Statuses{{0, 0}, {990, 0}}));

    // Sends on the handle fail too, once the system has seen the reset.
    int rc = 0;
    // The first sends may still succeed because the system accepts the bytes before it learns of
    // the reset. Fifty tries with 10 ms between them allow about half a second.
    for (int attempt = 0; attempt < 50 && rc == 0; ++attempt) {
        rc = DVX_SendData(handle, "x", 1);
        if (rc == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(rc, DVX_ERR_CONNECTION_LOST);
    Close(handle, window);
}

TEST_F(DalvexTcp, DisconnectWhileTheConnectIsPending)
{
    // A listener whose accept queue is full drops further connects, so ours
    // stays pending for as long as the test wants.
    LoopbackPeer peer(0);
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(peer.Port()));
    ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Waits until the filler's own connect is through, so that it occupies the queue before the
    // library tries.
    pollfd p{filler, POLLOUT, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);

    RecordingWindow window;
    DeviceContext* handle = nullptr;
    const ConnectParams params = peer.Params();
    const DvxWindow w = window.Handle();
    ASSERT_EQ(DVX_Connect(&handle, &params, &w, kDataMessage, kStatusMessage), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(window.All().empty());  // still connecting

    // The connect's wait has no time-out of its own: a disconnect that
    // waited on it would wait for the system to give up the connect.
    const std::uint32_t start = NowMs();
    EXPECT_EQ(DVX_Disconnect(&handle), 0);
    EXPECT_LT(NowMs() - start, std::uint32_t(kEventWaitMs));
    window.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // A connect that is given up posts nothing at all, neither the opening (0, 0) nor an error.
    EXPECT_TRUE(window.All().empty());
    ::close(filler);
}

TEST_F(DalvexTcp, NoPostAfterDisconnectWhileMessagesFlow)
{
    // The second window refuses every data post: the library frees those
    // buffers (a leak fails the test under the leak checker).
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        LoopbackPeer peer;
        RecordingWindow window(false, refuse);
        DeviceContext* handle = Open(peer, window);
        std::atomic<bool> stop{false};
        // Keeps messages flowing while the main thread disconnects. The loop ends on the flag, on
        // a failed send or after 100000 messages.
        std::thread sender([&] {
            const Bytes message = Framed(Bytes(300, 1));
            for (int k = 0; k < 100000 && !stop; ++k)
                if (!peer.Send(message)) break;
        });
        // Fifty deliveries show that the stream is running before the link is closed. This is
        // EXPECT because an ASSERT would leave the function with the thread still joinable, and
        // destroying such a thread terminates the program.
        EXPECT_TRUE(window.WaitForData(50));
        Close(handle, window);
        // The flag and the closed connection both make the sender stop, so the join cannot hang on
        // a long run of sends. The thread uses the peer by reference and has to end before the
        // peer goes out of scope.
        stop = true;
        peer.CloseConnection();
        sender.join();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Looks again after a further 50 ms, since Close checked while the peer was still sending.
        EXPECT_EQ(window.LatePosts(), 0);
    }
}
