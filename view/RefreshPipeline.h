#pragma once
// The refresh protocol of a project window: flag bits that pick the steps
// and the fixed order in which the chosen steps run, plus the pure rules the
// image steps follow (display type against the frame, where the zoomed
// image lies on the view, statistics over a temperature buffer).
#include <cstdint>
#include <functional>

#include "core/thermal/Statistics.h"
#include "platform/base/Types.h"

class VFrame;
class VTempBuffer;

enum RefreshFlag : unsigned {
    rfTempBuffer = 0x0004,
    rfImageBitmap = 0x0010,
    rfViewBitmap = 0x0020,
    rfPage = 0x0100,
    rfView = 0x0200,
    rfOverlays = 0x0400,
    rfMenu = 0x1000,
    rfToolWindows = 0x2000,
    rfMainMenu = 0x4000,
    rfAll = 0xFFFF,
    // The steps the main window's refresh of every window asks for: no tool
    // windows, no main menu.
    rfRefreshAll = 0x1737,
};

// The steps in the order they run, which is not the order of their bits:
// the page follows the view and its overlays.
enum class RefreshStep {
    TempBuffer,
    ImageBitmap,
    ViewBitmap,
    View,
    Overlays,
    Page,
    Menu,
    ToolWindows,
    MainMenu,
};
struct RefreshStepEntry {
    unsigned Bit;
    RefreshStep Step;
};
extern const RefreshStepEntry RefreshOrder[9];

// Calls run for every step of RefreshOrder whose bit is set in flags.
void ForEachRefreshStep(unsigned flags, const std::function<void(RefreshStep)>& run);

// Zoom and place of the image on the view, the outline and the min/max marker
// choice of a project window.
struct VZoomState {
    std::int32_t Zoom = 100;  // percent
    std::int32_t XPos = 50;   // percent of the free space across
    std::int32_t YPos = 50;   // and down
    byte Flag1 = 0;
    byte Flag2 = 0;
    byte Outline = 1;
    byte MinMaxMarkers = 3;  // bit 0 minimum, bit 1 maximum
};

// Filter numbers of VTempBuffer::Filter (0 none) and the stretch choice.
struct VFilterSettings {
    byte TempFilter = 0;
    byte ImageFilter = 0;
    byte SmoothStretch = 0;
};

// The temperature under the mouse, in image pixels.
struct VCursorPoint {
    bool Valid = false;
    TPoint Pos;
    float Value = 0;
};

// The display type a frame can show when the window asks for displayType:
// a frame holds temperatures-to-be (data mode 0), N1P samples (1) or raw
// samples (2) with or without a reference plane, and a type the frame
// cannot give switches to one it can.
byte AdaptDisplayType(byte displayType, const VFrame& frame);

// Top-left corner of the zoomed image on a view of viewWidth x viewHeight:
// the free space beside the image and a 32-pixel margin each side is shared
// out by the zoom state's position percentages. The free space may be
// negative when the image is larger than the view.
TPoint ImageOrigin(int viewWidth, int viewHeight, int frameWidth, int frameHeight, const VZoomState& zoom);

// Where the frame lies on the view (Dest) and which part of it (Source).
struct ViewGeometry {
    TRect Dest;
    TRect Source;
};
ViewGeometry ImageViewGeometry(int viewWidth, int viewHeight, int frameWidth, int frameHeight, const VZoomState& zoom);

// Statistics of the values of buffer at the listed pixels, or at every pixel
// of the buffer's image when pixels is null. Pixels outside the image held
// and values without temperature (FLT_MAX) are skipped. Min and max start at
// 1e6 and -1e6 and move only on a strictly lower or higher value, so the
// first of equal extremes keeps its place; the sum is kept in double.
// Everything is written when a value was found; only Valid otherwise.
// Returns Valid.
bool BufferStatistics(const VTempBuffer& buffer, const TPoint* pixels, int count, VStatistics& statistics);

// The same over the pixels of block in row order, as a rectangle lists
// them: each counts as examined, those outside the buffer's image have no
// value. The sum is taken in another order of double additions, so the
// average may differ from the listed pixels' in its last place.
bool BlockStatistics(const VTempBuffer& buffer, const TRect& block, VStatistics& statistics);
