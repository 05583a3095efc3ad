#pragma once
// What the USB transport needs of the system's USB stack: the camera module
// interfaces present, and bulk transfers on an opened one. The library uses
// libusb; tests install a scripted backend.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dalvex {

// Product ids of the camera modules.
constexpr std::uint16_t kCameraProductIds[] = {0x3630, 0x3731};
// Environment variable holding the vendor id of the camera modules (hex,
// with or without 0x); when it is not set, any vendor's device with a camera
// product id and a camera interface counts.
constexpr const char* kUsbVendorVariable = "QUIRN_USB_VENDOR_ID";

enum class UsbResult {
    Ok,
    Timeout,  // nothing or only part moved in the time given
    Gone,     // the device has been unplugged
    Failed,   // any other failure of the transfer
};

// An opened camera interface: the bulk IN and the bulk OUT endpoint.
class UsbLink {
public:
    virtual ~UsbLink() = default;
    // One bulk IN transfer into size bytes (a multiple of the endpoint's
    // packet size, so that no packet can overflow the buffer); waits at most
    // timeoutMs. *count is what arrived, also on a time-out.
    virtual UsbResult BulkRead(std::uint8_t* buffer, std::size_t size, unsigned timeoutMs, std::size_t* count) = 0;
    // One bulk OUT transfer; *count is what went out, also on a time-out.
    virtual UsbResult BulkWrite(const std::uint8_t* data, std::size_t size, unsigned timeoutMs, std::size_t* count) = 0;
};

class UsbBackend {
public:
    virtual ~UsbBackend() = default;
    // Names of the camera interfaces present, in a stable order. A system
    // without USB gives none; false only when the list cannot be read.
    // Each name holds "&pid_" and the product id in four hex digits.
    virtual bool ListCameras(std::vector<std::string>* names) = 0;
    // Opens the interface of that name: 0, DVX_ERR_DEVICE_NOT_FOUND when it
    // is gone, DVX_ERR_DEVICE_OPEN when it cannot be opened or claimed.
    virtual int Open(const std::string& name, std::unique_ptr<UsbLink>* link) = 0;
};

// The backend in use: libusb unless a test installed another.
UsbBackend& CurrentUsbBackend();
// Installs a backend (null restores libusb); the caller keeps ownership and
// installs it while no USB link is open.
void SetUsbBackend(UsbBackend* backend);

// The libusb backend.
UsbBackend& LibusbBackend();

// Name of a camera interface, shaped like a device interface path:
// "usb#vid_VVVV&pid_PPPP#B-P.P.P#ifN" (lower-case hex; bus number, the port
// path from the root hub, or "a" and the device address when there is none;
// interface number). The program reads the model from the four digits after
// "&pid_"; bus and ports keep the name while the camera stays in its socket.
std::string CameraInterfaceName(std::uint16_t vendor, std::uint16_t product, int bus, const std::uint8_t* ports,
                                int depth, int address, int interfaceNumber);

// Vendor id from kUsbVendorVariable; -1 when unset or not a 16-bit hex number.
int CameraVendorId();

}  // namespace dalvex
