#pragma once
// The camera behind the simulator's transports: answers each order as a
// camera does (GET with the object, SET with the object echoed, saves and
// stream start/stop with the order's acknowledgement, the user settings
// as CamSettings.h keeps them, ORD_MAKENUC with
// NUCDONE after a delay between shutter notices, ORD_SETDATAMODE with
// DATAMODE, ORD_SHUTTERCLOSE and ORD_SHUTTEROPEN with the shutter's notice;
// while the shutter is closed every frame shows its even surface) and sends
// frames at its rate while a stream runs. It keeps no
// clock of its own: callers pass the millisecond time.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/records/Frame.h"
#include "tools/camsim/CamFirmware.h"
#include "tools/camsim/CamBias.h"
#include "tools/camsim/CamFlatField.h"
#include "tools/camsim/CamPhoto.h"
#include "tools/camsim/CamProfile.h"
#include "tools/camsim/CamRecording.h"
#include "tools/camsim/CamSDCard.h"
#include "tools/camsim/CamSettings.h"

// Where an element goes: the order's link (TCP or USB) or the UDP socket.
enum class CamChannel {
    Link,
    Udp
};

struct VCamReply {
    CamBytes Element;
    CamChannel Channel = CamChannel::Link;
};

enum class CamPattern {
    Gradient,
    Uniform
};

// A camera looking at a black body: every frame is even at the shutter's
// level while the shutter is closed and at the black body's while it is
// open, with noise up to Noise codes whose sum over a row pair of even x
// and x + 1 is zero, so a window of even width at even x keeps the mean.
struct VCamShutterLevels {
    int Closed = 1000;
    int Open = 3000;
    int Noise = 8;
};

class VCamCamera {
public:
    explicit VCamCamera(const VCamProfile& profile);

    // Settings; change them between calls only.
    double Fps = 10.0;  // 0.001 .. 10,000; any other sends no frames
    CamPattern Pattern = CamPattern::Gradient;
    std::uint32_t ReplyDelayMs = 0;        // before every reply
    std::uint32_t NucDelayMs = 300;        // from ORD_MAKENUC to NUCDONE
    std::set<std::uint32_t> SilentOrders;  // received but never answered
    bool Stalled = false;                  // nothing answered, no frames
    std::optional<VCamShutterLevels> ShutterLevels;
    // What the photo camera of a model that has one answers to ORD_GETPHOTO.
    CamPhotoFault PhotoFault = CamPhotoFault::None;
    static constexpr int PhotoWidth = 160, PhotoHeight = 120;
    // The memory card, the camera's own recording and the firmware receiver.
    VCamSDCard SDCard;
    VCamRecording Recording;
    VCamFirmware Firmware;
    // The closed shutter shows the detector bias of the calibration's VSKIM.
    std::optional<VCamBias> Bias;
    // Raw frames of a flat field, and its correction data for ORD_GETNUC2P.
    void SetFlatField(std::optional<VCamFlatField> field);

    // One order element of length bytes received at now; replies due at
    // once are appended to out, later ones come from Due.
    void Order(const std::uint8_t* element, std::uint32_t length, std::uint32_t now, std::vector<VCamReply>& out);
    // Replies and frames due at now.
    void Due(std::uint32_t now, std::vector<VCamReply>& out);
    // Milliseconds until something is due; -1 when nothing is.
    int Wait(std::uint32_t now) const;
    // The link went: stream and pending replies end.
    // Frame deadlines dropped because the camera woke too late for them.
    std::uint64_t FramesSkipped() const { return framesSkipped_; }
    // Frame deadlines passed so far, whether a frame was made for them or
    // they were dropped.
    std::uint64_t FrameDeadlines() const { return framesMade_ + framesSkipped_; }
    void LinkClosed();
    // ORD_DISCONNECT arrived: the link is to be closed.
    bool DisconnectRequested() const { return disconnect_; }
    bool Streaming() const { return stream_ != Stream::None; }
    int DataMode() const { return dataMode_; }
    bool ShutterClosed() const { return shutterClosed_; }

    // One FRAME element in the current data mode.
    CamBytes MakeFrame();

private:
    enum class Stream {
        None,
        Link,
        Udp
    };
    void Reply(std::uint32_t due, CamBytes element, CamChannel channel = CamChannel::Link);
    void Store(const CamBytes& element);
    CamBytes Stored(std::uint32_t tag) const;
    void StartStream(Stream stream, std::uint32_t now);
    // The frame deadline moved on by n frame periods.
    void AdvanceFrame(std::uint64_t n);

    VCamProfile profile_;
    VCamSettings settings_;
    std::map<std::uint32_t, CamBytes> objects_;
    std::multimap<std::uint32_t, VCamReply> pending_;  // by due time
    Stream stream_ = Stream::None;
    // The next frame's deadline: whole milliseconds and the nanoseconds
    // beyond, so that a period of no whole milliseconds keeps its rate.
    std::uint32_t nextFrame_ = 0;
    std::uint32_t nextFrameNs_ = 0;
    std::uint32_t frameNumber_ = 0;
    std::uint64_t framesSkipped_ = 0;
    std::uint64_t framesMade_ = 0;
    int dataMode_ = 0;
    std::int32_t nucLevel_ = 1;
    std::uint32_t lampOnMs_[2] = {0, 0};
    bool disconnect_ = false;
    bool shutterClosed_ = false;
    // The samples of the last frame made, with what they were made for.
    VSamplePlane plane_;
    int planeMode_ = -1;
    CamPattern planePattern_ = CamPattern::Gradient;
    bool planeShutter_ = false;
    std::optional<VCamFlatField> flatField_;
};
