/*
 * Composes the page from the active project window and the print settings, and sends the same
 * drawing to whichever canvas the caller supplies. DrawPage collects texts, table rows and the
 * image part into a PageContent, has LayOutPage turn them into positions, and then paints from
 * that layout. An optional element is painted only when the layout gave it a rectangle, so the
 * choice of what fits is made before painting starts. PrintPage wraps DrawPage in a printer job.
 * Fonts and brushes are shared canvas state, which is why the steps set them again before drawing.
 */
#include "output/PrintedPage.h"

#include <QPaintDevice>
#include <QPainter>

#include <cstring>
#include <functional>

#include "core/records/ChartRecords.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "output/PageLayout.h"
#include "platform/base/Bmp.h"
#include "platform/base/Clock.h"
#include "platform/base/DateTime.h"
#include "platform/base/Files.h"
#include "platform/forms/Printer.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "view/GraphData.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/HistogramChart.h"
#include "view/draw/ImageOutline.h"
#include "view/draw/LineGraph.h"
#include "view/draw/Overlays.h"
#include "view/draw/PaletteScale.h"
#include "view/draw/Thermogram.h"
#include "view/draw/TrendChart.h"

// TrendSettings starts as null, and print type 3 then draws no picture until a caller has set it.
PrintGraphs PageGraphs;

namespace {

// A hook that is not installed and a missing active window both come out as null, so callers have
// a single case to test.
TMDIChild* ActiveWindow()
{
    return WindowRegistry.Main.ActiveProjectWindow ? WindowRegistry.Main.ActiveProjectWindow() : nullptr;
}

// The settings keep texts in fixed-size arrays that may be filled to the last byte without a
// terminating zero. strnlen stops at size, so such a field is read in full and not beyond.
std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// Sets every font attribute the page uses, so no style or colour is left over from the element
// drawn before. The height is in units of the given canvas; on an enlarged canvas the caller must
// divide it by the factor first.
void UseFont(TCanvas* canvas, int height, TColor color)
{
    canvas->Font.Name = "Arial";
    canvas->Font.Height = height;
    canvas->Font.Color = color;
    canvas->Font.Style = 0;
}

// The part of the image that data range asks for; none when that part does
// not exist (no frame, or no selected area for range 3).
std::optional<TRect> SourceRect(const VQuirnRecord* record, byte dataRange)
{
    const VFrame* frame = record ? record->GetCurrentFrame() : nullptr;
    if (!frame) return std::nullopt;
    switch (dataRange) {
    case 2: return frame->GetWindow();
    case 3:
        if (const VArea* area = record->Areas.GetSelected()) return area->GetBoundsRect();
        return std::nullopt;
    // Range 1 and any unknown value take the whole frame, starting at 0,0.
    default: return TRect(0, 0, frame->Width, frame->Height);
    }
}

PageContent GatherContent(TMDIChild* window, VQuirnRecord* record, const PrintPrefs& prefs, byte unit)
{
    PageContent c;
    static const int headers[] = {3203019, 3203029, 3203039, 3203049};
    // A print type outside 1 to 4 falls back to the first heading instead of reading past the
    // array. Type 3, for example, takes index 2 and so text 3203039.
    c.Header = LanguageText(headers[prefs.PrintType >= 1 && prefs.PrintType <= 4 ? prefs.PrintType - 1 : 0]);
    c.FileNameLabel = LanguageText(3204019);
    c.FileName = window->FileName;
    c.ImageInfoLabel = LanguageText(3204029);
    c.RecordDateLabel = LanguageText(3205019);
    c.PrintDateLabel = LanguageText(3206019);
    c.PrintDate = FormatDateTime("yyyy-mm-dd, dddd, hh:nn", Now());
    if (record) {
        c.ImageInfo = record->Info.GetTitle();
        c.RecordDate = DateTimeToText(record->Info.DateTime, 0);
    }
    c.InfoLabel = LanguageText(3207019);
    for (int i = 0; i < PrintPrefs::InfoLineCount; ++i)
        c.InfoLines[std::size_t(i)] = FieldText(prefs.InfoLines[i], PrintPrefs::InfoLineSize);
    // Raw codes have no unit, so the column headings then go without the bracketed symbol.
    const std::string unitName = unit == tuCodes ? std::string() : std::string(" [") + ShownUnitSymbol(unit) + "]";
    c.TableHeader = {LanguageText(3208019), LanguageText(3208029), LanguageText(3208039) + unitName,
                     LanguageText(3208049) + unitName, LanguageText(3208059) + unitName};
    if (record && prefs.AreasTable) {
        for (int i = 0; i < record->Areas.Count; ++i) {
            const VArea* area = record->Areas.GetArea(i);
            VStatistics st;
            PageAreaRow row;
            row.Description = area->GetDescription();
            // An area whose statistics are not valid keeps its row with the description; only the
            // three values are left unset.
            if (window->CalcStatistics(nullptr, area, st) && st.Valid) {
                row.Minimum = TemperatureToText(st.Min, unit, 2, false);
                row.Maximum = TemperatureToText(st.Max, unit, 2, false);
                row.Average = TemperatureToText(st.Average, unit, 2, false);
            }
            row.Selected = i == record->Areas.Selected;
            c.Areas.push_back(row);
        }
    }
    // The source part is set for image prints alone, and only with a bitmap that has a width.
    // DrawPicture copies from window->ImageBitmap without testing it again and relies on this.
    if (prefs.PrintType == 1 && window->ImageBitmap && window->ImageBitmap->Width() > 0)
        c.Source = SourceRect(record, prefs.DataRange);
    return c;
}

// The drawing routines size their labels, icons and ticks in screen pixels.
// On a printer they draw at screen scale, enlarged as vectors, so that they
// keep their size on paper; draw gets the rectangle and the factor in use.
void DrawAtScreenScale(TCanvas* canvas, const TRect& rect,
                       const std::function<void(TCanvas*, const TRect&, double)>& draw)
{
    QPainter* painter = canvas->DevicePainter();
    // The factor is printer resolution over screen resolution. At 600 dpi against 96 it is 6.25:
    // an edge at 1250 is passed to draw as 200, and the painter enlarges it back to 1250. Edges
    // are cut to whole numbers, so others may shift by less than one screen unit.
    const double s = painter ? painter->device()->logicalDpiY() / double(ScreenPixelsPerInch) : 1.0;
    if (s <= 1.0) {
        draw(canvas, rect, 1.0);
        return;
    }
    painter->save();
    painter->scale(s, s);
    TCanvas scaled(painter, int(canvas->Width() / s), int(canvas->Height() / s));
    // The temporary canvas has drawing state of its own, so the brush is carried over by hand. The
    // painter is shared, hence the save and restore around the scaling.
    scaled.Brush = canvas->Brush;
    draw(&scaled, TRect(int(rect.left / s), int(rect.top / s), int(rect.right / s), int(rect.bottom / s)), s);
    painter->restore();
}

void DrawTable(TCanvas* canvas, const PageLayout& page)
{
    const TRect& box = *page.Table;
    canvas->Brush.SetColor(clBlack);
    canvas->FrameRect(box);
    // A default pen keeps the inner lines independent of whatever was drawn before.
    canvas->Pen = TPen();
    for (int x : page.TableColumns) {
        canvas->MoveTo(x, box.top);
        canvas->LineTo(x, box.bottom);
    }
    for (int y : page.TableRowLines) {
        canvas->MoveTo(box.left, y);
        canvas->LineTo(box.right, y);
    }
}

void DrawPicture(TCanvas* canvas, const PageLayout& page, TMDIChild* window, VQuirnRecord* record,
                 const PrintPrefs& prefs, const std::optional<TRect>& source)
{
    const TRect box = *page.PictureBox;
    const int H = page.Height;
    switch (prefs.PrintType) {
    case 2:
        if (!WindowRegistry.Histogram || !WindowRegistry.Histogram->Record) return;
        UseFont(canvas, H / 80, clBlack);
        DrawHistogram(canvas, &box, WindowRegistry.Histogram->Record.get());
        return;
    case 3: {
        if (!WindowRegistry.Trend || !PageGraphs.TrendSettings) return;
        const std::vector<TrendSample>& entries = WindowRegistry.Trend->Entries;
        if (entries.empty()) return;
        UseFont(canvas, H / 80, clBlack);
        DrawTrendGraph(canvas, &box, entries.data(), int(entries.size()), PageGraphs.TrendSettings);
        return;
    }
    case 4:
        if (!WindowRegistry.LineProfile || !WindowRegistry.LineProfile->Profile) return;
        UseFont(canvas, H / 80, clBlack);
        DrawLineGraph(canvas, &box, WindowRegistry.LineProfile->Profile.get());
        return;
    default: break;
    }
    // Only the image needs the source part and PictureDest, so these are tested after the graph
    // types have returned.
    if (!page.PictureDest || !source || !record) return;
    const TRect dest = *page.PictureDest;
    const TRect src = *source;
    // The order matters: the outline comes first, the image is copied next, and areas and markers
    // go on top, since the copy would cover them.
    if (prefs.Coordinates)
        DrawAtScreenScale(canvas, dest, [&](TCanvas* c, const TRect& d, double s) {
            // Heights are divided by s because the painter multiplies them again. With H 6400 and
            // s 6.25, 100 becomes 16 here and is 100 on the page.
            UseFont(c, int((H >> 6) / s), clBlack);
            DrawImageOutline(c, &d, &src, record->MeasureParams.Scale);
        });
    canvas->CopyRect(dest, window->ImageBitmap->Canvas(), src);
    if (prefs.AreasOutlines)
        DrawAtScreenScale(canvas, dest, [&](TCanvas* c, const TRect& d, double s) {
            UseFont(c, int(H / 48 / s), clBlack);
            DrawAreas(c, &d, &src, &record->Areas, window->ValueUnit());
        });
    if (prefs.ExtremeMarkers) {
        VStatistics st;
        if (window->CalcStatistics(nullptr, window->GetSelectedArea(), st))
            DrawAtScreenScale(canvas, dest, [&](TCanvas* c, const TRect& d, double) {
                DrawMinMaxMarkers(c, &d, &src, &st, 3, window->TempIcons, window->ValueUnit());
            });
    }
}

}  // namespace

bool LoadPrintLogo(const std::string& fileName, TBitmap& bitmap)
{
    if (fileName.empty() || !FileExists(fileName)) return false;
    TBmpImage image;
    if (!LoadBmpFile(fileName, image) || image.Width <= 0 || image.Height <= 0) return false;
    bitmap.SetSize(image.Width, image.Height);
    // Pixels holds the rows without gaps, so row y starts at y times Width, while the bitmap is
    // asked for the address of each row.
    for (int y = 0; y < image.Height; ++y)
        std::memcpy(bitmap.ScanLine(y), &image.Pixels[std::size_t(y) * std::size_t(image.Width)],
                    std::size_t(image.Width) * sizeof(std::uint32_t));
    return true;
}

bool DrawPage(TCanvas* canvas, const TRect& rect)
{
    TMDIChild* window = ActiveWindow();
    if (!canvas || !window) return false;
    const PrintPrefs& prefs = Preferences.PrintPrefs;
    const byte unit = window->ValueUnit();
    VQuirnRecord* record = window->GetSelectedRecord();
    const VViewParams view = record ? ShownScaleView(*record, window->DisplayType) : VViewParams();

    TBitmap logo;
    PageContent content = GatherContent(window, record, prefs, unit);
    // A logo that cannot be loaded counts as none, so the layout is told before it assigns any
    // space.
    content.HasLogo = prefs.Picture && LoadPrintLogo(FieldText(prefs.LogoFileName, PrintPrefs::LogoFileSize), logo);
    UseFont(canvas, (rect.bottom - rect.top) >> 6, clBlack);
    // Measured with the label font set just above, and needed by LayOutPage, so both lines must
    // stay ahead of it.
    content.CoordinateTextWidth = canvas->TextWidth("0000.000");
    const std::optional<PageLayout> page = LayOutPage(rect, prefs, content);
    if (!page) return false;
    const int H = page->Height;

    canvas->Brush.Style = bsClear;
    if (page->Logo) CopyRectFit(canvas, *page->Logo, logo.Canvas(), TRect(0, 0, logo.Width(), logo.Height()));
    if (page->Table) DrawTable(canvas, *page);
    // DrawTable gives the brush a colour; it is cleared again so that the texts do not paint a
    // background.
    canvas->Brush.Style = bsClear;
    for (const PageText& t : page->Texts) {
        UseFont(canvas, t.Font == PageFont::Label ? H >> 6 : H / 48, t.Color);
        DrawTextInRect(canvas, t.Rect, t.Text, t.Flags);
    }
    if (page->Palette) {
        const PaletteEntry* palette = Preferences.GetPalette(std::uint16_t(view.PaletteId));
        DrawAtScreenScale(canvas, *page->Palette, [&](TCanvas* c, const TRect& box, double s) {
            UseFont(c, int(H / 48 / s), clBlack);
            DrawTemperatureLegend(c, &box, palette ? palette->Colours : nullptr, &view, unit);
        });
    }
    if (page->PictureBox) DrawPicture(canvas, *page, window, record, prefs, content.Source);
    return true;
}

bool PrintPage()
{
    TMDIChild* window = ActiveWindow();
    if (!window) return false;
    PrinterService& printer = Printer();
    const std::optional<PrinterCaps> caps = printer.CurrentPrinter();
    if (!caps) return false;
    TCanvas* canvas = printer.BeginDoc("QUIRN \"" + window->FileName + "\"");
    if (!canvas) return false;
    const TRect page =
        PageRectOnPaper(caps->HorzRes, caps->HorzSize, caps->VertRes, caps->VertSize, Preferences.PrintPrefs);
    const bool drawn = DrawPage(canvas, page);
    // The job is ended even when drawing failed, because BeginDoc has already opened it. Folding
    // this call into the return expression after drawn would skip it in that case.
    const bool ended = printer.EndDoc();
    return drawn && ended;
}
