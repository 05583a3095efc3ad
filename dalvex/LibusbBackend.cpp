// The USB backend over libusb-1.0. A camera module is a device with one of
// the camera product ids (and the configured vendor id) whose active
// configuration has a vendor-specific interface with a bulk IN and a bulk OUT
// endpoint; each such interface counts as one camera.
#include <libusb.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#include "dalvex/Errors.h"
#include "dalvex/UsbBackend.h"
#include "dalvex/UsbDescriptors.h"

namespace dalvex {

namespace {

// What Open needs to claim one camera interface, noted while the device list is walked. The device
// pointer is borrowed, so an entry must not be used after its CameraList is gone.
struct CameraInterface {
    std::string name;
    libusb_device* device = nullptr;  // referenced by the list it came from
    int interfaceNumber = 0;
    int alternate = 0;
    unsigned char inEndpoint = 0;
    unsigned char outEndpoint = 0;
};

// One libusb context for the whole process. Without a USB file system (a
// container, a build machine) there is none, and no camera either.
libusb_context* Context()
{
    static std::once_flag once;
    static libusb_context* context = nullptr;
    // Threads that arrive together wait for a single libusb_init. A failed start is not tried
    // again: the context stays null for the life of the process.
    std::call_once(once, [] {
        if (libusb_init(&context) != LIBUSB_SUCCESS) context = nullptr;
    });
    return context;
}

std::string InterfaceName(libusb_device* device, const libusb_device_descriptor& descriptor, int interfaceNumber)
{
    std::uint8_t ports[8];
    // The depth is negative when the call fails and 0 for a device without a port path; in both
    // cases CameraInterfaceName uses the device address instead.
    const int depth = libusb_get_port_numbers(device, ports, sizeof ports);
    return CameraInterfaceName(descriptor.idVendor, descriptor.idProduct, libusb_get_bus_number(device), ports, depth,
                               libusb_get_device_address(device), interfaceNumber);
}

void AddCameraInterfaces(libusb_device* device, int vendor, std::vector<CameraInterface>* out)
{
    libusb_device_descriptor descriptor;
    if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS || !IsCameraProduct(descriptor, vendor))
        return;
    libusb_config_descriptor* config = nullptr;
    // A device without a readable active configuration is judged by its first one, and skipped
    // only when that cannot be read either.
    if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS &&
        libusb_get_config_descriptor(device, 0, &config) != LIBUSB_SUCCESS)
        return;
    for (const UsbCameraEndpoints& endpoints : CameraEndpoints(*config)) {
        CameraInterface camera;
        camera.device = device;
        camera.interfaceNumber = endpoints.interfaceNumber;
        camera.alternate = endpoints.alternate;
        camera.inEndpoint = endpoints.inEndpoint;
        camera.outEndpoint = endpoints.outEndpoint;
        camera.name = InterfaceName(device, descriptor, endpoints.interfaceNumber);
        out->push_back(std::move(camera));
    }
    // The entries hold plain numbers copied from the descriptor, so nothing points into it any
    // more.
    libusb_free_config_descriptor(config);
}

// The device list with the camera interfaces found in it; frees the list.
class CameraList {
public:
    CameraList() = default;
    ~CameraList()
    {
        // The 1 also drops the list's reference to each device. An open handle holds a reference
        // of its own, so a link can outlive the list it was found in.
        if (list_) libusb_free_device_list(list_, 1);
    }
    // A copy would free the same device list twice.
    CameraList(const CameraList&) = delete;
    CameraList& operator=(const CameraList&) = delete;

    bool Read()
    {
        libusb_context* context = Context();
        // No context counts as an empty list, not as a failure: ListCameras then succeeds with no
        // names, and Open finds no device.
        if (context == nullptr) return true;
        const ssize_t n = libusb_get_device_list(context, &list_);
        if (n < 0) {
            // Keeps the destructor from freeing a list that was not delivered.
            list_ = nullptr;
            return false;
        }
        const int vendor = CameraVendorId();
        for (ssize_t k = 0; k < n; ++k) AddCameraInterfaces(list_[k], vendor, &cameras_);
        // Makes the order independent of how libusb lists the devices. Names compare as text, so
        // on the same bus port 10 comes before port 2 for equal ids.
        std::sort(cameras_.begin(), cameras_.end(),
                  [](const CameraInterface& a, const CameraInterface& b) { return a.name < b.name; });
        return true;
    }

    const std::vector<CameraInterface>& Cameras() const { return cameras_; }

private:
    libusb_device** list_ = nullptr;
    std::vector<CameraInterface> cameras_;
};

// Keeps a quiet pipe and an unplugged device apart from the other errors; a stalled endpoint or an
// overflow, for example, becomes Failed.
UsbResult ResultOf(int rc)
{
    switch (rc) {
    case LIBUSB_SUCCESS: return UsbResult::Ok;
    case LIBUSB_ERROR_TIMEOUT: return UsbResult::Timeout;
    case LIBUSB_ERROR_NO_DEVICE: return UsbResult::Gone;
    default: return UsbResult::Failed;
    }
}

// Owns an open handle whose interface has already been claimed. The destructor undoes both in
// reverse order, since releasing the interface needs the handle still open.
class LibusbLink : public UsbLink {
public:
    LibusbLink(libusb_device_handle* handle, int interfaceNumber, unsigned char in, unsigned char out)
        : handle_(handle), interfaceNumber_(interfaceNumber), in_(in), out_(out)
    {
    }
    ~LibusbLink() override
    {
        libusb_release_interface(handle_, interfaceNumber_);
        libusb_close(handle_);
    }

    UsbResult BulkRead(std::uint8_t* buffer, std::size_t size, unsigned timeoutMs, std::size_t* count) override
    {
        int moved = 0;
        // libusb takes the length as an int, so a request is capped at 1 GiB. The count is set
        // whatever the result, because a transfer that times out may already have moved some
        // bytes. A timeoutMs of 0 makes libusb wait without limit.
        const int rc =
            libusb_bulk_transfer(handle_, in_, buffer, int(std::min<std::size_t>(size, 1u << 30)), &moved, timeoutMs);
        *count = std::size_t(std::max(moved, 0));
        return ResultOf(rc);
    }

    // As with BulkRead, a Timeout can come with a count above 0; sending the whole block again
    // would then repeat bytes the device already has.
    UsbResult BulkWrite(const std::uint8_t* data, std::size_t size, unsigned timeoutMs, std::size_t* count) override
    {
        int moved = 0;
        // libusb takes a non-const pointer but does not write to OUT data.
        const int rc = libusb_bulk_transfer(handle_, out_, const_cast<std::uint8_t*>(data),
                                            int(std::min<std::size_t>(size, 1u << 30)), &moved, timeoutMs);
        *count = std::size_t(std::max(moved, 0));
        return ResultOf(rc);
    }

private:
    libusb_device_handle* handle_;
    int interfaceNumber_;
    unsigned char in_;
    unsigned char out_;
};

// Holds no state: each call lists the bus afresh. Open therefore goes by name, which still means
// the same port when cameras have come or gone since ListCameras, as a position in the list would
// not.
class Libusb : public UsbBackend {
public:
    bool ListCameras(std::vector<std::string>* names) override
    {
        names->clear();
        CameraList list;
        if (!list.Read()) return false;
        for (const CameraInterface& camera : list.Cameras()) names->push_back(camera.name);
        return true;
    }

    int Open(const std::string& name, std::unique_ptr<UsbLink>* link) override
    {
        // Must live until the link has been made, since camera points into this list and its
        // device is referenced by it.
        CameraList list;
        if (!list.Read()) return DVX_ERR_DEVICE_NOT_FOUND;
        const auto& cameras = list.Cameras();
        const auto camera =
            std::find_if(cameras.begin(), cameras.end(), [&](const CameraInterface& c) { return c.name == name; });
        if (camera == cameras.end()) return DVX_ERR_DEVICE_NOT_FOUND;
        libusb_device_handle* handle = nullptr;
        // A device pulled out between listing and opening counts as not found; other failures,
        // such as missing access rights, are open errors.
        if (const int rc = libusb_open(camera->device, &handle); rc != LIBUSB_SUCCESS)
            return rc == LIBUSB_ERROR_NO_DEVICE ? DVX_ERR_DEVICE_NOT_FOUND : DVX_ERR_DEVICE_OPEN;
        // A kernel driver bound to the interface gives it up while we hold it.
        libusb_set_auto_detach_kernel_driver(handle, 1);
        // Fails, for example, when another program holds the interface. From here on each way out
        // must undo the steps already taken, the last one first.
        if (libusb_claim_interface(handle, camera->interfaceNumber) != LIBUSB_SUCCESS) {
            libusb_close(handle);
            return DVX_ERR_DEVICE_OPEN;
        }
        // Setting 0 is the default, so only another one is asked for. This has to follow the
        // claim, because libusb refuses it for an unclaimed interface.
        if (camera->alternate != 0 &&
            libusb_set_interface_alt_setting(handle, camera->interfaceNumber, camera->alternate) != LIBUSB_SUCCESS) {
            libusb_release_interface(handle, camera->interfaceNumber);
            libusb_close(handle);
            return DVX_ERR_DEVICE_OPEN;
        }
        try {
            link->reset(new LibusbLink(handle, camera->interfaceNumber, camera->inEndpoint, camera->outEndpoint));
        } catch (const std::bad_alloc&) {
            // No link exists to do this in its destructor, so the interface and the handle are
            // given back by hand.
            libusb_release_interface(handle, camera->interfaceNumber);
            libusb_close(handle);
            return DVX_ERR_NO_RESOURCES;
        }
        return DVX_OK;
    }
};

}  // namespace

// Builds the name that Open later compares in full. Vendor 0x1234, product 0x00ab, bus 3, ports 1
// and 4 and interface 2 give usb#vid_1234&pid_00ab#3-1.4#if2; with depth 0 and address 7 the
// middle becomes 3-a7. The port path is preferred because a device gets a new address when it is
// plugged in again, while its port stays the same.
std::string CameraInterfaceName(std::uint16_t vendor, std::uint16_t product, int bus, const std::uint8_t* ports,
                                int depth, int address, int interfaceNumber)
{
    // Wide enough for the longest piece: the ids with an 11-character bus number take 34
    // characters and the closing zero.
    char part[48];
    std::snprintf(part, sizeof part, "usb#vid_%04x&pid_%04x#%d-", vendor, product, bus);
    std::string name = part;
    if (depth > 0) {
        for (int k = 0; k < depth; ++k) {
            std::snprintf(part, sizeof part, k ? ".%d" : "%d", ports[k]);
            name.append(part);
        }
    } else {
        std::snprintf(part, sizeof part, "a%d", address);
        name.append(part);
    }
    std::snprintf(part, sizeof part, "#if%d", interfaceNumber);
    name.append(part);
    return name;
}

UsbBackend& LibusbBackend()
{
    // Built on the first call, once even if several threads arrive together.
    static Libusb backend;
    return backend;
}

}  // namespace dalvex
