#pragma once
// Image merge: thermograms placed on one large temperature canvas (the
// workspace), each by the four outer corners of its pixel grid, so that a
// placed image may be moved, scaled, rotated or bent into any quadrilateral.
// The composition paints every placed image into the workspace; the
// rendering turns the workspace into the screen pixels of the merge view.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

// Corner indices; the merge window's handles 1..4 are these plus one.
enum : int {
    mcTopLeft = 0,
    mcTopRight = 1,
    mcBottomLeft = 2,
    mcBottomRight = 3,
};

class VMergeData {
public:
    VMergeData() { Resize(0, 0, 0); }
    VMergeData(int width, int height, int order) { Resize(width, height, order); }

    // Negative sizes count as 0; the buffer is all "no value" (FLT_MAX) when
    // both sides are at least 1, else empty. Corners and offset stay.
    void Resize(int width, int height, int order);

    bool HasData() const { return !Buffer.empty(); }
    float* Row(int y) { return Buffer.data() + std::size_t(y) * std::size_t(Width); }
    const float* Row(int y) const { return Buffer.data() + std::size_t(y) * std::size_t(Width); }

    // Sets the corners of the upright, unscaled image with its top-left at (x, y).
    void PlaceAt(int x, int y);

    std::int32_t Width = 0, Height = 0;
    // Drawing order of a placed image: its list position, 0 on top.
    std::int32_t Order = 0;
    // Outer corners in workspace pixels: the top-right one lies one column
    // past the first row's end, the bottom-left one row below the last row.
    std::array<TPoint, 4> Corners{};
    // Degrees added to every temperature when the image is composed.
    float Offset = 0.0f;
    // Temperatures row by row; FLT_MAX marks "no value".
    std::vector<float> Buffer;
};

// Rebuilds the workspace from the placed images given in list order (entry
// 0 on top): every value becomes "no value", then the images are painted
// from the last to the first, each source pixel as a 2 x 2 splat at its
// mapped place. "No value" pixels of an image are painted too and hide what
// lies under them. Images without data are skipped.
void ComposeMerge(VMergeData& workspace, const std::vector<const VMergeData*>& images);

// The smallest and largest value of all images' buffers, offsets not
// applied; false, both FLT_MAX, when no image holds a value.
bool FindMergeValueRange(const std::vector<const VMergeData*>& images, float& min, float& max);

// Where the workspace (width x height) lies in a view of viewWidth x
// viewHeight at the zoom, with the view offsets in workspace pixels.
TRect MergeWorkspaceRect(int viewWidth, int viewHeight, int width, int height, float zoom, int offsetX, int offsetY);
// Workspace point to view point and back, through the workspace rectangle.
TPoint MergeToScreen(const TRect& workspaceRect, int width, int height, TPoint p);
TPoint MergeFromScreen(const TRect& workspaceRect, int width, int height, TPoint p);

// What one rendering of the merge view takes: the view's scan lines
// (0x00RRGGBB words), the workspace and where it and the result rectangle
// lie in the view, and the palette already in scan-line order.
struct MergeRenderInput {
    std::uint32_t* const* Rows = nullptr;
    int ViewWidth = 0, ViewHeight = 0;
    const VMergeData* Workspace = nullptr;
    bool AnyImage = false;
    TRect WorkspaceRect;
    TRect ResultRect;
    const std::uint32_t* Palette = nullptr;  // 256 words
    float Lower = 0.0f, Upper = 0.0f;
};

// Scan-line colours of the merge view.
constexpr std::uint32_t MergeNoValueColour = 0xA0A0A0;
constexpr std::uint32_t MergePatternDark = 0x808080;
constexpr std::uint32_t MergePatternLight = 0x909090;
constexpr std::uint32_t MergeFrameColour = 0xFF0000;  // red

// The pattern of 8 x 8 squares outside the workspace, the workspace
// coloured through the palette between Lower and Upper ("no value" grey),
// a chequer of grey pixels over what lies outside the result rectangle,
// and the red frame round the workspace. Nothing without rows.
void RenderMerge(const MergeRenderInput& in);
