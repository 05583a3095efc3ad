#pragma once
// The camera's own recording: the camera keeps its recording settings,
// echoes them on ORD_SETRECORDSETTINGS and sends them on
// ORD_GETRECORDSETTINGS. While the settings say active the counter runs,
// one image per interval after the first image's delay, and with an image
// count the recording stops by itself once that many images are taken.
#include <cstdint>
#include <functional>

#include "core/device/DeviceSettings.h"
#include "tools/camsim/CamProfile.h"

class VCamRecording {
public:
    VRecordSettings Settings;

    // Starts a recording at now as the camera does at power-up.
    void Start(std::uint32_t now);
    // Handles a recording order: true when it was one; its answer goes to reply.
    bool Order(const std::uint8_t* element, std::uint32_t length, std::uint32_t now,
               const std::function<void(CamBytes element)>& reply);

private:
    // Brings the counter to now.
    void Advance(std::uint32_t now);
    std::uint32_t startedAt_ = 0;
};
