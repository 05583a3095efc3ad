// The camera window's senders: orders that carry a data object, the fixed
// layouts of the data mode, clock and lamp orders, and the stream orders.
#include <vector>

#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagDateTime.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"
#include "platform/base/Numeric.h"

namespace {

constexpr std::uint32_t ORD_SETAREAS = 0x8F03A800u;
// The lamp order's four millisecond values.
constexpr std::uint32_t OLC_LAMP1ONTIME = 0x10101110u;
constexpr std::uint32_t OLC_LAMP1DELAY = 0x10101120u;
constexpr std::uint32_t OLC_LAMP2ONTIME = 0x10101210u;
constexpr std::uint32_t OLC_LAMP2DELAY = 0x10101220u;
// Lamp 2 flashes for a fixed time whatever its setting says.
constexpr std::uint32_t kLamp2OnMs = 100;

// Rounds instead of cutting: 0.29f is slightly less than 0.29, so its product is just under 290
// and a plain cast would give 289.
std::uint32_t Milliseconds(float seconds) { return std::uint32_t(RoundToInt(double(seconds) * 1000.0)); }

// The lamp order: on-time and delay of each lamp, in milliseconds.
void LampOrder(byte (&e)[56], std::uint32_t on1, std::uint32_t delay1, std::uint32_t on2, std::uint32_t delay2)
{
    // The 56 bytes are the header's 8 and four values of 12 each. Each writer is told the room
    // left, 56 - n, and n moves on by what it wrote.
    int n = TagPutHeader(e, 56, Tag::ORD_LAMPCONTROL, 56);
    n += TagPutU32(e + n, 56 - n, OLC_LAMP1ONTIME, on1);
    n += TagPutU32(e + n, 56 - n, OLC_LAMP1DELAY, delay1);
    n += TagPutU32(e + n, 56 - n, OLC_LAMP2ONTIME, on2);
    TagPutU32(e + n, 56 - n, OLC_LAMP2DELAY, delay2);
}

}  // namespace

// Wraps the object in an order: 8 bytes of header that state the whole length, then the object's
// own tag. An object of 20 bytes gives a buffer of 28 and a header that says 28.
bool TQM2ConnectForm::SendObject(std::uint32_t order, const VTagObject& object)
{
    // An object with nothing to write (an empty area list) goes as the bare order.
    const int objectSize = object.GetTagSize();
    // A negative size has to stop here, since as the vector's length it would turn into a huge
    // unsigned number.
    if (objectSize < 0) return false;
    const int size = objectSize + 8;
    std::vector<byte> buffer(std::size_t(size), 0);
    int written = TagPutHeader(buffer.data(), size, order, std::uint32_t(size));
    if (objectSize > 0) written += object.MakeTag(buffer.data() + written, size - written);
    // Goes out only if the object wrote exactly the size it announced; otherwise the length in the
    // header would not match the content.
    return written == size && SendTag(buffer.data());
}

bool TQM2ConnectForm::SendMeasureParams(const VMeasureParams& o) { return SendObject(Tag::ORD_SETMEASUREPARAMS, o); }
bool TQM2ConnectForm::SendMeasureConfig(const VMeasureConfig& o) { return SendObject(Tag::ORD_SETMEASURECONFIG, o); }
bool TQM2ConnectForm::SendAlarmsConfig(const VAlarmsConfig& o) { return SendObject(Tag::ORD_SETALARMSCONFIG, o); }
bool TQM2ConnectForm::SendAlarmsOutput(const VAlarmsOutput& o) { return SendObject(Tag::ORD_SETALARMSOUTPUT, o); }
bool TQM2ConnectForm::SendViewParams(const VViewParams& o) { return SendObject(Tag::ORD_SETVIEWPARAMS, o); }
bool TQM2ConnectForm::SendAreas(const VAreasList& o) { return SendObject(ORD_SETAREAS, o); }
bool TQM2ConnectForm::SendCalib(const VCalib& o) { return SendObject(Tag::ORD_SETCALIB, o); }
bool TQM2ConnectForm::SendDeviceParams(const VDeviceParams& o) { return SendObject(Tag::ORD_SETDEVICEPARAMS, o); }
bool TQM2ConnectForm::SendDeviceSettingsTag(const VDeviceSettings& o)
{
    return SendObject(Tag::ORD_SETDEVICESETTINGS, o);
}

// The mode is nested: 8 bytes of order header around a DATAMODE element of 20, itself 8 of header
// and 12 of value.
bool TQM2ConnectForm::SendDataMode(std::uint32_t mode)
{
    byte e[28];
    int n = TagPutHeader(e, 28, Tag::ORD_SETDATAMODE, 28);
    n += TagPutHeader(e + n, 28 - n, Tag::DATAMODE, 20);
    n += TagPutU32(e + n, 28 - n, Tag::DM_MODE, mode);
    return n == 28 && SendTag(e);
}

// The same order as in SendDataMode, but DATAMODE carries the mode directly with no inner header,
// so the length is 8 + 12 = 20.
bool TQM2ConnectForm::SendPlainDataMode(std::uint32_t mode)
{
    byte e[20];
    int n = TagPutHeader(e, 20, Tag::ORD_SETDATAMODE, 20);
    n += TagPutU32(e + n, 20 - n, Tag::DATAMODE, mode);
    return n == 20 && SendTag(e);
}

bool TQM2ConnectForm::SendRTC()
{
    byte e[32];
    // The inner length of 24 is the 32 bytes less the outer header of 8; the date and time fill
    // the 16 left after the inner header.
    int n = TagPutHeader(e, 32, Tag::ORD_SETRTC, 32);
    n += TagPutHeader(e + n, 32 - n, Tag::RTCSETTINGS, 24);
    n += TagPutDateTime(e + n, 32 - n, Tag::RTC_DATETIME, Now());
    return n == 32 && SendTag(e);
}

bool TQM2ConnectForm::SendLampControl()
{
    const ConnectionPrefs& p = Preferences.ConnectionPrefs;
    const bool lamp1 = p.UseLamp[0] != 0, lamp2 = p.UseLamp[1] != 0;
    byte e[56];
    // A lamp not in use still has its values sent, as zeros. With lamp 1 at 0.5 s and a delay of
    // 0.1 s and lamp 2 unused, the order carries 500, 100, 0, 0.
    LampOrder(e, lamp1 ? Milliseconds(p.LampOnTime[0]) : 0, lamp1 ? Milliseconds(p.LampDelay[0]) : 0,
              lamp2 ? kLamp2OnMs : 0, lamp2 ? Milliseconds(p.LampDelay[1]) : 0);
    return SendTag(e);
}

bool TQM2ConnectForm::SendLampSwitch(std::uint32_t lamp1, std::uint32_t lamp2)
{
    byte e[56];
    // The arguments go out unscaled as on-times, so they are in milliseconds already.
    LampOrder(e, lamp1, 0, lamp2, 0);
    return SendTag(e);
}

bool TQM2ConnectForm::StartStream()
{
    const ConnectionPrefs& p = Preferences.ConnectionPrefs;
    // Link type 0 means USB whatever UseUdp says. StopStream makes the same choice, so a new link
    // type has to be added in both.
    const std::uint32_t order = p.LinkType == 0 ? Tag::ORD_USBSTART : p.UseUdp ? Tag::ORD_UDPSTART : Tag::ORD_TCPSTART;
    if (!SendOrder(order)) return false;
    // Set only once the order has gone out, and before StreamStarted runs.
    Streaming = true;
    StreamStarted();
    return true;
}

bool TQM2ConnectForm::StopStream()
{
    const ConnectionPrefs& p = Preferences.ConnectionPrefs;
    const std::uint32_t order = p.LinkType == 0 ? Tag::ORD_USBSTOP : p.UseUdp ? Tag::ORD_UDPSTOP : Tag::ORD_TCPSTOP;
    // Cleared before sending and left so even if the order fails; EndCapture tests this flag and
    // so sends no second stop.
    Streaming = false;
    return SendOrder(order);
}
