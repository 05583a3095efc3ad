#pragma once
// A measurement area: one shape on a thermogram in image pixel coordinates,
// with its AREA element, its geometry and its pixel listing.
#include <cstdint>
#include <string>
#include <vector>

#include "core/tags/TagObject.h"
#include "platform/base/Types.h"

// Area kinds as stored in the kind byte.
enum VAreaKind : signed char {
    AREA_POINT = 0,      // x, y
    AREA_LINE = 1,       // x0, y0, x1, y1
    AREA_RECTANGLE = 2,  // x0, y0, x1, y1; pixels x0..x1-1 by y0..y1-1
    AREA_SQUARE = 3,     // cx, cy, side
    AREA_ELLIPSE = 4,    // cx, cy, full width a, full height b
    AREA_CIRCLE = 5,     // cx, cy, diameter
    AREA_POLYGON = 6,    // x1, y1, ..., xn, yn
    AREA_FULLFRAME = 7,  // no values
};

// Image transforms, numbered as the frames number them.
enum VAreaTransform : byte {
    AREA_FLIP_HORIZONTAL = 1,
    AREA_FLIP_VERTICAL = 2,
    AREA_ROTATE_LEFT = 3,
    AREA_ROTATE_RIGHT = 4,
};

// The AREA element holds AR_TYPE, AR_VISIBLE, AR_EMIS (only with an
// emissivity of its own) and AR_PARAMS: the values as big-endian 16-bit
// integers right behind an 8-byte header, without padding.
class VArea : public VTagObject {
public:
    static constexpr int MaxValues = 128;
    static constexpr int MaxVertices = 64;
    static constexpr int MaxHandles = MaxVertices + 1;
    // The largest image; pixel listings and the polygon mask cover it.
    static constexpr int MaskWidth = 2560;
    static constexpr int MaskHeight = 1920;
    static constexpr int MaskSize = MaskWidth * MaskHeight;

    signed char Kind;
    bool Visible;
    float Emissivity;  // FLT_MAX: the record's emissivity applies
    float Value;       // measured temperature, FLT_MAX = none; never stored
    int Count;         // coordinate values in use
    int Values[MaxValues];

    VArea();
    explicit VArea(byte kind);

    void Clear() override;
    // Fails only for a null element or another tag. More than MaxValues
    // stored values are cut to MaxValues; an emissivity outside 0.05..1 is
    // told as damaged and left out.
    bool ReadTag(const byte* element) override;
    int GetSize() const override;
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;

    // Same kind and the same coordinate values; visibility and emissivity
    // do not count.
    bool operator==(const VArea& other) const;

    // A full-frame area has the centre and bounds of the whole mask field.
    TPoint GetCenter() const;
    // Handle 0 is the centre, then the corners, ends or vertices.
    int GetHandlePoints(TPoint* out, int max) const;
    // Drags a handle by (dx, dy) inside bounds (right and bottom exclusive);
    // false for a handle the kind does not have.
    bool MoveHandle(int handle, int dx, int dy, TRect bounds);
    // Fits the area to an image; false when it cannot be kept. A kept area
    // has every defining point inside the image.
    bool ClipToImage(int width, int height);
    // Maps the area as the frame maps its pixels, then clips it to the
    // transformed image (width and height are the sizes before).
    void Transform(byte kind, int width, int height);
    // Right and bottom exclusive, except a line's, which holds both ends.
    TRect GetBoundsRect() const;

    // A rectangle given from right to left or bottom to top, or a square,
    // ellipse or circle with a negative size: typed or read that way, it
    // covers what the same shape given the usual way covers.
    bool Reversed() const;
    // The same shape with a rectangle's corners top-left then bottom-right
    // and sizes made positive. Bounds, pixel listings and measures read a
    // reversed area this way.
    VArea Normalised() const;

    // The covered pixels in row order, at most max. All lie inside the mask
    // field and the bounds, except a point, which is listed as it is.
    int GetPixels(TPoint* out, int max) const;
    // mask: MaskWidth x MaskHeight bytes, column by column (x * MaskHeight + y).
    // Only the bytes of the polygon's bounding box, clipped to the mask and
    // widened by one column and one row, are cleared and written; the rest
    // of the mask is left as it was.
    bool MakePolygonMask(byte* mask) const;

    // scale: length units per pixel. The surface is in square units.
    float GetPerimeter(float scale) const;
    float GetAreaSize(float scale) const;

    // Kind name and coordinates, e.g. "Rectangle [(10,20)->(50,60)]".
    std::string GetDescription() const;

    // Count limited to 0..MaxValues, so a bad count never indexes outside Values.
    int ValueCount() const;
    // Number of polygon vertices in use.
    int VertexCount() const { return ValueCount() / 2; }

private:
    // The box of the polygon mask that MakePolygonMask works on, clipped
    // to the mask; right and bottom exclusive.
    TRect PolygonMaskBox() const;
    // That box widened by the column and row that are cleared too.
    TRect PolygonMaskFrame() const;
    // MakePolygonMask for a polygon into a mask that holds the pixels of
    // frame (which contains PolygonMaskFrame) column by column.
    bool FillPolygonMask(byte* mask, const TRect& frame) const;
};

// Room enough for the pixels an area lists: they lie inside its bounds (a
// line's bounds hold both ends), and never more than the mask holds.
int AreaPixelRoom(const VArea& area);
// The pixels an area lists, in its order.
std::vector<TPoint> AreaPixelList(const VArea& area);
