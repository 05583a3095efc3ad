// A picture of a thermogram for a file or the clipboard: the image (or the
// part a selected area covers) scaled into the picture with the chosen
// annotations round it: header lines, coordinate scale, area outlines,
// extreme markers, colour legend and a table of area values.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Units.h"
#include "platform/base/Bmp.h"
#include "platform/forms/Services.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "view/MDIChild.h"

#include <cerrno>
#include "view/draw/AreaTable.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/ImageOutline.h"
#include "view/draw/Overlays.h"
#include "view/draw/PaletteScale.h"
#include "view/draw/Thermogram.h"

namespace {

// DT_VCENTER takes effect only together with DT_SINGLELINE, so the two must stay paired. Text too
// long for its rectangle ends in an ellipsis.
constexpr unsigned TextFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

// Holds the count within 0 to MaxAreas, so a count of -1 reads as 0. The space kept for the table
// and the rows drawn in it both use this number and therefore agree.
int AreaCount(const VAreasList& areas) { return std::clamp(areas.Count, 0, VAreasList::MaxAreas); }

// Sets name, size and style together, so nothing of the previous font's style carries over. The
// colour is left as it was; callers set it themselves.
void UseFont(TCanvas* canvas, const char* name, int size, byte style)
{
    canvas->Font.Name = name;
    canvas->Font.SetSize(size);
    canvas->Font.Style = style;
}

// The rules and texts of the area table below the image: a header row, then
// one row per area shown (the selected one in red), or one empty row when
// only the selected area is asked for and there is none.
void DrawAreaTable(TMDIChild& window, TCanvas* canvas, const VQuirnRecord& record, const VArea* selected,
                   const VPictureOptions& options, int lineHeight, int top)
{
    const int L = lineHeight;
    const int rows = options.AllAreasInfo ? AreaCount(record.Areas) : 1;
    // Half a line stays free above the header. Three areas give th = 4 * L, so the table ends
    // about 4.5 * L below top, within the 5 * L that ExportPicture keeps for it.
    const int y0 = top + L / 2, th = (rows + 1) * L;
    UseAreaTableFont(canvas);
    const byte unit = window.ValueUnit();
    const std::vector<std::string> headers = AreaTableHeaders(unit);
    const std::vector<int> edges = AreaTableEdges(canvas, headers, options.Width);
    canvas->Pen.Color = clBlack;
    canvas->Font.Color = clBlack;
    // It takes rows + 2 rules to close the header and the rows: three rows need five.
    for (int i = 0; i <= rows + 1; ++i) {
        canvas->MoveTo(edges.front(), y0 + i * L);
        canvas->LineTo(edges.back(), y0 + i * L);
    }
    for (int x : edges) {
        canvas->MoveTo(x, y0);
        canvas->LineTo(x, y0 + th);
    }
    // A cell lies between two neighbouring edges, so edges must hold one entry more than headers.
    auto cell = [&](std::size_t column, int row, const std::string& text) {
        const TRect r(edges[column], y0 + row * L, edges[column + 1], y0 + (row + 1) * L);
        DrawTextInRect(canvas, r, text, TextFlags);
    };
    for (std::size_t c = 0; c < headers.size(); ++c) cell(c, 0, headers[c]);

    canvas->Font.Style = fsBold;
    int row = 1;
    for (int i = 0; i < AreaCount(record.Areas); ++i) {
        const VArea* area = record.Areas.GetArea(i);
        if (!options.AllAreasInfo && area != selected) continue;
        canvas->Font.Color = area == selected ? TColor(0x0000FF) : clBlack;
        // The number is the area's place in the record, not the table row: the third area shown
        // alone still reads 3.
        cell(0, row, std::to_string(i + 1));
        cell(1, row, area->GetDescription());
        VStatistics statistics;
        // Without statistics the area keeps its number and description, and its three value cells
        // stay blank.
        if (window.CalcStatistics(nullptr, area, statistics)) {
            cell(2, row, TemperatureToText(statistics.Min, unit, 2, false));
            cell(3, row, TemperatureToText(statistics.Max, unit, 2, false));
            cell(4, row, TemperatureToText(statistics.Average, unit, 2, false));
        }
        ++row;
    }
    canvas->Font.Color = clBlack;
}

}  // namespace

// A failed file write is the one case that copies errno into *writeError; refusals and exceptions
// return false with the 0 set at the start. The record's node becomes the tree's current item and
// is not changed back afterwards.
bool TMDIChild::ExportPicture(VQuirnRecord* record, const std::string& fileName, const VPictureOptions& options,
                              bool wholeImage, int* writeError)
{
    if (writeError) *writeError = 0;
    VQuirnRecord* rec = record ? record : GetSelectedRecord();
    if (!rec) return false;
    // The record's own selected area: the one its picture shows and marks.
    const VArea* area = rec->Areas.GetSelected();
    // No selected area counts as AREA_FULLFRAME, so the next test also guarantees that area is not
    // null whenever wholeImage is false. The uses of area further down rely on this.
    const int kind = area ? int(area->Kind) : int(AREA_FULLFRAME);
    if (!wholeImage && kind == AREA_FULLFRAME) return false;
    if (!wholeImage && (kind == AREA_POINT || kind == AREA_LINE)) {
        Services().Messages().MessageBox(LanguageText(kind == AREA_POINT ? 9920099 : 9920109), "QUIRN",
                                         MB_OK | MB_ICONSTOP);
        return false;
    }
    if (options.Width < 1 || options.Height < 1 || options.Width > PictureMaxSide || options.Height > PictureMaxSide)
        return false;

    // The picture is copied from the window's image of the record.
    TTreeNode* node = FindNode(rec);
    if (!node) return false;
    if (TreeView->currentItem() != node) TreeView->setCurrentItem(node);
    const VFrame* frame = rec->GetCurrentFrame();
    // The selection is asked for again because setting the current item need not have led to this
    // record. The sizes must match since source is measured in frame pixels but is cut from
    // ImageBitmap.
    if (GetSelectedRecord() != rec || !frame || !ImageBitmap || ImageBitmap->Width() != frame->Width ||
        ImageBitmap->Height() != frame->Height)
        return false;

    try {
        const int W = options.Width, H = options.Height;
        TBitmap bitmap(W, H);
        ClearBitmap(&bitmap, clWhite);
        TCanvas* canvas = bitmap.Canvas();

        UseFont(canvas, "MS Sans Serif", 8, 0);
        // One text line with its spacing, used for the header lines and the table rows alike. A
        // font height of -11 gives 11 * 3 / 2 = 16.
        const int L = std::abs(canvas->Font.Height) * 3 / 2;
        // r1 is what the header lines, table and legend leave over. With L = 16, both header lines
        // and three areas listed, 640 x 480 leaves top = 32 and bottom = 480 - 32 - 48 = 400.
        TRect r1(0, 0, W, H);
        if (options.FileName) r1.top += L;
        if (options.ImageDescription) r1.top += L;
        if (options.SelectedAreaInfo || options.AllAreasInfo) r1.bottom -= 2 * L;
        if (options.AllAreasInfo)
            r1.bottom -= AreaCount(rec->Areas) * L;
        else if (options.SelectedAreaInfo)
            r1.bottom -= L;
        // The extra 16 are the 8 pixels left free on either side of the legend rectangle below.
        if (options.Palette) r1.right -= canvas->TextWidth("00000000.0") + 16;

        // r2 is r1 less a margin for the coordinate texts; the legend keeps the full height of r1.
        TRect r2 = r1;
        if (options.Coordinates) {
            UseFont(canvas, "Small Fonts", 7, 0);
            const int side = canvas->TextWidth("0000.000"), h = std::abs(canvas->Font.Height);
            r2.left += side;
            r2.right -= side;
            r2.top += 2 * h;
            r2.bottom -= 2 * h;
        }
        const TRect legend(r1.right + 8, r1.top, W - 8, r1.bottom);

        // An area may reach past the frame, so its bounds are cut to the frame before they serve
        // as a copy source.
        TRect source = wholeImage ? TRect(0, 0, frame->Width, frame->Height) : area->GetBoundsRect();
        source.left = std::max(source.left, 0);
        source.top = std::max(source.top, 0);
        source.right = std::min(source.right, frame->Width);
        source.bottom = std::min(source.bottom, frame->Height);
        const int sw = source.right - source.left, sh = source.bottom - source.top;
        const int rw = r2.right - r2.left, rh = r2.bottom - r2.top;
        // No room left for the image, or nothing of it to show.
        if (sw <= 0 || sh <= 0 || rw <= 0 || rh <= 0) return false;
        // The smaller ratio keeps the proportions and fits both sides: 320 x 240 in a room of 500
        // x 300 gives min(1.5625, 1.25) = 1.25, so 400 x 300 centred in r2.
        const float scale = std::min(float(rw) / float(sw), float(rh) / float(sh));
        const int cx = r2.left + rw / 2, cy = r2.top + rh / 2;
        const TRect dest(int(cx - sw * scale * 0.5f), int(cy - sh * scale * 0.5f), int(cx + sw * scale * 0.5f),
                         int(cy + sh * scale * 0.5f));
        canvas->CopyRect(dest, ImageBitmap->Canvas(), source);

        if (options.Coordinates) {
            UseFont(canvas, "Small Fonts", 7, 0);
            DrawImageOutline(canvas, &dest, &source, rec->MeasureParams.Scale);
        }
        // Pictures of an area show no outlines.
        if (wholeImage && options.AreaOutlines) {
            UseFont(canvas, "Small Fonts", 7, 0);
            DrawAreas(canvas, &dest, &source, &rec->Areas, ValueUnit());
        }
        if (options.ExtremeMarkers) {
            // With a selected area the markers are its extremes, also on a
            // picture of the whole image.
            VStatistics statistics;
            CalcStatistics(nullptr, area, statistics);
            DrawMinMaxMarkers(canvas, &dest, &source, &statistics, 3, TempIcons, ValueUnit());
        }
        if (options.Palette) {
            UseFont(canvas, "MS Sans Serif", 10, 0);
            const VViewParams shown = ShownScaleView(*rec, DisplayType);
            DrawTemperatureLegend(canvas, &legend, ThermogramPalette(rec->ViewParams), &shown, ValueUnit());
        }

        // The overlays above draw on the same canvas, so brush, font and colour are set anew
        // before the texts.
        canvas->Brush.SetColor(clWhite);
        canvas->Brush.Style = bsSolid;
        UseFont(canvas, "MS Sans Serif", 8, fsBold);
        canvas->Font.Color = clBlack;
        // FileName is the window's own file name, not the fileName parameter that says where the
        // picture goes.
        if (options.FileName) DrawTextInRect(canvas, TRect(0, 0, W, L), FileName, TextFlags);
        if (options.ImageDescription) {
            const int y = options.FileName ? L : 0;
            std::string text = rec->Info.GetTitle();
            if (!wholeImage) {
                std::string title = std::move(text);
                text = area->GetDescription();
                text.append(" ").append(LanguageText(9909139)).append(" ").append(title);
            }
            DrawTextInRect(canvas, TRect(0, y, W, y + L), text, TextFlags);
        }
        if (options.SelectedAreaInfo || options.AllAreasInfo)
            DrawAreaTable(*this, canvas, *rec, area, options, L, r1.bottom);

        // An empty file name sends the picture to the clipboard.
        if (fileName.empty()) {
            Services().Clipboard().SetImage(bitmap.Image());
            return true;
        }
        if (SaveBmpFile(fileName, ToBmpImage(bitmap), 16)) return true;
        if (writeError) *writeError = errno;
        return false;
    } catch (const std::exception&) {
        return false;
    }
}
