#pragma once
// The picture of the simulated camera's visible-light camera: a small drawn
// scene (sky, sun, ground and a house) in the camera's 16-bit pixel format,
// and the broken answers a faulty photo camera gives.
#include "tools/camsim/CamProfile.h"

enum class CamPhotoFault {
    None,
    Empty,    // a FOTO element with nothing in it
    Damaged,  // the picture's size announces more pixels than the element holds
};

// The FOTO element of a photo of width x height pixels (at least 1 x 1).
CamBytes CamPhotoElement(int width, int height, CamPhotoFault fault = CamPhotoFault::None);
