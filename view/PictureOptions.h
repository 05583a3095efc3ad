#pragma once
// What a picture of a thermogram shows besides the image, and its size.
#include <cstdint>

struct VPictureOptions {
    std::int32_t Width = 640;
    std::int32_t Height = 480;
    bool FileName = true;
    bool ImageDescription = true;
    bool AreaOutlines = true;
    bool Coordinates = true;
    bool Palette = true;
    bool SelectedAreaInfo = true;
    bool AllAreasInfo = true;
    bool ExtremeMarkers = true;
};

// The largest side of a picture.
constexpr int PictureMaxSide = 4096;
