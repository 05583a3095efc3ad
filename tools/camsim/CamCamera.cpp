/*
 * Turns order elements into timed replies and makes the frames of a stream. Order updates the
 * camera's state and queues each answer in pending_ under its due time, and Due then hands over
 * what is ripe and at most one frame per call. Wait tells the caller how long it may sleep, under
 * the same conditions as Due. The objects that GET orders return live in objects_, filled by the
 * constructor and replaced by SET orders. MakeFrame reads the shutter, data mode, lamps and
 * calibration the orders left, so an order can show in the next frame while its reply is still
 * waiting.
 */
#include "tools/camsim/CamCamera.h"

#include <algorithm>
#include <cmath>

#include "core/device/Alarms.h"
#include "core/device/CameraModels.h"
#include "core/device/DeviceSettings.h"
#include "core/device/MeasureConfig.h"
#include "core/device/NucData.h"
#include "core/device/RTCSettings.h"
#include "core/records/AreasList.h"
#include "core/records/Frame.h"
#include "core/records/ViewParams.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "core/thermal/Calib.h"
#include "core/thermal/MeasureParams.h"
#include "platform/base/Clock.h"
#include "tools/camsim/CamBias.h"
#include "tools/camsim/CamConfig.h"

using namespace Tag;

namespace {

// Frame rates the stream runs at; any other (or not a number) sends no frames.
constexpr double kMinFps = 0.001, kMaxFps = 10000.0;

// Raw code of a temperature in the simulated calibration.
constexpr double kRawAtZero = 4000.0;
constexpr double kRawPerDegree = 100.0;
constexpr double kShutterDegrees = 20.0;

VCalib SimulatedCalib(const VCamProfile& profile)
{
    VCalib c;
    c.Model = 1;
    c.Range = 0;
    c.Lens = 0;
    c.TMin = profile.Params.Ranges[0].TMin;
    c.TMax = profile.Params.Ranges[0].TMax;
    c.VFid0 = 3.3f;
    c.VSkim0 = 2.0f;
    c.DeviceType = std::int8_t(profile.Model);
    c.DeviceSerial = profile.Params.DeviceSerial;
    // Entry i is the temperature of raw code 256 * i, the inverse of the formula in MakeFrame:
    // entry 0 is -40 degrees and entry 25 (code 6400) is 24. Change both together, or the picture
    // no longer reads as the temperatures it was drawn with.
    for (int i = 0; i < VCalib::TableSize; ++i) c.Table[i] = float((256.0 * i - kRawAtZero) / kRawPerDegree);
    return c;
}

std::uint32_t ChildValue(const std::uint8_t* element, std::uint32_t tag, std::uint32_t fallback)
{
    // A value needs 12 bytes, 8 of header and 4 of number; a shorter child counts as absent and
    // gives the fallback.
    const std::uint8_t* c = TagFindChild(element, tag, true);
    return c && TagGetLength(c) >= 12 ? TagGetU32(c) : fallback;
}

}  // namespace

// SDCard is declared before profile_ and so is built first; it has to take the constructor's
// argument, as profile_ does not exist yet at that point.
VCamCamera::VCamCamera(const VCamProfile& profile)
    : SDCard(SimulatedCalib(profile)), profile_(profile), settings_(profile)
{
    Store(CamElement(profile_.Params));
    Store(CamElement(SimulatedCalib(profile_)));
    VMeasureParams measure;
    Store(CamElement(measure));
    VMeasureConfig config;
    config.RangeIdx = config.LensIdx = config.Resolution = 0;
    Store(CamElement(config));
    VAlarmsConfig alarms;
    alarms.LowLimit = 0;
    alarms.HighLimit = 80;
    Store(CamElement(alarms));
    Store(CamElement(VAlarmsOutput()));
    // A display range round the pattern's temperatures that follows the scene.
    VViewParams view;
    view.SubRangeAuto = true;
    view.SubRangeMin = 0;
    view.SubRangeMax = 100;
    Store(CamElement(view));
    Store(CamElement(VAreasList()));
    Store(CamElement(VRecordSettings()));
    VNucData nuc;
    Store(CamElement(nuc));
}

void VCamCamera::SetFlatField(std::optional<VCamFlatField> field)
{
    // An empty field ends the flat frames but leaves the stored correction data as it is, until
    // another NUC element replaces it.
    flatField_ = field;
    if (field) Store(CamFlatFieldNuc(profile_.Width, profile_.Height, *field));
}

void VCamCamera::Store(const CamBytes& element)
{
    if (element.size() >= 8) objects_[TagGetId(element.data())] = element;
}

CamBytes VCamCamera::Stored(std::uint32_t tag) const
{
    auto it = objects_.find(tag);
    return it == objects_.end() ? CamBytes() : it->second;
}

void VCamCamera::Reply(std::uint32_t due, CamBytes element, CamChannel channel)
{
    // Replies with the same due time keep the order they were queued in, which std::multimap
    // guarantees for equal keys; ORD_MAKENUC relies on it.
    if (!element.empty()) pending_.emplace(due, VCamReply{std::move(element), channel});
}

void VCamCamera::StartStream(Stream stream, std::uint32_t now)
{
    stream_ = stream;
    // One millisecond after the acknowledgement is due, so that the acknowledgement goes out ahead
    // of the first frame.
    nextFrame_ = now + ReplyDelayMs + 1;
    nextFrameNs_ = 0;
}

void VCamCamera::AdvanceFrame(std::uint64_t n)
{
    // The period is kept in nanoseconds and the part below a millisecond is carried over. At 30
    // frames per second it is 33333333, so the deadline moves by 33, 33, 33 and then 34 ms. Fps
    // must be in range here, which Due checks before it calls.
    const std::uint64_t period = std::max<std::uint64_t>(1, std::uint64_t(std::llround(1e9 / Fps)));
    const std::uint64_t ns = nextFrameNs_ + n * period;
    nextFrame_ += std::uint32_t(ns / 1000000);
    nextFrameNs_ = std::uint32_t(ns % 1000000);
}

void VCamCamera::Order(const std::uint8_t* e, std::uint32_t length, std::uint32_t now, std::vector<VCamReply>& out)
{
    if (!e || length < 8 || Stalled) return;
    const std::uint32_t tag = TagGetId(e);
    // A silent order is dropped before it has any effect: neither the stored objects nor the
    // shutter or stream change.
    if (SilentOrders.count(tag)) return;
    const std::uint32_t due = now + ReplyDelayMs;
    auto reply = [&](CamBytes element) { Reply(due, std::move(element)); };
    // The first receiver that returns true ends the search, and the orders below are not tried.
    // The card's callback also gives a delay of its own, which is added to the usual one.
    if (Firmware.Order(e, length, reply) || Recording.Order(e, length, now, reply) ||
        SDCard.Order(e, length, [&](std::uint32_t delay, CamBytes element) { Reply(due + delay, std::move(element)); })) {
        Due(now, out);
        return;
    }
    // GET orders and the objects that answer them.
    static const std::map<std::uint32_t, std::uint32_t> kGets = {
        {ORD_GETDEVICEPARAMS, DEVICEPARAMS},
        {ORD_GETRECORDSETTINGS, RECORDSETTINGS},
        {ORD_GETMEASUREPARAMS, MEASUREPARAMS},
        {ORD_GETVIEWPARAMS, VIEWPARAMS},
        {0x0F032800u /* ORD_GETAREAS */, AREASLIST},
        {ORD_GETCALIB, CALIB},
        {ORD_GETMEASURECONFIG, MEASURECONFIG},
        {ORD_GETALARMSCONFIG, ALARMSCONFIG},
        {ORD_GETALARMSOUTPUT, ALARMSOUTPUT},
        {ORD_GETNUC2P, NUC},
    };
    if (auto get = kGets.find(tag); get != kGets.end()) {
        // An object with nothing in it (no areas) is an empty container.
        const CamBytes stored = Stored(get->second);
        Reply(due, stored.empty() ? CamBareElement(get->second) : stored);
    } else if (tag == ORD_GETDEVICESETTINGS) {
        Reply(due, settings_.Get(now));
    } else if (tag == ORD_SETDEVICESETTINGS) {
        if (length >= 16) Reply(due, settings_.Set(TagFirstChild(e), now));
    } else if (tag == ORD_GETFRAME) {
        Reply(due, MakeFrame());
    } else if (tag == ORD_GETPHOTO) {
        // A camera without a photo camera leaves the order unanswered.
        if (HasPhotoCamera(profile_.Model)) Reply(due, CamPhotoElement(PhotoWidth, PhotoHeight, PhotoFault));
    } else if (tag == ORD_SETDATAMODE) {
        // Three forms: DATAMODE holding DM_MODE (28 bytes), DM_MODE alone
        // (20), or DATAMODE holding the mode itself (20).
        dataMode_ = int(ChildValue(e, DM_MODE, ChildValue(e, DATAMODE, std::uint32_t(dataMode_))));
        // Whichever form came in, the answer is the 20-byte one: an 8-byte DATAMODE header round a
        // 12-byte DM_MODE. An order with no readable mode leaves dataMode_ alone and is answered
        // with the current one.
        CamBytes reply(20);
        TagPutHeader(reply.data(), 20, DATAMODE, 20);
        TagPutU32(reply.data() + 8, 12, DM_MODE, std::uint32_t(dataMode_));
        Store(reply);
        Reply(due, reply);
    } else if (tag == ORD_LAMPCONTROL) {
        // A lamp missing from the order reads as 0, which turns it off. No reply is queued.
        lampOnMs_[0] = ChildValue(e, 0x10101110u, 0);
        lampOnMs_[1] = ChildValue(e, 0x10101210u, 0);
    } else if (tag == ORD_SETNUC2P) {
        // Taken without an answer; the next ORD_GETNUC2P returns it.
        const std::uint8_t* nuc = length >= 16 ? TagFirstChild(e) : nullptr;
        if (nuc && TagGetId(nuc) == NUC) Store(CamBytes(nuc, nuc + TagGetLength(nuc)));
    } else if (tag == ORD_SETPERIPHERIAL) {
        // Taken without an answer.
    } else if ((tag & 0xFF000FFFu) == 0x8F000000u && length >= 16 && TagFirstChild(e)) {
        // A SET order: the object is kept and echoed.
        const std::uint8_t* object = TagFirstChild(e);
        CamBytes echo(object, object + TagGetLength(object));
        Store(echo);
        // The new range brings its own calibration and correction data, stored before the echo is
        // queued so that the GET orders that follow agree with the configuration. This also
        // replaces correction data set by SetFlatField.
        if (profile_.RangeData && TagGetId(object) == MEASURECONFIG) {
            VMeasureConfig config;
            config.ReadTag(object);
            Store(CamRangeCalib(profile_, config));
            Store(CamRangeNuc(profile_, config));
        }
        Reply(due, echo);
    } else if (tag == ORD_SAVEDEVICESETTINGS || tag == ORD_SAVEDEVICEINFO || tag == ORD_SAVENUCINFO) {
        Reply(due, CamBareElement(tag + 0x10));
    } else if (tag == ORD_UDPSTART || tag == ORD_TCPSTART || tag == ORD_USBSTART) {
        Reply(due, CamBareElement(tag + 0x10));
        StartStream(tag == ORD_UDPSTART ? Stream::Udp : Stream::Link, now);
    } else if (tag == ORD_UDPSTOP || tag == ORD_TCPSTOP || tag == ORD_USBSTOP) {
        stream_ = Stream::None;
        Reply(due, CamBareElement(tag + 0x10));
    } else if (tag == ORD_MAKENUC) {
        // With the default delays the closed notice is due at once, and the open notice and
        // NUCDONE, in that order, 300 ms later. Only notices are sent: shutterClosed_ stays as it
        // is, so frames go on showing the scene.
        Reply(due, CamBareElement(SHUTTERCLOSED));
        Reply(due + NucDelayMs, CamBareElement(SHUTTEROPEN));
        Reply(due + NucDelayMs, CamBareElement(NUCDONE));
        ++nucLevel_;
    } else if (tag == ORD_SHUTTERCLOSE) {
        // The shutter moves at once, while its notice waits for ReplyDelayMs.
        shutterClosed_ = true;
        Reply(due, CamBareElement(SHUTTERCLOSED));
    } else if (tag == ORD_SHUTTEROPEN) {
        shutterClosed_ = false;
        Reply(due, CamBareElement(SHUTTEROPEN));
    } else if (tag == ORD_DISCONNECT) {
        disconnect_ = true;
        stream_ = Stream::None;
    }
    Due(now, out);
}

void VCamCamera::Due(std::uint32_t now, std::vector<VCamReply>& out)
{
    while (!pending_.empty() && std::int32_t(pending_.begin()->first - now) <= 0) {
        out.push_back(std::move(pending_.begin()->second));
        pending_.erase(pending_.begin());
    }
    // Written as a negated range so that a NaN rate also ends here; testing for too low or too
    // high would let it through. Stalled holds back frames only, as replies already queued have
    // gone out above.
    if (stream_ == Stream::None || Stalled || !(Fps >= kMinFps && Fps <= kMaxFps)) return;
    // The signed difference survives the wrap of the 32-bit clock: a deadline of 0xFFFFFFF0 at
    // time 5 gives -21, which is due.
    if (std::int32_t(nextFrame_ - now) > 0) return;
    out.push_back(VCamReply{MakeFrame(), stream_ == Stream::Udp ? CamChannel::Udp : CamChannel::Link});
    ++framesMade_;
    AdvanceFrame(1);
    // Deadlines on a fixed grid keep the rate; one frame late is made up at
    // once, but deadlines missed further back are dropped rather than sent
    // in a burst.
    const std::int32_t late = std::int32_t(now - nextFrame_);
    if (late > 0) {
        const double periodMs = 1000.0 / Fps;
        if (late >= periodMs) {
            // The extra one moves the deadline past now. At 10 frames per second, a next deadline
            // of 1000 seen at 1250 is 250 ms late: 2 + 1 = 3 deadlines (1000, 1100, 1200) are
            // dropped and the next is 1300.
            const std::uint64_t dropped = std::uint64_t(late / periodMs) + 1;
            AdvanceFrame(dropped);
            framesSkipped_ += dropped;
        }
    }
}

int VCamCamera::Wait(std::uint32_t now) const
{
    int wait = -1;
    if (!pending_.empty()) wait = std::max(0, std::int32_t(pending_.begin()->first - now));
    // Must stay the same test as in Due; otherwise the caller would wake for frames that are not
    // sent, or sleep through those that are.
    if (stream_ != Stream::None && !Stalled && Fps >= kMinFps && Fps <= kMaxFps) {
        const int frame = std::max(0, std::int32_t(nextFrame_ - now));
        wait = wait < 0 ? frame : std::min(wait, frame);
    }
    return wait;
}

void VCamCamera::LinkClosed()
{
    // Only the state of the link and the shutter is reset. Stored objects, data mode, lamps and
    // the frame count carry over to the next link.
    stream_ = Stream::None;
    pending_.clear();
    disconnect_ = false;
    shutterClosed_ = false;
}

// The samples come from the first source that applies: the bias with the shutter closed, the flat
// field in raw mode, the shutter levels, then the pattern. The readings set before that go into
// the frame whichever it is.
CamBytes VCamCamera::MakeFrame()
{
    const int w = profile_.Width, h = profile_.Height;
    VFrame f;
    f.SetGeometry(w, h, TRect(0, 0, w, h));
    f.DateTime = Now();
    f.DataMode = std::uint8_t(dataMode_ >= 0 && dataMode_ <= 2 ? dataMode_ : 0);
    const double t = frameNumber_++;
    CamSetSensorReadings(f);
    f.VExt = float(12.0 + 0.2 * std::sin(t / 10));
    f.VOpr = float(5.0 + 0.05 * std::cos(t / 7));
    f.NucLevel = nucLevel_;
    f.Sync = std::int32_t(frameNumber_);
    // While both lamps are on they take turns in blocks of ten frames: numbers 1 to 9 show lamp 1,
    // 10 to 19 lamp 2, 20 to 29 lamp 1 again.
    f.Lamp1State = lampOnMs_[0] != 0 && (frameNumber_ / 10) % 2 == 0;
    f.Lamp2State = lampOnMs_[1] != 0 && (frameNumber_ / 10) % 2 == 1;
    if (Bias && shutterClosed_) {
        // Set beforehand because the result of CamCalibBias is not checked.
        double vfid = 3.3, vskim = Bias->V0;
        CamCalibBias(Stored(CALIB), vfid, vskim);
        CamFillBiasFrame(f, *Bias, vfid, vskim, frameNumber_);
        plane_.clear();
        return CamElement(f);
    }
    if (flatField_ && f.DataMode == fdmRaw) {
        f.Samples = CamFlatFieldFrame(w, h, *flatField_, shutterClosed_).Samples;
        return CamElement(f);
    }
    if (ShutterLevels) {
        const VCamShutterLevels& s = *ShutterLevels;
        const int level = shutterClosed_ ? s.Closed : s.Open;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // x / 2 gives both pixels of a pair the same hash, so one gets the noise added and
                // the other subtracted: level 1000 with noise 5 makes 1005 and 995. The cancelling
                // holds only while neither is clamped.
                const std::uint32_t hash = (frameNumber_ * 2654435761u) ^ std::uint32_t(x / 2 * 40503 + y * 9973);
                const int noise = s.Noise > 0 ? int(hash % std::uint32_t(s.Noise + 1)) : 0;
                f.SetPixel(x, y, std::uint16_t(std::clamp(level + (x % 2 == 0 ? noise : -noise), 0, 65535)));
            }
        plane_.clear();
        return CamElement(f);
    }
    // The picture stays the same from frame to frame: it is made once for
    // each pattern and data mode, so the simulator keeps up high frame rates.
    if (plane_.empty() || planeMode_ != f.DataMode || planePattern_ != Pattern || planeShutter_ != shutterClosed_) {
        // Mode 2 carries the detector's 14 bits; the others calibrated codes.
        const double scale = f.DataMode == fdmRaw ? 0.25 : 1.0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The closed shutter: its own even temperature.
                double degrees = shutterClosed_ ? kShutterDegrees : 25.0;
                if (Pattern == CamPattern::Gradient && !shutterClosed_) {
                    degrees = 10.0 + 40.0 * x / std::max(1, w - 1);
                    const double hot = std::hypot(x - w / 4.0, y - h / 4.0),
                                 cold = std::hypot(x - 3 * w / 4.0, y - 3 * h / 4.0);
                    if (hot < h / 10.0) degrees = 95.0;
                    if (cold < h / 10.0) degrees = -5.0;
                }
                // The hot spot's 95 degrees make code 13500, or 3375 in raw mode, which fits 14
                // bits.
                const double raw = (kRawAtZero + degrees * kRawPerDegree) * scale;
                f.SetPixel(x, y, std::uint16_t(std::clamp(raw, 0.0, 65535.0)));
            }
        // Anything new that changes the picture must be remembered here and compared in the
        // condition above, or old samples would be sent.
        plane_ = f.Samples;
        planeMode_ = f.DataMode;
        planePattern_ = Pattern;
        planeShutter_ = shutterClosed_;
    } else {
        f.Samples = plane_;
    }
    return CamElement(f);
}
