#pragma once
// The camera simulator on the loopback interface: a TCP server on
// 127.0.0.1 that answers orders as one camera does, and a UDP sender that
// sends the frames of a UDP stream to the client's port in head and
// fragment datagrams. Faults can be switched on while it runs; every order
// received is recorded. One thread serves the one connection at a time.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/camsim/CamCamera.h"

struct VCamSimOptions {
    int Model = 71;
    int Port = 0;  // 0: one free for both TCP and UDP
    double Fps = 10.0;
    int Width = 0, Height = 0;  // 0: the model's frame size
    CamPattern Pattern = CamPattern::Gradient;
    std::uint32_t ReplyDelayMs = 0;
    std::uint32_t NucDelayMs = 300;
    bool ConfigProfile = false;  // the configuration profile (CamConfig.h)
    std::int32_t FirmwareVersion = 0;  // the camera's firmware version; 0: the profile's
};

// Faults; each stays on until cleared unless said otherwise.
struct VCamFaults {
    // TCP
    std::size_t SplitBytes = 0;   // each element written in pieces of this size
    bool Coalesce = false;        // elements held back and written together
    std::uint32_t BadLength = 0;  // the next element announces this length (once)
    std::set<std::uint32_t> SilentOrders;
    bool Stall = false;              // no reply and no frame any more
    std::uint32_t CloseOnOrder = 0;  // this order closes the connection at once
    // UDP
    int DropFragment = -1;   // this fragment index of every element is lost
    bool Duplicate = false;  // every fragment sent twice
    bool Reorder = false;    // fragments in reverse order
    bool FragmentBeforeHead = false;
    bool OversizeCount = false;     // the head announces more than fits 10 MiB
    bool OversizeDatagram = false;  // one datagram longer than 10,240 bytes
    bool ForeignSender = false;     // datagrams come from 127.0.0.2
};

class VCamSim {
public:
    explicit VCamSim(VCamSimOptions options = {});
    ~VCamSim();
    VCamSim(const VCamSim&) = delete;
    VCamSim& operator=(const VCamSim&) = delete;

    // Binds and starts serving; false (with Error()) when the port is taken
    // or the model has no profile.
    bool Start();
    void Stop();
    int Port() const { return port_; }
    const std::string& Error() const { return error_; }

    void SetFaults(const VCamFaults& faults);
    // Fragment size of the UDP datagrams and the next sequence number.
    void SetUdp(std::uint32_t fragmentSize, std::uint16_t nextSequence);
    // Changes the camera's reply delays.
    void SetDelays(std::uint32_t replyMs, std::uint32_t nucMs);
    // The black-body scene of the camera (none: the pattern).
    void SetShutterLevels(std::optional<VCamShutterLevels> levels);
    // The detector-bias model behind the closed shutter (none: off); like
    // the levels, set once the simulator has started.
    void SetBias(std::optional<VCamBias> bias);
    // The flat field of raw frames and its correction data (none: the pattern).
    void SetFlatField(std::optional<VCamFlatField> field);

    // Orders received on every link so far, in order.
    std::vector<std::uint32_t> Orders() const;
    // The whole elements received of one order, in order; orders longer
    // than 1 KiB (firmware data) are recorded by tag only, except
    // ORD_SETNUC2P, kept whole.
    std::vector<CamBytes> OrderElements(std::uint32_t order) const;
    // Waits at most ms for the order; true when it came. The default is
    // long enough for a sanitised client on a loaded machine.
    bool WaitForOrder(std::uint32_t order, int ms = 30000) const;
    bool WaitForConnection(int ms = 30000) const;
    bool Connected() const;
    // FRAME elements sent so far: handed whole to the TCP socket, or sent
    // as datagrams. Frames still queued when a link goes do not count.
    std::uint64_t FramesSent() const { return framesSent_; }
    // The count with the moment on the steady clock the last of them went,
    // and the frame deadlines the camera dropped because it woke too late.
    struct SentCount {
        std::uint64_t Frames = 0;
        std::uint64_t Skipped = 0;
        std::chrono::steady_clock::time_point At;
    };
    SentCount FramesSentAt() const;
    // The frame deadlines passed on the camera's millisecond clock, read when
    // the camera last made a frame: the grid the stream keeps, whatever a
    // busy machine delays.
    struct Deadlines {
        std::uint64_t Passed = 0;
        std::uint32_t AtMs = 0;
    };
    Deadlines FrameDeadlinesAt() const;

    // Bytes written to the client as they stand (split, bad or coalesced
    // elements made by hand); false without a connection.
    bool SendLink(const CamBytes& bytes);
    // One datagram to the client's UDP port, from 127.0.0.1 or 127.0.0.2.
    bool SendDatagram(const CamBytes& datagram, bool foreign = false);
    // Drops the connection without a word.
    void CloseConnection();

    // Runs f on the camera under the simulator's lock: the memory card, the
    // recording and the firmware receiver are set up and read this way.
    void WithCamera(const std::function<void(VCamCamera& camera)>& f);

    // Called on the server thread for every order: its text for a log.
    std::function<void(const std::string&)> OnOrder;

private:
    void Run();
    void Accept();
    void ReadLink(std::uint32_t now);
    void Deliver(std::vector<VCamReply>& replies, std::uint32_t now);
    bool WriteLink(const std::uint8_t* data, std::size_t size);
    void FlushLink();
    void Wake();
    void SendElementUdp(const CamBytes& element);
    // A frame ends at the end of what is queued for the link; frames whose
    // last byte the socket has taken are counted as sent.
    void QueueFrameEnd();
    void CountSentFrames();
    void FrameSent();
    void DropLink();

    VCamSimOptions options_;
    VCamProfile profile_;
    std::unique_ptr<VCamCamera> camera_;
    VCamFaults faults_;
    std::uint32_t fragmentSize_ = 8192;
    std::uint16_t sequence_ = 0;
    int port_ = 0;
    std::string error_;
    int listener_ = -1, link_ = -1, udp_ = -1, foreignUdp_ = -1, wake_ = -1;
    std::uint8_t clientIp_[4] = {127, 0, 0, 1};
    CamBytes received_;
    CamBytes held_;                        // coalesced elements waiting
    CamBytes output_;                      // bytes the link has not taken yet
    std::uint64_t linkBytesOut_ = 0;       // bytes the link's sockets have taken
    std::deque<std::uint64_t> frameEnds_;  // of frames queued, in those bytes
    std::size_t heldFrames_ = 0;           // frames among the coalesced elements
    std::uint32_t outputMovedAt_ = 0;
    std::uint32_t heldSince_ = 0;
    std::vector<std::uint32_t> orders_;
    std::vector<CamBytes> orderElements_;
    bool stop_ = false;
    std::atomic<std::uint64_t> framesSent_{0};
    std::chrono::steady_clock::time_point lastFrameSent_;
    Deadlines deadlines_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::thread thread_;
};

// Milliseconds of the simulator's clock.
std::uint32_t CamNowMs();
