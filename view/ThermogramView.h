#pragma once
// The image pipeline of a project window's thermogram page: the current
// frame of the selected thermogram becomes temperatures in three buffers
// (unfiltered, temperature-filtered, image-filtered) with statistics, the
// image-filtered buffer a false-colour bitmap of frame size, that bitmap a
// zoomed view with outline and labels, and the view goes to the screen with
// the overlays painted on top. The project window holds one and runs its
// steps in the order of the refresh protocol.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/thermal/MinMaxSum.h"
#include "core/thermal/Statistics.h"
#include "platform/gfx/Bitmap.h"
#include "view/RefreshPipeline.h"

class TCanvas;
class TImageList;
class TThermogramView;
class VArea;
class VQuirnRecord;
class VTempBuffer;

// A bitmap of a project window that the window brings up to date when it
// is looked at: every use of the handle goes through Handle::get().
template <typename Handle>
class TBitmapHandle {
public:
    explicit operator bool() const { return bool(bitmap_); }
    TBitmap* operator->() const { return static_cast<const Handle*>(this)->get(); }
    TBitmap& operator*() const { return *static_cast<const Handle*>(this)->get(); }

protected:
    friend class TThermogramView;
    std::unique_ptr<TBitmap> bitmap_;
    TThermogramView* owner_ = nullptr;
};

// The false-colour frame of a project window. When the view shows the frame
// one to one, the frame is drawn straight onto the view and this bitmap is
// filled from there only when someone looks at it, so that a refresh does
// not copy every frame twice.
class TFrameBitmap : public TBitmapHandle<TFrameBitmap> {
public:
    TBitmap* get() const;

private:
    friend class TThermogramView;
    // The view holding the frame at at_ while the bitmap lags behind it.
    mutable const TBitmap* view_ = nullptr;
    TPoint at_;
};

// The view of a project window, paint-box size. A frame shown one to one
// goes straight onto the screen and onto this bitmap only when someone
// looks at it (any use of the handle does), so that playback does not copy
// every frame from the view to the screen.
class TViewBitmap : public TBitmapHandle<TViewBitmap> {
public:
    TBitmap* get() const;
};

class TThermogramView {
public:
    TThermogramView();
    ~TThermogramView();
    TThermogramView(const TThermogramView&) = delete;
    TThermogramView& operator=(const TThermogramView&) = delete;

    // Reserves the buffers and the pixel list for the largest image
    // (2560 x 1920) once, so that no refresh allocates per frame; none of
    // that memory is touched until a frame uses it, and the bitmaps take the
    // size of the first frame and view. Throws (std::bad_alloc, Exception)
    // when memory is short, leaving what it could not make null.
    void AllocateView();

    std::unique_ptr<VTempBuffer> TempBuffer;           // the frame as DisplayType asks, unfiltered
    std::unique_ptr<VTempBuffer> TempFilteredBuffer;   // room for the temperature-filtered image
    std::unique_ptr<VTempBuffer> ImageFilteredBuffer;  // room for the image-filtered image
    // The images of the last RefreshTempBuffer: through the temperature
    // filter (statistics, cursor) and through the image filter (the only one
    // drawn). Without a filter each is TempBuffer itself, not a copy of it.
    const VTempBuffer* TempFiltered() const;
    const VTempBuffer* ImageFiltered() const;
    std::vector<TPoint> PixelList;        // scratch listing of an area's pixels; grows, never shrinks
    TFrameBitmap ImageBitmap;  // false colour, frame size
    TViewBitmap ViewBitmap;    // the view, paint-box size

    byte DisplayType = 0;
    // The unit of the values DisplayType gives: the preferred temperature
    // unit, or tuCodes for every type but temperatures. Whatever shows,
    // prints, exports or compares this view's values asks here.
    byte ValueUnit() const;
    VZoomState ZoomState;
    VFilterSettings FilterSettings;
    VCursorPoint Cursor;
    VStatistics Statistics;
    // Icons 0 (minimum) and 1 (maximum) of the min/max markers; none: no markers.
    const TImageList* TempIcons = nullptr;

    // The steps; each does nothing more than its log line without a record.
    // A record without frames leaves no data in the buffers and an empty view.
    void RefreshTempBuffer(VQuirnRecord* record);
    void RefreshImageBitmap(VQuirnRecord* record);
    void RefreshViewBitmap(VQuirnRecord* record, int viewWidth, int viewHeight);
    void RefreshView(VQuirnRecord* record, TCanvas* screen);
    void RefreshOverlays(VQuirnRecord* record, TCanvas* screen);

    // Where the zoomed frame lies on the view; a record without frame (or
    // none) counts as the largest image.
    TPoint GetImageOrigin(const VQuirnRecord* record) const;
    ViewGeometry Geometry(const VQuirnRecord* record) const;

    // The value at image pixel (x, y) of buffer (null: TempFilteredBuffer);
    // FLT_MAX outside the image the buffer holds.
    float GetTemperature(int x, int y, const VTempBuffer* buffer = nullptr) const;

    // Statistics of the area (null: the whole image) over TempFilteredBuffer.
    bool CalcStatistics(const VQuirnRecord* record, const VArea* area, VStatistics& statistics);
    // The same for any thermogram over buffers of its own, made at the first
    // call and kept: its current frame in DisplayType through the temperature
    // filter. Invalid when the frame cannot be converted.
    bool CalcRecordStatistics(const VQuirnRecord& record, const VArea* area, VStatistics& statistics);
    // Converts the record's current frame in mode into converted, as
    // GetTempBuffer does, and fills statistics as CalcRecordStatistics
    // would: from that conversion when mode is DisplayType, so the frame is
    // converted once. False, with statistics untouched, when the frame
    // cannot be converted in mode.
    bool ConvertWithStatistics(const VQuirnRecord& record, byte mode, VTempBuffer& converted, const VArea* area,
                               VStatistics& statistics);

private:
    friend class TFrameBitmap;
    friend class TViewBitmap;
    bool tempFiltered_ = false, imageFiltered_ = false;
    // CalcRecordStatistics' own frame, unfiltered and filtered.
    std::unique_ptr<VTempBuffer> recordPlain_, recordFiltered_;
    std::vector<VMinMaxSumBlock> recordBlocks_;  // its scan, block by block
    // The view's background with the outline and its scale labels, kept
    // while what it is drawn from stays the same: shaping the labels' text
    // cost as much as converting a 2560 x 1920 frame.
    struct Backdrop {
        int width = -1, height = -1;
        TRect dest, source;
        bool outline = false;
        float pixelPitch = 0;
        byte imageUnit = 0, distUnit = 0;
        char decimalPoint = 0;
        friend bool operator==(const Backdrop&, const Backdrop&) = default;
    };
    Backdrop backdropKey_;
    TBitmap backdrop_;
    // What the view bitmap holds besides the backdrop and the image: false
    // when it may hold anything (a new size, a new backdrop, a frameless
    // clear), else the rows down to labelRows_ that the frame label covered.
    bool viewOnBackdrop_ = false;
    int labelRows_ = 0;
    // The parts of the view bitmap drawn since the screen last had them, and
    // the screen it went to with its size: a screen that is the same gets
    // those parts and what was drawn on the screen itself since (overlays)
    // copied again, not the whole view.
    std::vector<TRect> viewChanged_;
    const TCanvas* screen_ = nullptr;
    int screenWidth_ = 0, screenHeight_ = 0;
    void ViewChanged(const TRect& r);
    // Where the frame may go straight onto the view: one to one, wholly
    // inside, below the frame label and without smoothing. Empty otherwise.
    TRect DirectPlace(const VQuirnRecord* record) const;
    // The frame of the last RefreshImageBitmap that went (or goes) straight
    // onto the screen: what draws it again from ImageFiltered(), and where
    // on the view. Pending: drawn nowhere yet; on screen: the view lacks it.
    struct DeferredFrame;
    enum class Deferred { None, Pending, OnScreen };
    std::unique_ptr<DeferredFrame> deferred_;
    Deferred deferredState_ = Deferred::None;
    // Draws a deferred frame onto the view, where it belongs.
    void DrawDeferredFrame();
    // Draws the deferred frame with its top left corner at corner, rows
    // bytesPerLine apart.
    void DrawDeferredFrameAt(std::uint32_t* corner, int bytesPerLine);
    void DrawBackdrop(const Backdrop& key);
    bool StatisticsOver(const VTempBuffer& buffer, const VArea* area, VStatistics& statistics);
    // The current frame in DisplayType into plain, and statistics over it
    // through the temperature filter; false, with statistics untouched,
    // when the frame cannot be converted.
    bool ConvertAndScan(const VQuirnRecord& record, VTempBuffer& plain, const VArea* area, VStatistics& statistics);
};
