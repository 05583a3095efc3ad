#pragma once
// The arithmetic of the image merge window and its dialogs, free of any
// window: handles, the result rectangle's limits, zoom, the adjust
// transform, the workspace presets, the drawing order and the placement
// generator.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/Types.h"

using MergeCorners = std::array<TPoint, 4>;

// Handles: 0 none, 1..4 the corners top-left, top-right, bottom-left,
// bottom-right, 5 the centre (moves the whole).
enum : int {
    mhNone = 0,
    mhCentre = 5,
};

// The middle of the corners' bounding box, truncated.
TPoint MergeCentre(const MergeCorners& corners);
// The corners of a rectangle, in handle order.
MergeCorners RectCorners(const TRect& r);
// The image whose corners' bounding box holds p, edges included: the first
// such entry of quads (listed from the top), or -1.
int MergeImageAt(const std::vector<MergeCorners>& quads, TPoint p);
// The handle of the corners and centre nearest to p (workspace pixels)
// when within 16 screen pixels at the zoom, the first of equals; else 0.
int MergeHandleAt(const MergeCorners& corners, TPoint centre, TPoint p, float zoom);

// The result rectangle's limits, workspace pixels.
constexpr int ResultMinWidth = 160, ResultMaxWidth = 2560;
constexpr int ResultMinHeight = 120, ResultMaxHeight = 1920;
// The whole workspace, or the largest allowed part of it centred.
TRect InitialResultRect(int width, int height);
// The rectangle after its handle was dragged to p (made even first), the
// centre handle moving it by p - previous; it stays inside the workspace
// and within its size limits, the opposite edges staying where they were.
TRect DragResultRect(TRect r, int handle, TPoint p, TPoint previous, int width, int height);
// A typed width (or height): made even, limited, centred on the old centre
// and kept inside the workspace extent.
void SetResultExtent(int& low, int& high, int typed, int minimum, int maximum, int extent);

// The zoom at which the workspace fits the view with a 22-pixel margin.
float MergeFitZoom(int viewWidth, int viewHeight, int width, int height);
constexpr float MergeMinZoom = 0.1f, MergeMaxZoom = 4.0f;

// A view scroll bar's state for one direction.
struct MergeScroll {
    bool Enabled = false;
    int Min = 0, Max = 0, Page = 0, Position = 0;
};
MergeScroll MergeScrollState(int viewSize, int workspaceSize, float zoom, int offset);

// The image adjust dialog's transform of four corners: scaled about their
// integer centre and turned clockwise by angle degrees (y grows downward).
MergeCorners AdjustCorners(const MergeCorners& corners, float scale, float angle);
constexpr float AdjustMinScale = 0.5f, AdjustMaxScale = 2.0f;
constexpr float AdjustMinAngle = -180.0f, AdjustMaxAngle = 180.0f;
constexpr float AdjustMinCorrection = -10.0f, AdjustMaxCorrection = 10.0f;

// Workspace sizes offered by the size dialog, and the limits of a custom one.
constexpr int WorkspacePresetCount = 12;
constexpr int WorkspaceCustom = 100;
extern const std::array<std::pair<int, int>, WorkspacePresetCount> WorkspacePresets;
constexpr int WorkspaceMinWidth = 640, WorkspaceMaxWidth = 6400;
constexpr int WorkspaceMinHeight = 480, WorkspaceMaxHeight = 4800;
// The first preset of that size, else WorkspaceCustom.
int WorkspacePresetIndex(int width, int height);

// The drawing-order commands by tag (0 to the top, 1 up, 2 down, 3 to the
// bottom) on a list of n entries with s selected: the new position of each
// entry, listed by old position. Unchanged at the list's ends.
std::vector<int> MergeOrderAfter(int n, int s, int tag);

// The placement generator: values 0..32767 from the classic linear
// congruential sequence, seed 1 unless set.
class TMergeRandom {
public:
    void Seed(std::uint32_t seed) { state_ = seed; }
    int Next()
    {
        state_ = state_ * 1103515245u + 12345u;
        return int((state_ >> 16) & 0x7FFF);
    }

private:
    std::uint32_t state_ = 1;
};
