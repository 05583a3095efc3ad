// The USB descriptors dalvex reads when it lists camera modules, as libusb
// hands them over (a device descriptor and a configuration of interfaces,
// alternate settings and endpoints, all taken from the input), and the
// interface name made from the device's place on the bus. A camera found
// is a vendor-specific setting of its interface with those bulk endpoints,
// one per interface; the name carries the product id where the program
// reads it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dalvex/UsbBackend.h"
#include "dalvex/UsbDescriptors.h"

using namespace dalvex;

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

// Input bytes one at a time, zeros once they run out.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t Word() { return std::uint16_t(Next() << 8 | Next()); }

private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    libusb_device_descriptor device{};
    device.idVendor = in.Word();
    device.idProduct = in.Word();
    const std::uint8_t vendorChoice = in.Next();
    const int vendor = vendorChoice & 1 ? device.idVendor : vendorChoice & 2 ? int(in.Word()) : -1;
    const bool camera = IsCameraProduct(device, vendor);
    Check(!camera || ((vendor < 0 || device.idVendor == vendor) &&
                      (device.idProduct == kCameraProductIds[0] || device.idProduct == kCameraProductIds[1])));

    // The configuration, with every count matching its array as libusb makes it.
    const int interfaceCount = in.Next() % 9;
    std::vector<libusb_interface> interfaces(static_cast<std::size_t>(interfaceCount));
    std::vector<std::vector<libusb_interface_descriptor>> settings(static_cast<std::size_t>(interfaceCount));
    std::vector<std::vector<std::vector<libusb_endpoint_descriptor>>> endpoints(static_cast<std::size_t>(interfaceCount));
    for (int i = 0; i < interfaceCount; ++i) {
        const int alternates = in.Next() % 4;
        settings[i].resize(std::size_t(alternates));
        endpoints[i].resize(std::size_t(alternates));
        for (int a = 0; a < alternates; ++a) {
            libusb_interface_descriptor& s = settings[i][a];
            s = {};
            s.bInterfaceNumber = in.Next();
            s.bAlternateSetting = in.Next();
            const std::uint8_t kind = in.Next();
            s.bInterfaceClass = kind & 1 ? std::uint8_t(LIBUSB_CLASS_VENDOR_SPEC) : kind;
            s.bNumEndpoints = std::uint8_t(in.Next() % 6);
            endpoints[i][a].resize(s.bNumEndpoints);
            for (libusb_endpoint_descriptor& e : endpoints[i][a]) {
                e = {};
                e.bEndpointAddress = in.Next();
                e.bmAttributes = in.Next();
            }
            s.endpoint = endpoints[i][a].data();
        }
        interfaces[i].altsetting = settings[i].data();
        interfaces[i].num_altsetting = alternates;
    }
    libusb_config_descriptor config{};
    config.bNumInterfaces = std::uint8_t(interfaceCount);
    config.interface = interfaces.data();

    const std::vector<UsbCameraEndpoints> found = CameraEndpoints(config);
    Check(int(found.size()) <= interfaceCount);
    std::size_t next = 0;
    for (int i = 0; i < interfaceCount && next < found.size(); ++i) {
        // The interface's first setting that fits, if it is the one found.
        for (const libusb_interface_descriptor& s : settings[i]) {
            if (s.bInterfaceClass != LIBUSB_CLASS_VENDOR_SPEC) continue;
            bool in = false, out = false;
            for (int e = 0; e < s.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& d = s.endpoint[e];
                if ((d.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
                const bool isIn = d.bEndpointAddress & LIBUSB_ENDPOINT_IN;
                in |= isIn && d.bEndpointAddress == found[next].inEndpoint;
                out |= !isIn && d.bEndpointAddress == found[next].outEndpoint;
            }
            if (!in || !out || s.bInterfaceNumber != found[next].interfaceNumber) continue;
            Check(s.bAlternateSetting == found[next].alternate);
            ++next;
            break;
        }
    }
    Check(next == found.size());
    for (const UsbCameraEndpoints& f : found)
        Check((f.inEndpoint & LIBUSB_ENDPOINT_IN) && f.outEndpoint != 0 && !(f.outEndpoint & LIBUSB_ENDPOINT_IN));

    // The name, from a depth as libusb_get_port_numbers gives it (an error is negative).
    std::uint8_t ports[8];
    for (std::uint8_t& p : ports) p = in.Next();
    const int depth = int(std::int8_t(in.Next())) % 8;
    const std::string name = CameraInterfaceName(device.idVendor, device.idProduct, in.Next(), ports, depth,
                                                 in.Next(), found.empty() ? 0 : found[0].interfaceNumber);
    char pid[16];
    std::snprintf(pid, sizeof pid, "&pid_%04x#", device.idProduct);
    Check(name.find(pid) != std::string::npos);
    return 0;
}
