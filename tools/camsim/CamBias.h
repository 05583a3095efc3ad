#pragma once
// The detector bias as the closed shutter shows it: the mean raw code of a
// frame falls by 50000 codes per volt of VSKIM above V0 and is 6000 at V0
// (with the slope reversed it rises instead), held within the detector's 14
// bits. The pixels scatter round the mean by up to Noise codes in pairs that
// cancel, so a frame of even width has exactly that mean.
#include <cstdint>

#include "tools/camsim/CamProfile.h"

class VFrame;

struct VCamBias {
    double V0 = 2.0;
    bool Reversed = false;
    int Noise = 4;
};

// The mean raw code at vskim volts.
int CamBiasMean(const VCamBias& bias, double vskim);
// The VFID and VSKIM of a CALIB element; false when it holds no readable pair.
bool CamCalibBias(const CamBytes& calib, double& vfid, double& vskim);
// Fills the frame's samples for the closed shutter at vskim and stamps both voltages.
void CamFillBiasFrame(VFrame& frame, const VCamBias& bias, double vfid, double vskim, std::uint32_t frameNumber);
