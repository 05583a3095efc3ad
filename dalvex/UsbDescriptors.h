#pragma once
// What dalvex takes from a USB device's descriptors, as libusb hands them
// over: whether the device is a camera module, and which interfaces of its
// configuration carry a camera.
#include <libusb.h>

#include <vector>

namespace dalvex {

struct UsbCameraEndpoints {
    int interfaceNumber = 0;
    int alternate = 0;
    unsigned char inEndpoint = 0;
    unsigned char outEndpoint = 0;
};

// A device with one of the camera product ids and, for vendor >= 0, that
// vendor id.
bool IsCameraProduct(const libusb_device_descriptor& descriptor, int vendor);

// One entry per interface of the configuration that has a vendor-specific
// alternate setting with a bulk IN and a bulk OUT endpoint: the first such
// setting, with its first endpoint of each direction; in interface order.
std::vector<UsbCameraEndpoints> CameraEndpoints(const libusb_config_descriptor& config);

}  // namespace dalvex
