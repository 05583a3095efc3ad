#pragma once
// The camera's firmware receiver: the protocol upload of QM3 cameras
// (ORD_UPGRADEFIRMWARE, answered by ACK_UPGRADEFIRMWARE) and of QM4 cameras
// (QM4_ORD_SETFIRMWARE, answered by QM4_ACK or, as a fault, QM4_NO_ACK;
// then QM4_ORD_UPGRADEFIRMWARE, answered by QM4_FIRMWAREUPGRADED). The
// data received is kept as it came, padding included.
#include <cstdint>
#include <functional>
#include <string>

#include "tools/camsim/CamProfile.h"

class VCamFirmware {
public:
    // The QM4 data is refused with QM4_NO_ACK.
    bool RefuseQM4 = false;
    // The last upload order as it came, its data, and the uploads received.
    CamBytes Element;
    CamBytes Received;
    int Uploads = 0;
    bool Upgraded = false;

    // Handles a firmware order: true when it was one, its answer (if any)
    // handed to reply.
    bool Order(const std::uint8_t* element, std::uint32_t length, const std::function<void(CamBytes)>& reply);
};

// Writes "Firmware/" under programFolder with the version files and images
// that match the simulator's models, so that a link to the simulator passes
// the firmware check. The images are a few bytes standing for firmware.
bool CamWriteFirmwareFolder(const std::string& programFolder);
// The bytes of the image file of the simulated firmware folder.
CamBytes CamFirmwareImage(int model);
