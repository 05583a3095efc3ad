#pragma once
// The simulated camera's user settings: filled from the model's profile at
// start, answered whole to the get order with the camera's clock running
// from the moment it was last set (it starts with the computer's time at
// the first order), and replaced by a set order's settings, which are
// echoed as they came.
#include <cstdint>

#include "core/device/DeviceSettings.h"
#include "platform/base/DateTime.h"
#include "tools/camsim/CamProfile.h"

class VCamSettings {
public:
    explicit VCamSettings(const VCamProfile& profile);

    // DEVICESETTINGS as the camera holds them at now (the simulator's
    // millisecond time).
    CamBytes Get(std::uint32_t now);
    // The DEVICESETTINGS element of a set order (its first child, checked
    // by the caller to lie inside the order): the echo, or nothing when the
    // element holds no settings.
    CamBytes Set(const std::uint8_t* element, std::uint32_t now);

private:
    TDateTime Clock(std::uint32_t now);

    VDeviceSettings settings_;
    // The clock: the date set and the time of setting it.
    bool clockRunning_ = false;
    TDateTime clock_ = 0;
    std::uint32_t clockSet_ = 0;
};
