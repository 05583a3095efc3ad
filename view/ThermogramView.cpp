#include "view/ThermogramView.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include <QImage>

#include "core/records/Area.h"
#include "core/records/QuirnRecord.h"
#include "core/records/TempConversion.h"
#include "core/settings/Preferences.h"
#include "core/text/Units.h"
#include "core/text/Log.h"
#include "core/thermal/MinMaxSum.h"
#include "core/thermal/TempBuffer.h"
#include "platform/base/Locale.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphics.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/ImageOutline.h"
#include "view/draw/Overlays.h"
#include "view/draw/Thermogram.h"

namespace {

constexpr int LargestWidth = VTempBuffer::MaxWidth;
constexpr int LargestHeight = VTempBuffer::MaxHeight;

// A conversion that failed leaves the frame without data rather than showing
// whatever an earlier thermogram left in the buffer.
void MarkNoData(VTempBuffer& buffer, const VFrame& frame)
{
    buffer.Width = frame.Width;
    buffer.Height = frame.Height;
    const std::int64_t n = buffer.PixelCount();
    if (n > 0) std::fill_n(buffer.Values(), n, FLT_MAX);
}

// The smallest rectangle holding both; an empty one adds nothing.
TRect Bounds(const TRect& a, const TRect& b)
{
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return TRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

void UseViewFont(TCanvas* canvas)
{
    canvas->Font.Name = "Small Fonts";
    canvas->Font.SetSize(7);
}

// The rows of the view that the frame label at (2, 2) covers.
int LabelRows()
{
    TFont font;
    font.SetSize(7);
    return 2 + std::abs(font.Height) + 5;
}

}  // namespace

TBitmap* TFrameBitmap::get() const
{
    if (view_ && owner_) owner_->DrawDeferredFrame();
    if (view_ && bitmap_) {
        const int w = bitmap_->Width(), h = bitmap_->Height();
        if (at_.x >= 0 && at_.y >= 0 && at_.x + w <= view_->Width() && at_.y + h <= view_->Height())
            for (int y = 0; y < h; ++y)
                std::memcpy(bitmap_->ScanLine(y), view_->ScanLine(at_.y + y) + at_.x, std::size_t(w) * 4);
    }
    view_ = nullptr;
    return bitmap_.get();
}

TBitmap* TViewBitmap::get() const
{
    if (owner_) owner_->DrawDeferredFrame();
    return bitmap_.get();
}

// A copy of what the frame was drawn with but the values, which stay in the
// view's image buffer until the next frame replaces them.
struct TThermogramView::DeferredFrame {
    TRect place;
    VViewParams view;
    std::array<TColor, 256> palette{};
    ThermogramSource source;
    byte displayType = 0;
};

TThermogramView::TThermogramView()
{
    ImageBitmap.owner_ = this;
    ViewBitmap.owner_ = this;
}

TThermogramView::~TThermogramView() = default;

void TThermogramView::AllocateView()
{
    TempBuffer = std::make_unique<VTempBuffer>();
    TempFilteredBuffer = std::make_unique<VTempBuffer>();
    ImageFilteredBuffer = std::make_unique<VTempBuffer>();
    PixelList.reserve(std::size_t(LargestWidth) * LargestHeight);
    ImageBitmap.bitmap_ = std::make_unique<TBitmap>(0, 0);
    ImageBitmap.view_ = nullptr;
    ViewBitmap.bitmap_ = std::make_unique<TBitmap>(0, 0);
    deferredState_ = Deferred::None;
}

byte TThermogramView::ValueUnit() const { return ShownUnit(DisplayType != 0, Preferences.GeneralPrefs.TempUnit); }

void TThermogramView::RefreshTempBuffer(VQuirnRecord* record)
{
    WriteTrace("MDIChild->RefreshTempBuffer()");
    if (!record || !TempBuffer) return;
    Cursor.Valid = false;
    const VFrame* frame = record->GetCurrentFrame();
    if (!frame) {
        // No frame, no data: nothing to draw or measure.
        TempBuffer->Width = TempBuffer->Height = 0;
        tempFiltered_ = imageFiltered_ = false;
    } else {
        DisplayType = AdaptDisplayType(DisplayType, *frame);
        if (!record->GetTempBuffer(TempBuffer.get(), DisplayType)) MarkNoData(*TempBuffer, *frame);
        tempFiltered_ = FilterSettings.TempFilter != fltNone;
        if (tempFiltered_ && !TempFilteredBuffer->Filter(TempBuffer.get(), FilterSettings.TempFilter))
            MarkNoData(*TempFilteredBuffer, *frame);
        imageFiltered_ = FilterSettings.ImageFilter != fltNone;
        if (imageFiltered_ && !ImageFilteredBuffer->Filter(TempBuffer.get(), FilterSettings.ImageFilter))
            MarkNoData(*ImageFilteredBuffer, *frame);
    }

    VAreasList& areas = record->Areas;
    const VArea* selected = areas.GetSelected();
    bool selectedDone = false;
    for (int i = 0; i < areas.Count && i < VAreasList::MaxAreas; ++i) {
        VArea* area = areas.GetArea(i);
        if (!area) continue;
        const bool isSelected = area == selected;
        if (!isSelected && area->Kind != AREA_POINT) continue;
        VStatistics s;
        const bool valid = CalcStatistics(record, area, s);
        if (area->Kind == AREA_POINT) area->Value = valid ? s.Average : FLT_MAX;
        if (isSelected) {
            Statistics = s;
            selectedDone = true;
        }
    }
    if (!selectedDone) CalcStatistics(record, nullptr, Statistics);
}

void TThermogramView::RefreshImageBitmap(VQuirnRecord* record)
{
    WriteTrace("MDIChild->RefreshImageBitmap()");
    TBitmap* image = ImageBitmap.bitmap_.get();
    if (!record || !image) return;
    const VFrame* frame = record->GetCurrentFrame();
    if (!frame) return;
    if (image->Width() != frame->Width || image->Height() != frame->Height) {
        image->SetSize(frame->Width, frame->Height);
    }
    ImageBitmap.view_ = nullptr;
    deferredState_ = Deferred::None;
    const TRect place = DirectPlace(record);
    if (place.IsEmpty()) {
        DrawThermogram(image, record, ImageFiltered(), DisplayType);
        return;
    }
    TBitmap* view = ViewBitmap.bitmap_.get();
    ImageBitmap.view_ = view;
    ImageBitmap.at_ = TPoint(place.left, place.top);
    ViewChanged(place);
    // With a photo, straight onto the view; else onto the screen when the
    // view goes there, and onto the view when someone looks at it.
    const VViewParams& v = record->ViewParams;
    if (record->Foto.HasData() && v.DisplayMode == VViewParams::DisplayWithPhoto) {
        TBitmap part(view->ScanLine(place.top) + place.left, frame->Width, frame->Height,
                     int(view->Image().bytesPerLine()));
        DrawThermogram(&part, record, ImageFiltered(), DisplayType);
        return;
    }
    if (!deferred_) deferred_ = std::make_unique<DeferredFrame>();
    DeferredFrame& d = *deferred_;
    d.place = place;
    d.view = v;
    std::copy_n(ThermogramPalette(v), d.palette.size(), d.palette.begin());
    d.source.FrameWidth = frame->Width;
    d.source.FrameHeight = frame->Height;
    d.source.DataMode = frame->DataMode;
    d.source.TMin = record->Calib.TMin;
    d.source.TMax = record->Calib.TMax;
    d.source.View = &d.view;
    d.source.Foto = nullptr;
    d.source.Palette = d.palette.data();
    d.displayType = DisplayType;
    deferredState_ = Deferred::Pending;
}

void TThermogramView::DrawDeferredFrameAt(std::uint32_t* corner, int bytesPerLine)
{
    const DeferredFrame& d = *deferred_;
    const VTempBuffer* values = ImageFiltered();
    // Values of another frame size (a frame of another record since) would
    // be read with the wrong stride: such a view is redrawn anyway.
    if (!values || values->Width != d.source.FrameWidth || values->Height != d.source.FrameHeight) return;
    TBitmap part(corner, d.source.FrameWidth, d.source.FrameHeight, bytesPerLine);
    DrawThermogramValues(&part, d.source, values->Values(), std::size_t(VTempBuffer::Capacity), d.displayType);
}

void TThermogramView::DrawDeferredFrame()
{
    if (deferredState_ == Deferred::None) return;
    deferredState_ = Deferred::None;
    TBitmap* view = ViewBitmap.bitmap_.get();
    const TRect& p = deferred_->place;
    if (!view || p.left < 0 || p.top < 0 || p.right > view->Width() || p.bottom > view->Height()) return;
    DrawDeferredFrameAt(view->ScanLine(p.top) + p.left, int(view->Image().bytesPerLine()));
}

TRect TThermogramView::DirectPlace(const VQuirnRecord* record) const
{
    const VFrame* frame = record ? record->GetCurrentFrame() : nullptr;
    if (!frame || !ViewBitmap.bitmap_ || FilterSettings.SmoothStretch) return TRect();
    const TRect d = Geometry(record).Dest;
    if (d.right - d.left != frame->Width || d.bottom - d.top != frame->Height || d.left < 0 || d.top < LabelRows() ||
        d.right > ViewBitmap.bitmap_->Width() || d.bottom > ViewBitmap.bitmap_->Height())
        return TRect();
    return d;
}

void TThermogramView::RefreshViewBitmap(VQuirnRecord* record, int viewWidth, int viewHeight)
{
    // The same text as the step before, as the diagnostic log has always had it.
    WriteTrace("MDIChild->RefreshImageBitmap()");
    if (!record || !ViewBitmap.bitmap_) return;
    if (ViewBitmap.bitmap_->Width() != viewWidth || ViewBitmap.bitmap_->Height() != viewHeight) {
        ImageBitmap.get();  // the frame drawn on the view leaves with it
        ViewBitmap.bitmap_->SetSize(viewWidth, viewHeight);
        viewOnBackdrop_ = false;
    }
    TCanvas* canvas = ViewBitmap.bitmap_->Canvas();
    UseViewFont(canvas);
    const VFrame* frame = record->GetCurrentFrame();
    if (!frame) {
        ImageBitmap.get();
        ClearBitmap(ViewBitmap.bitmap_.get(), clBtnFace);
        viewOnBackdrop_ = false;
        ViewChanged(TRect(0, 0, viewWidth, viewHeight));
        return;
    }
    const ViewGeometry g = Geometry(record);
    const GeneralPrefs& general = Preferences.GeneralPrefs;
    Backdrop key;
    key.width = ViewBitmap.bitmap_->Width();
    key.height = ViewBitmap.bitmap_->Height();
    key.dest = g.Dest;
    key.source = g.Source;
    key.outline = ZoomState.Outline;
    key.pixelPitch = record->MeasureParams.Scale;
    key.imageUnit = general.ImageUnit;
    key.distUnit = general.DistUnit;
    key.decimalPoint = LocaleDecimalPoint();
    if (!(key == backdropKey_)) {
        DrawBackdrop(key);
        viewOnBackdrop_ = false;
    }
    // The image covers the same place as last time, so of the backdrop only
    // what the frame label covered goes back, not the whole view.
    const int rows = viewOnBackdrop_ ? std::min(labelRows_, key.height) : key.height;
    // The frame drawn straight onto the view stays when it is where the view
    // wants it and the rows going back end above it.
    const bool inPlace = ImageBitmap.view_ == ViewBitmap.bitmap_.get() && ImageBitmap.at_.x == g.Dest.left &&
                         ImageBitmap.at_.y == g.Dest.top && rows <= g.Dest.top && g.Dest == DirectPlace(record);
    if (!inPlace) ImageBitmap.get();
    for (int y = 0; y < rows; ++y)
        std::memcpy(ViewBitmap.bitmap_->ScanLine(y), backdrop_.ScanLine(y), std::size_t(key.width) * 4);
    ViewChanged(TRect(0, 0, key.width, rows));
    ViewChanged(g.Dest);
    // An image that is not there leaves the backdrop showing where it goes.
    TBitmap* image = ImageBitmap.bitmap_.get();
    viewOnBackdrop_ = image && image->Width() > 0 && image->Height() > 0;
    labelRows_ = 0;
    // The canvas as clearing and drawing the outline on it would leave it.
    canvas->Brush.SetColor(clBtnFace);
    canvas->Brush.Style = bsSolid;
    if (key.outline) canvas->Font.Color = clBlack;
    if (!inPlace && FilterSettings.SmoothStretch)
        SmoothStretchBitmap(ViewBitmap.bitmap_.get(), g.Dest, image, g.Source);
    else if (!inPlace)
        canvas->StretchDraw(g.Dest, image);
    if (frame->Sync != FrameNoValue) {
        DrawLabelBox(canvas, frame->Sync > 0 ? TColor(0xFFD0D0) : TColor(0xC0C0C0), 2, 2, std::to_string(frame->Sync));
        labelRows_ = LabelRows();
        ViewChanged(TRect(0, 0, key.width, labelRows_));
    }
}

void TThermogramView::DrawBackdrop(const Backdrop& key)
{
    backdropKey_ = Backdrop();
    backdrop_.SetSize(key.width, key.height);
    ClearBitmap(&backdrop_, clBtnFace);
    TCanvas* canvas = backdrop_.Canvas();
    UseViewFont(canvas);
    if (key.outline) DrawImageOutline(canvas, &key.dest, &key.source, key.pixelPitch, key.imageUnit, key.distUnit);
    backdropKey_ = key;
}

void TThermogramView::RefreshView(VQuirnRecord* record, TCanvas* screen)
{
    WriteTrace("MDIChild->RefreshView()");
    TBitmap* view = ViewBitmap.bitmap_.get();
    if (!record || !screen || !view) return;
    // Same size on both sides, so a row copy: this runs on every mouse move.
    QImage* target = screen->Target();
    const int width = std::min(view->Width(), target->width());
    const int height = std::min(view->Height(), target->height());
    if (width <= 0 || target->format() != QImage::Format_RGB32) {
        DrawDeferredFrame();
        const TRect r(0, 0, view->Width(), view->Height());
        screen->CopyRect(r, view->Canvas(), r);
        screen_ = nullptr;
        return;
    }
    // What changed on the view and what was drawn on the screen since, each
    // part on its own: their bounds would take in the whole view beside the
    // image for a label row above it.
    std::vector<TRect>& parts = viewChanged_;
    if (screen != screen_ || target->width() != screenWidth_ || target->height() != screenHeight_) {
        screen->TakeTouched();
        parts.assign(1, TRect(0, 0, width, height));
        screen_ = screen;
        screenWidth_ = target->width();
        screenHeight_ = target->height();
    } else {
        parts.push_back(screen->TakeTouched());
    }
    const auto meets = [](const TRect& a, const TRect& b) {
        return !(a.IsEmpty() || b.IsEmpty() || a.right <= b.left || b.right <= a.left || a.bottom <= b.top ||
                 b.bottom <= a.top);
    };
    for (TRect& r : parts)
        r = TRect(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height));
    // A new frame shown one to one is drawn onto the screen, not copied there.
    TRect drawn;
    if (deferredState_ != Deferred::None) {
        const TRect& p = deferred_->place;
        const bool onScreen = p.left >= 0 && p.top >= 0 && p.right <= width && p.bottom <= height;
        if (deferredState_ == Deferred::Pending && onScreen) {
            DrawDeferredFrameAt(reinterpret_cast<std::uint32_t*>(target->scanLine(p.top)) + p.left,
                                int(target->bytesPerLine()));
            deferredState_ = Deferred::OnScreen;
            drawn = p;
            screen->Damage(drawn);
        } else if (std::any_of(parts.begin(), parts.end(), [&](const TRect& r) { return meets(r, p); })) {
            DrawDeferredFrame();
        }
    }
    auto copy = [&](int y, int x0, int x1) {
        if (x1 > x0)
            std::memcpy(reinterpret_cast<std::uint32_t*>(target->scanLine(y)) + x0, view->ScanLine(y) + x0,
                        std::size_t(x1 - x0) * 4);
    };
    for (const TRect& r : parts) {
        if (r.IsEmpty()) continue;
        screen->Damage(r);
        for (int y = r.top; y < r.bottom; ++y) {
            if (y < drawn.top || y >= drawn.bottom) {
                copy(y, r.left, r.right);
                continue;
            }
            copy(y, r.left, std::min(r.right, drawn.left));
            copy(y, std::max(r.left, drawn.right), r.right);
        }
    }
    parts.clear();
}

void TThermogramView::ViewChanged(const TRect& r)
{
    if (r.IsEmpty()) return;
    // A handful of parts a refresh; beyond that their bounds will do.
    if (viewChanged_.size() >= 8) {
        TRect all = r;
        for (const TRect& part : viewChanged_) all = Bounds(all, part);
        viewChanged_.assign(1, all);
        return;
    }
    viewChanged_.push_back(r);
}

void TThermogramView::RefreshOverlays(VQuirnRecord* record, TCanvas* screen)
{
    if (!record || !screen || !record->GetCurrentFrame()) return;
    const ViewGeometry g = Geometry(record);
    UseViewFont(screen);
    screen->Font.Color = 0xFFFFFF;
    DrawAreas(screen, &g.Dest, &g.Source, &record->Areas, ValueUnit());
    const VArea* selected = record->Areas.GetSelected();
    if (Statistics.Valid && (!selected || selected->Kind != AREA_POINT))
        DrawMinMaxMarkers(screen, &g.Dest, &g.Source, &Statistics, ZoomState.MinMaxMarkers, TempIcons, ValueUnit());
    if (record->ViewParams.IsoEnabled) DrawCursorMarker(screen, &g.Dest, &g.Source, &record->ViewParams, ValueUnit());
}

TPoint TThermogramView::GetImageOrigin(const VQuirnRecord* record) const
{
    const TRect dest = Geometry(record).Dest;
    return TPoint(dest.left, dest.top);
}

ViewGeometry TThermogramView::Geometry(const VQuirnRecord* record) const
{
    const VFrame* frame = record ? record->GetCurrentFrame() : nullptr;
    const int fw = frame ? frame->Width : LargestWidth;
    const int fh = frame ? frame->Height : LargestHeight;
    const int vw = ViewBitmap.bitmap_ ? ViewBitmap.bitmap_->Width() : 0;
    const int vh = ViewBitmap.bitmap_ ? ViewBitmap.bitmap_->Height() : 0;
    return ImageViewGeometry(vw, vh, fw, fh, ZoomState);
}

const VTempBuffer* TThermogramView::TempFiltered() const
{
    return tempFiltered_ ? TempFilteredBuffer.get() : TempBuffer.get();
}

const VTempBuffer* TThermogramView::ImageFiltered() const
{
    return imageFiltered_ ? ImageFilteredBuffer.get() : TempBuffer.get();
}

float TThermogramView::GetTemperature(int x, int y, const VTempBuffer* buffer) const
{
    if (!buffer) buffer = TempFiltered();
    return buffer ? buffer->Get(x, y) : FLT_MAX;
}

bool TThermogramView::StatisticsOver(const VTempBuffer& buffer, const VArea* area, VStatistics& statistics)
{
    if (!area) return BufferStatistics(buffer, nullptr, 0, statistics);
    // Rectangles and squares list a block of the mask field row by row: read
    // the block in place rather than through a list of its pixels.
    if (area->Kind == AREA_RECTANGLE || area->Kind == AREA_SQUARE) {
        const VArea shape = area->Reversed() ? area->Normalised() : *area;
        using i64 = std::int64_t;
        i64 x0 = shape.Values[0], y0 = shape.Values[1], x1 = shape.Values[2], y1 = shape.Values[3];
        if (shape.Kind == AREA_SQUARE) {
            const i64 side = shape.Values[2];
            x0 = shape.Values[0] - side / 2;
            y0 = shape.Values[1] - side / 2;
            x1 = x0 + side;
            y1 = y0 + side;
        }
        const TRect block(int(std::max<i64>(x0, 0)), int(std::max<i64>(y0, 0)),
                          int(std::min<i64>(x1, VArea::MaskWidth)), int(std::min<i64>(y1, VArea::MaskHeight)));
        return BlockStatistics(buffer, block, statistics);
    }
    // The mask holds as many pixels as the largest image.
    static_assert(VArea::MaskSize == std::int64_t(LargestWidth) * LargestHeight);
    const int room = AreaPixelRoom(*area);
    if (PixelList.size() < std::size_t(room)) {
        try {
            PixelList.resize(std::size_t(room));
        } catch (const std::bad_alloc&) {
            statistics.Valid = false;
            return false;
        }
    }
    const int count = area->GetPixels(PixelList.data(), int(room));
    return BufferStatistics(buffer, PixelList.data(), count, statistics);
}

bool TThermogramView::CalcStatistics(const VQuirnRecord* record, const VArea* area, VStatistics& statistics)
{
    const VTempBuffer* buffer = TempFiltered();
    if (!record || !buffer) return false;
    return StatisticsOver(*buffer, area, statistics);
}

namespace {

// Rows a piece of the conversion that the statistics scan while it is in
// cache: about 32K values and a whole number of the scan's blocks.
int PieceRows(int width)
{
    const int align = int(MinMaxSumBlock) / std::gcd(width, int(MinMaxSumBlock));
    return align * std::max(1, 32768 / (align * width));
}

// The statistics of the whole image from its scan, as BufferStatistics
// gives them without a pixel list, from the same start extremes.
bool WholeImageStatistics(const float* values, int width, std::int64_t n, const VMinMaxSumBlock* blocks,
                          VStatistics& statistics)
{
    const VMinMaxSum all = CombineMinMaxSumBlocks(values, n, blocks, 1e6f, -1e6f);
    statistics.Valid = all.Count > 0;
    if (!statistics.Valid) return false;
    statistics.Points = int(all.Count);
    statistics.ValidPoints = int(all.Count);
    statistics.Average = all.Average;
    statistics.AveragePos = TPoint(0, 0);
    statistics.Min = all.Min;
    statistics.MinPos = all.MinIndex >= 0 ? TPoint(int(all.MinIndex % width), int(all.MinIndex / width)) : TPoint();
    statistics.Max = all.Max;
    statistics.MaxPos = all.MaxIndex >= 0 ? TPoint(int(all.MaxIndex % width), int(all.MaxIndex / width)) : TPoint();
    return true;
}

}  // namespace

bool TThermogramView::CalcRecordStatistics(const VQuirnRecord& record, const VArea* area, VStatistics& statistics)
{
    // Kept for the next call (trend graphs and exports ask once per frame);
    // only the part a frame fills is ever touched.
    try {
        if (!recordPlain_) recordPlain_ = std::make_unique<VTempBuffer>();
    } catch (const std::bad_alloc&) {
        statistics.Valid = false;
        return false;
    }
    if (!ConvertAndScan(record, *recordPlain_, area, statistics)) statistics.Valid = false;
    return statistics.Valid;
}

bool TThermogramView::ConvertWithStatistics(const VQuirnRecord& record, byte mode, VTempBuffer& converted,
                                            const VArea* area, VStatistics& statistics)
{
    if (mode == DisplayType) return ConvertAndScan(record, converted, area, statistics);
    if (!record.GetTempBuffer(&converted, mode)) return false;
    CalcRecordStatistics(record, area, statistics);
    return true;
}

bool TThermogramView::ConvertAndScan(const VQuirnRecord& record, VTempBuffer& plain, const VArea* area,
                                     VStatistics& statistics)
{
    const VFrame* frame = record.GetCurrentFrame();
    // The whole unfiltered image is scanned piece by piece as the
    // conversion finishes it, not read again from memory afterwards.
    bool whole = frame && !area && FilterSettings.TempFilter == fltNone && frame->Width > 0 && frame->Height > 0 &&
                 std::int64_t(frame->Width) * frame->Height <= VTempBuffer::Capacity;
    const std::int64_t n = whole ? std::int64_t(frame->Width) * frame->Height : 0;
    std::vector<VMinMaxSumBlock>& blocks = recordBlocks_;
    try {
        if (whole) blocks.resize(std::size_t((n + MinMaxSumBlock - 1) / MinMaxSumBlock));
    } catch (const std::bad_alloc&) {
        // Scanned afterwards instead, to the same result.
        whole = false;
    }
    VRowsDone rowsDone;
    if (whole) {
        const int w = frame->Width;
        const float* values = plain.Values();
        rowsDone.Rows = PieceRows(w);
        rowsDone.Done = [&blocks, values, w, n](int y0, int y1) {
            ScanMinMaxSumBlocks(values, std::int64_t(y0) * w, std::min(n, std::int64_t(y1) * w), blocks.data());
        };
    }
    if (!frame || !record.GetTempBuffer(&plain, DisplayType, whole ? &rowsDone : nullptr)) return false;
    if (whole) {
        WholeImageStatistics(plain.Values(), frame->Width, n, blocks.data(), statistics);
        return true;
    }
    if (FilterSettings.TempFilter == fltNone) {
        StatisticsOver(plain, area, statistics);
        return true;
    }
    try {
        if (!recordFiltered_) recordFiltered_ = std::make_unique<VTempBuffer>();
    } catch (const std::bad_alloc&) {
        statistics.Valid = false;
        return true;
    }
    if (!recordFiltered_->Filter(&plain, FilterSettings.TempFilter))
        statistics.Valid = false;
    else
        StatisticsOver(*recordFiltered_, area, statistics);
    return true;
}
