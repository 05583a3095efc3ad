#pragma once
#include <cstdint>

class VQuirnRecord;

// Thumbnail picture sizes: the image area and the picture round it, which
// is 4 pixels wider and higher (a 2-pixel frame margin on each side).
constexpr int ThumbnailIconWidth = 40;
constexpr int ThumbnailIconHeight = 30;
constexpr int ThumbnailLargeWidth = 192;
constexpr int ThumbnailLargeHeight = 144;
constexpr int ThumbnailSmallWidth = 80;
constexpr int ThumbnailSmallHeight = 60;

// One thumbnail of a frame of temperatures into a picture of
// (areaWidth + 4) x (areaHeight + 4) words, given as row pointers: the frame
// scaled to fit the area by nearest pixel, keeping its aspect, centred,
// framed white then black on a light green background. Values map through
// the 256-colour palette (already in pixel order) from rangeMin to rangeMax;
// FLT_MAX shows light grey. A frame without pixels (or no temperatures)
// leaves only the background. False, writing nothing, for missing rows or
// palette or an area below 1 x 1.
bool DrawThumbnailPicture(std::uint32_t** rows, int areaWidth, int areaHeight, const std::uint32_t* palette,
                          const float* temperatures, int frameWidth, int frameHeight, float rangeMin, float rangeMax);

// The two previews of a thermogram's current frame: first the icon (area
// 40 x 30) into iconRows, then the preview (192 x 144 when large, else
// 80 x 60) into previewRows, each a picture 4 pixels wider and higher.
// temperatures holds the current frame (frame width x frame height, as
// GetTempArray gives it); the record's display sub-range maps them onto the
// palette. A record without frames gives pictures of background only.
// False, writing nothing, for missing rows, palette, temperatures or record.
bool DrawThumbnail(std::uint32_t** previewRows, std::uint32_t** iconRows, const std::uint32_t* palette,
                   const float* temperatures, VQuirnRecord* record, bool large);
