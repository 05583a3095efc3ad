/*
 * Tells camera modules from other USB devices by their ids and picks the interfaces and bulk
 * endpoints that carry a camera, reading only descriptors already fetched.
 */
#include "dalvex/UsbDescriptors.h"

#include <algorithm>
#include <iterator>

#include "dalvex/UsbBackend.h"

namespace dalvex {

bool IsCameraProduct(const libusb_device_descriptor& descriptor, int vendor)
{
    // A vendor of 0 is still a filter; only a negative one, such as -1 from CameraVendorId, lets
    // any vendor pass.
    if (vendor >= 0 && descriptor.idVendor != vendor) return false;
    return std::find(std::begin(kCameraProductIds), std::end(kCameraProductIds), descriptor.idProduct) !=
           std::end(kCameraProductIds);
}

std::vector<UsbCameraEndpoints> CameraEndpoints(const libusb_config_descriptor& config)
{
    std::vector<UsbCameraEndpoints> found;
    for (int i = 0; i < config.bNumInterfaces; ++i) {
        const libusb_interface& interface = config.interface[i];
        for (int a = 0; a < interface.num_altsetting; ++a) {
            const libusb_interface_descriptor& setting = interface.altsetting[a];
            if (setting.bInterfaceClass != LIBUSB_CLASS_VENDOR_SPEC) continue;
            // Starts empty for each setting, so that endpoints of two settings never mix.
            UsbCameraEndpoints camera;
            for (int e = 0; e < setting.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
                if ((endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
                const bool in = (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN;
                unsigned char& slot = in ? camera.inEndpoint : camera.outEndpoint;
                // Zero can mark an empty slot because address 0 belongs to the control endpoint.
                // With bulk endpoints 0x81, 0x02 and 0x83, in becomes 0x81, out 0x02, and 0x83 is
                // passed over.
                if (slot == 0) slot = endpoint.bEndpointAddress;
            }
            if (camera.inEndpoint == 0 || camera.outEndpoint == 0) continue;
            // Taken from the descriptor, since interface numbers need not match the index i.
            camera.interfaceNumber = setting.bInterfaceNumber;
            camera.alternate = setting.bAlternateSetting;
            found.push_back(camera);
            break;  // one camera per interface, from its first fitting setting
        }
    }
    return found;
}

}  // namespace dalvex
