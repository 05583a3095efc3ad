// The camera window's link against the camera simulator: over TCP, TCP with
// UDP frames and USB (simulated cameras behind the camera module library),
// with the simulator's faults.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <functional>

#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"
#include "tools/camsim/CamSim.h"
#include "tools/camsim/CamUsb.h"

namespace {

using Bytes = std::vector<byte>;

struct Received {
    std::uint32_t tag;
    std::uint32_t length;
    Bytes bytes;
};

class CameraLinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        Application->CreateForm(ChooseUsbDeviceForm);
        Application->CreateForm(QM2ConnectForm);
        form = QM2ConnectForm;
        form->AddTagFollower([this](const byte* e, std::uint32_t) {
            const std::uint32_t n = TagGetLength(e);
            received.push_back({TagGetId(e), n, Bytes(e, e + n)});
            // The transport tests keep the conversation out of the way: in
            // the SD-card state every element only reaches the followers.
            if (holdAfterDeviceParams && form->LinkState != lsClosed && TagGetId(e) == Tag::DEVICEPARAMS)
                form->SetLinkState(lsSDCard);
        });
    }
    void TearDown() override
    {
        form->CloseLink();
        Pump(50);
        Application->DestroyForms();
    }

    bool Got(std::uint32_t tag) const
    {
        for (const Received& r : received)
            if (r.tag == tag) return true;
        return false;
    }
    int Count(std::uint32_t tag) const
    {
        int n = 0;
        for (const Received& r : received) n += r.tag == tag;
        return n;
    }

    static void UseTcp(int port, bool udp) { UseCamSim(port, udp); }
    // Connects to the simulator and waits for the device parameters.
    void ConnectTo(VCamSim& sim, bool udp)
    {
        UseTcp(sim.Port(), udp);
        form->ConnOpenBtnClick();
        EXPECT_EQ(form->LinkState, lsTcpConnecting);
        EXPECT_EQ(form->StatusId, 5510029);
        ASSERT_TRUE(WaitUntil([&] { return Got(Tag::DEVICEPARAMS); }));
        EXPECT_EQ(form->LinkState, lsSDCard);
        EXPECT_EQ(form->StatusId, 5510049);
        EXPECT_EQ(form->StatusColour, StatusNavy);
        EXPECT_EQ(form->DeviceParams.DeviceType, 71);
    }
    void ExpectClosed(int statusId)
    {
        EXPECT_TRUE(WaitUntil([&] { return form->LinkState == lsClosed && form->StatusId == statusId; }))
            << "state " << int(form->LinkState) << " status " << form->StatusId;
        EXPECT_EQ(form->StatusColour, StatusRed);
        EXPECT_EQ(form->TcpSocket, InvalidSocket);
        EXPECT_EQ(form->UdpSocket, InvalidSocket);
        EXPECT_EQ(form->LibraryHandle, nullptr);
    }

    ScriptedServices services;
    TQM2ConnectForm* form = nullptr;
    std::vector<Received> received;
    bool holdAfterDeviceParams = true;
};

VCamSimOptions SmallCamera()
{
    VCamSimOptions o;
    o.Model = 71;
    o.Width = 160;
    o.Height = 120;
    o.Fps = 25;
    return o;
}

Bytes Element(std::uint32_t tag, std::uint32_t length)
{
    Bytes e(length);
    TagPutHeader(e.data(), int(length), tag, length);
    for (std::uint32_t k = 8; k < length; ++k) e[k] = byte(k);
    return e;
}

TEST_F(CameraLinkTest, TcpLinkReachesDeviceParamsAndSplitOrCoalescedElementsArriveWholeInOrder)
{
    VCamSim sim(SmallCamera());
    ASSERT_TRUE(sim.Start());
    ConnectTo(sim, false);
    EXPECT_EQ(sim.Orders().front(), Tag::ORD_GETDEVICEPARAMS);

    // Three elements: the first whole with 5 bytes of the second, then the
    // rest of the second and the third in one write.
    const Bytes a = Element(0x81090000, 64), b = Element(0x81060000, 600), c = Element(0x0F015010, 8);
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), c.begin(), c.end());
    received.clear();
    ASSERT_TRUE(sim.SendLink(Bytes(all.begin(), all.begin() + 69)));
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 1; }));
    Pump(30);
    EXPECT_EQ(received.size(), 1u);
    ASSERT_TRUE(sim.SendLink(Bytes(all.begin() + 69, all.end())));
    ASSERT_TRUE(WaitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received[0].bytes, a);
    EXPECT_EQ(received[1].bytes, b);
    EXPECT_EQ(received[2].bytes, c);

    // The simulator's own split and coalesced replies.
    VCamFaults faults;
    faults.SplitBytes = 7;
    sim.SetFaults(faults);
    received.clear();
    form->SendOrder(Tag::ORD_GETCALIB);
    ASSERT_TRUE(WaitUntil([&] { return Got(Tag::CALIB); }));
    faults = {};
    faults.Coalesce = true;
    sim.SetFaults(faults);
    form->SendOrder(Tag::ORD_GETMEASURECONFIG);
    form->SendOrder(Tag::ORD_GETVIEWPARAMS);
    form->SendOrder(Tag::ORD_GETFRAME);
    ASSERT_TRUE(WaitUntil([&] { return Got(Tag::FRAME); }));
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[1].tag, Tag::MEASURECONFIG);
    EXPECT_EQ(received[2].tag, Tag::VIEWPARAMS);
    EXPECT_EQ(received[3].length, received[3].bytes.size());
}

TEST_F(CameraLinkTest, TcpLinkEndsInRedOnPeerCloseAndOnBadLengths)
{
    for (std::uint32_t badLength : {0u, 4u, VTcpStream::BufferSize + 1}) {
        VCamSim sim(SmallCamera());
        ASSERT_TRUE(sim.Start());
        received.clear();
        ConnectTo(sim, false);
        if (badLength == 0) {
            sim.CloseConnection();
        } else {
            VCamFaults faults;
            faults.BadLength = badLength;
            sim.SetFaults(faults);
            form->SendOrder(Tag::ORD_GETCALIB);
        }
        ExpectClosed(5511039);
        EXPECT_FALSE(Got(Tag::CALIB));
    }
}

TEST_F(CameraLinkTest, RefusedConnectAndUnavailableUdpPortFailInRed)
{
    // A port with nobody listening.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    UseTcp(ntohs(a.sin_port), false);
    form->ConnOpenBtnClick();
    ExpectClosed(5511029);

    // The UDP port taken by another socket.
    VCamSim sim(SmallCamera());
    ASSERT_TRUE(sim.Start());
    const int blocker = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in u{};
    u.sin_family = AF_INET;
    u.sin_port = htons(std::uint16_t(sim.Port()));
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&u), sizeof u), 0);
    UseTcp(sim.Port(), true);
    form->ConnOpenBtnClick();
    ExpectClosed(5511019);
    ::close(blocker);

    // Without the socket service no TCP link is tried.
    form->SocketsReady = false;
    form->ConnOpenBtnClick();
    EXPECT_EQ(form->StatusId, 5511019);
    EXPECT_FALSE(sim.WaitForConnection(100) && sim.Orders().size() > 0);
}

TEST_F(CameraLinkTest, UdpFramesArriveWholeFromTheCameraOnly)
{
    VCamSim sim(SmallCamera());
    ASSERT_TRUE(sim.Start());
    sim.SetUdp(4096, 0xFFF0);  // the sequence numbers wrap within the first frames
    ConnectTo(sim, true);
    EXPECT_TRUE(form->UdpSocket != InvalidSocket);
    form->SendOrder(Tag::ORD_UDPSTART);
    ASSERT_TRUE(WaitUntil([&] { return Count(Tag::FRAME) >= 3; }));
    EXPECT_TRUE(Got(Tag::ACK_UDPSTART));
    VFrame frame;
    for (const Received& r : received)
        if (r.tag == Tag::FRAME) {
            EXPECT_EQ(r.length, r.bytes.size());
            EXPECT_TRUE(frame.ReadTag(r.bytes.data()));
            EXPECT_EQ(frame.Width, 160);
        }

    // Datagrams from another sender, or with fragments lost, deliver nothing.
    for (int fault = 0; fault < 2; ++fault) {
        VCamFaults faults;
        if (fault == 0)
            faults.ForeignSender = true;
        else
            faults.DropFragment = 2;
        sim.SetFaults(faults);
        Pump(100);
        const int frames = Count(Tag::FRAME);
        Pump(300);
        EXPECT_EQ(Count(Tag::FRAME), frames) << fault;
    }
    // Duplicated and reordered fragments still complete their frames.
    VCamFaults faults;
    faults.Duplicate = true;
    sim.SetFaults(faults);
    const int before = Count(Tag::FRAME);
    EXPECT_TRUE(WaitUntil([&] { return Count(Tag::FRAME) >= before + 2; }));
    EXPECT_EQ(form->LinkState, lsSDCard);
}

// The received counter counts read events, each datagram one: a burst
// that the window takes many at a time counts every datagram of it, those
// that carry nothing whole included.
TEST_F(CameraLinkTest, ReceivedCounterCountsEveryDatagram)
{
    VCamSim sim(SmallCamera());
    ASSERT_TRUE(sim.Start());
    ConnectTo(sim, true);
    const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sender, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(std::uint16_t(sim.Port()));
    const std::uint32_t before = form->ReceivedCounter;
    // Sent before the window's thread reads any of them.
    const byte junk[16] = {};
    constexpr std::uint32_t kBurst = 200;
    for (std::uint32_t i = 0; i < kBurst; ++i)
        ASSERT_EQ(::sendto(sender, junk, sizeof junk, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
                  ssize_t(sizeof junk));
    ::close(sender);
    EXPECT_TRUE(WaitUntil([&] { return form->ReceivedCounter >= before + kBurst; }))
        << form->ReceivedCounter - before << " of " << kBurst;
    Pump(50);
    EXPECT_EQ(form->ReceivedCounter, before + kBurst);
    EXPECT_EQ(form->RFramesLabel->text(), QString::number(before + kBurst));
}

TEST_F(CameraLinkTest, PartialSendsFinishWhenTheSocketTakesMore)
{
    // A peer that does not read at first: the socket takes part of a large
    // element, the rest goes out on write-ready.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    socklen_t n = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
    UseTcp(ntohs(a.sin_port), false);
    form->ConnOpenBtnClick();
    ASSERT_TRUE(LinkReaches(form, lsWaitDeviceParams));
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    const Bytes big = Element(0x8F081000, 8u << 20);
    EXPECT_TRUE(form->SendTag(big.data()));
    // Orders sent while the socket is still full queue behind it, none lost.
    const std::uint32_t later[] = {Tag::ORD_MAKENUC, Tag::ORD_GETDEVICEPARAMS, Tag::ORD_MAKENUC};
    for (std::uint32_t order : later) EXPECT_TRUE(form->SendOrder(order));
    Bytes got;
    byte chunk[65536];
    ASSERT_TRUE(WaitUntil(
        [&] {
            pollfd p{peer, POLLIN, 0};
            while (::poll(&p, 1, 0) == 1) {
                const ssize_t r = ::recv(peer, chunk, sizeof chunk, 0);
                if (r <= 0) break;
                got.insert(got.end(), chunk, chunk + r);
            }
            return got.size() >= 8 + big.size() + 8 * std::size(later);
        }))
        << got.size() << " of " << 8 + big.size() + 8 * std::size(later) << " bytes reached the peer";
    // The order of the link start, the element whole, then the later orders.
    ASSERT_EQ(got.size(), 8 + big.size() + 8 * std::size(later));
    EXPECT_EQ(TagGetId(got.data()), Tag::ORD_GETDEVICEPARAMS);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), got.begin() + 8));
    for (std::size_t k = 0; k < std::size(later); ++k)
        EXPECT_EQ(TagGetId(got.data() + 8 + big.size() + 8 * k), later[k]) << k;
    ::close(peer);
    ::close(listener);
    ExpectClosed(5511039);
}

TEST_F(CameraLinkTest, UsbLinkThroughDalvexReachesDeviceParamsAndEndsOnLoss)
{
    VCamUsbBackend usb;
    Preferences.ConnectionPrefs.LinkType = 0;
    form->ConnOpenBtnClick();
    EXPECT_EQ(form->LinkState, lsClosed);
    EXPECT_EQ(form->StatusId, 5510309);

    usb.AddCamera(0x3731, 71);
    form->ConnOpenBtnClick();
    EXPECT_EQ(form->StatusId, 5510049);
    ASSERT_TRUE(WaitUntil([&] { return Got(Tag::DEVICEPARAMS); }));
    EXPECT_EQ(form->DeviceParams.DeviceType, 71);
    EXPECT_EQ(usb.Orders().front(), Tag::ORD_GETDEVICEPARAMS);
    usb.Unplug();
    ExpectClosed(5511099);

    // A time-out reported by the library ends the link the same way.
    VCamUsbBackend again;
    again.AddCamera(0x3630, 60);
    form->ConnOpenBtnClick();
    ASSERT_EQ(form->LinkState, lsWaitDeviceParams);
    PostMessage(form->Handle(), WM_USER + 5, DVX_ERR_TIMEOUT, 0);
    ExpectClosed(5511099);
    // Status 0 with progress only reports (a reply of the closed link may
    // still be on its way; in the ready state it changes nothing).
    holdAfterDeviceParams = false;
    form->SetLinkState(lsReady);
    PostMessage(form->Handle(), WM_USER + 5, 0, 40);
    Pump(30);
    EXPECT_EQ(form->LinkState, lsReady);
    EXPECT_TRUE(form->RStatusLabel->text().endsWith(" OK"));
}

TEST_F(CameraLinkTest, UsbChoiceListsCamerasAndCancelOpensNothing)
{
    VCamUsbBackend usb;
    usb.AddCamera(0x3731, 71);
    usb.AddCamera(0x1234, 71);  // no known model: no entry
    usb.AddCamera(0x3731, 71);
    Preferences.ConnectionPrefs.LinkType = 0;
    TChooseUsbDeviceForm* dialog = ChooseUsbDeviceForm;

    QStringList captions;
    std::vector<int> pictures;
    bool okBefore = true, okAfter = false;
    QTimer::singleShot(0, [&] {
        for (int k = 0; k < dialog->DevicesListView->count(); ++k) {
            captions << dialog->DevicesListView->item(k)->text();
            pictures.push_back(dialog->DevicesListView->item(k)->data(TChooseUsbDeviceForm::PictureRole).toInt());
        }
        okBefore = dialog->OkBtn->isEnabled();
        dialog->DevicesListViewDblClick();  // nothing chosen: stays open
        dialog->DevicesListView->setCurrentRow(1);
        okAfter = dialog->OkBtn->isEnabled();
        dialog->CancelBtn->click();
    });
    form->ConnOpenBtnClick();
    EXPECT_EQ(captions, QStringList({"1: BRAQcam qm4", "3: BRAQcam qm4"}));
    EXPECT_EQ(pictures, std::vector<int>({3, 3}));
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(okAfter);
    EXPECT_EQ(form->LinkState, lsClosed);
    EXPECT_EQ(form->LibraryHandle, nullptr);
    EXPECT_TRUE(usb.Orders().empty());

    // OK opens the camera of the chosen entry: its own device index.
    QTimer::singleShot(0, [&] {
        dialog->DevicesListView->setCurrentRow(1);
        dialog->OkBtn->click();
    });
    form->ConnOpenBtnClick();
    EXPECT_EQ(dialog->ChosenIndex, 2);
    EXPECT_NE(form->LibraryHandle, nullptr);
    EXPECT_EQ(form->LinkState, lsWaitDeviceParams);
    EXPECT_TRUE(WaitUntil([&] { return Got(Tag::DEVICEPARAMS); }));
    form->ConnCloseBtnClick();  // before the cameras go
    EXPECT_EQ(form->StatusId, 5510019);
}

}  // namespace
