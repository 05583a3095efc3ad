#pragma once
// The camera's memory card: a list of recorded files, each a whole
// thermogram. Answers SD_ORD_GETFILESLIST with SD_FILESLIST,
// SD_ORD_GETFILE with FILE holding the file's RECORD, SD_ORD_DELETEFILES and
// SD_ORD_FORMAT with SD_ACK; a name it does not hold, or a card switched to
// failing, answers SD_ERROR.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/device/SDFilesList.h"
#include "core/thermal/Calib.h"
#include "tools/camsim/CamProfile.h"

struct VCamSDFile {
    VSDFileInfo Info;
    CamBytes Record;  // the RECORD element
};

class VCamSDCard {
public:
    // A card holding count files "IMG00001.BQR", ... of small thermograms
    // taken with the camera's calibration calib, which each file carries.
    explicit VCamSDCard(const VCalib& calib, int count = 5);

    VCalib Calib;  // of the files Fill makes

    std::vector<VCamSDFile> Files;
    bool Failing = false;         // every order answered by SD_ERROR
    std::uint32_t ListDelayMs = 0;  // before the list
    std::uint32_t FileDelayMs = 0;  // before each file
    std::uint32_t EraseDelayMs = 0;  // before the answer to a deletion or formatting

    // Replaces the files by count new ones.
    void Fill(int count);
    // Handles an SD order: true when it was one; its answer goes to reply
    // with the delay before it.
    bool Order(const std::uint8_t* element, std::uint32_t length,
               const std::function<void(std::uint32_t delayMs, CamBytes element)>& reply);
};

// The thermogram of the simulated card's file number n, in calib: a scene
// from 15 °C at the left edge to 35 °C at the right with a warm disc of
// 40 + n °C in the middle, shown in the range CamSDLowest..CamSDHighest.
CamBytes CamSDRecord(int n, const VCalib& calib);
// The temperature of sample (x, y) of file n, in °C.
double CamSDDegrees(int n, int x, int y);
// The size of the card's thermograms.
constexpr int CamSDWidth = 160, CamSDHeight = 120;
// The display range of the card's thermograms, in °C.
constexpr float CamSDLowest = 15, CamSDHighest = 45;
