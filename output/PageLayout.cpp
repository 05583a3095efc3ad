/*
 * Works out every rectangle of a printed page from two cursors, y moving down from the top and yb
 * moving up from the bottom, between the side limits x0 and x1. Each section that is switched on
 * takes its space and moves a cursor or a limit, so the order of the sections decides what is left
 * for the picture. The cursors stay fractional and are cut to whole pixels only when a rectangle
 * is made, which keeps rounding from adding up down the page.
 */
#include "output/PageLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Graphics.h"

namespace {

constexpr TColor HeaderColor = 0x008000;
constexpr TColor SelectedRowColor = 0x0000FF;

int Trunc(double v) { return int(v); }

}  // namespace

int InfoLineCount(const std::array<std::string, PrintPrefs::InfoLineCount>& lines)
{
    // Counting starts at 1 without looking at the first line, so an empty first line still takes a
    // row: "", "a", "" gives 2.
    int n = 1;
    while (n < int(lines.size()) && !lines[std::size_t(n)].empty()) ++n;
    return n;
}

std::optional<PageLayout> LayOutPage(const TRect& r, const PrintPrefs& prefs, const PageContent& content)
{
    const int W = r.right - r.left, H = r.bottom - r.top;
    if (W < MinPageSide || H < MinPageSide) return std::nullopt;
    PageLayout page;
    page.Width = W;
    page.Height = H;
    // A whole-pixel row is never taller than the step the cursor moves by, so rows do not overlap:
    // H = 1100 gives rows of 27 and steps of 27.5. The smallest page side of 64 keeps rowH at 1 or
    // more, which the division for the table relies on.
    const int rowH = H / 40;
    page.RowHeight = rowH;
    const double step = H * 0.025;
    const double m = H * 0.0078125;
    double x0 = r.left + m, x1 = r.right - m, y = r.top + m, yb = r.bottom - m;

    auto text = [&page](TRect box, const std::string& s, PageFont font, unsigned flags, TColor color) {
        page.Texts.push_back(PageText{box, s, font, flags, color});
    };
    auto row = [&](double left, double right) { return TRect(Trunc(left), Trunc(y), Trunc(right), Trunc(y) + rowH); };
    auto labelled = [&](const std::string& label, const std::string& value) {
        text(row(x0, x0 + W / 4), label + " ", PageFont::Label, PageLabelFlags, clBlack);
        text(row(x0 + W / 4, x1), value, PageFont::Value, PageValueFlags, clBlack);
        y += step;
    };

    if (prefs.Picture && content.HasLogo) {
        page.Logo = TRect(r.left, Trunc(y), r.left + W / 4, Trunc(y) + rowH);
        y += 3 * step;
    }
    if (prefs.PageHeader) {
        text(row(x0, x1), content.Header, PageFont::Header, PageCellFlags, HeaderColor);
        y += step;
    }
    if (prefs.FileName) labelled(content.FileNameLabel, content.FileName);
    if (prefs.ImageInfo) labelled(content.ImageInfoLabel, content.ImageInfo);
    if (prefs.RecordDate) labelled(content.RecordDateLabel, content.RecordDate);
    if (prefs.PrintDate) labelled(content.PrintDateLabel, content.PrintDate);
    if (prefs.InfoText) {
        const int n = InfoLineCount(content.InfoLines);
        text(row(x0, x0 + W / 4), content.InfoLabel + " ", PageFont::Label, PageLabelFlags, clBlack);
        for (int i = 0; i < n; ++i)
            text(TRect(Trunc(x0 + W / 4), Trunc(y + i * rowH), Trunc(x1), Trunc(y + (i + 1) * rowH)),
                 content.InfoLines[std::size_t(i)], PageFont::Value, PageValueFlags, clBlack);
        y += n * step;
    }

    // The table keeps the rows that fit between the cursors, so that many
    // areas never push the picture's box upside down.
    if (prefs.AreasTable && !content.Areas.empty()) {
        // One row is held back for the column titles: 260 pixels of room and rows of 25 give 10 -
        // 1 = 9 areas. With too little room the result drops below 1 and the table is left out, yb
        // staying where it was.
        const int fit = int(std::floor((yb - y) / rowH)) - 1;
        const int shown = std::min(int(content.Areas.size()), fit);
        if (shown >= 1) {
            const TRect box(Trunc(x0 + W / 20), Trunc(yb - (shown + 1) * rowH), Trunc(x1 - W / 20), Trunc(yb));
            const int tl = box.left, tw = box.Width();
            page.Table = box;
            page.TableRows = shown;
            // Multiplying before dividing keeps the percentages exact to the pixel; the last
            // column ends at box.right and takes up what rounding leaves.
            page.TableColumns = {tl + tw * 10 / 100, tl + tw * 55 / 100, tl + tw * 70 / 100, tl + tw * 85 / 100};
            const int edges[6] = {
                tl, page.TableColumns[0], page.TableColumns[1], page.TableColumns[2], page.TableColumns[3], box.right};
            for (int c = 0; c < 5; ++c)
                text(TRect(edges[c], box.top, edges[c + 1], box.top + rowH), content.TableHeader[std::size_t(c)],
                     PageFont::Label, PageCellFlags, clBlack);
            for (int i = 0; i < shown; ++i) {
                const PageAreaRow& a = content.Areas[std::size_t(i)];
                const int top = box.top + (i + 1) * rowH;
                page.TableRowLines.push_back(top);
                const std::string cells[5] = {std::to_string(i + 1), a.Description, a.Minimum, a.Maximum, a.Average};
                for (int c = 0; c < 5; ++c)
                    text(TRect(edges[c], top, edges[c + 1], top + rowH), cells[c], PageFont::Value, PageCellFlags,
                         a.Selected ? SelectedRowColor : clBlack);
            }
            yb -= (shown + 1) * step;
        }
    }

    if (prefs.Palette) {
        // Placed after the table has raised yb, so the palette ends above it; x1 then moves in by
        // the same eighth of the width to keep the picture clear of it.
        page.Palette = TRect(Trunc(x1 - W / 8), Trunc(y), Trunc(x1), Trunc(yb));
        x1 -= W * 0.125;
    }

    const TRect box(Trunc(x0), Trunc(y), Trunc(x1), Trunc(yb));
    if (box.Width() < 2 || box.Height() < 2) return page;
    page.PictureBox = box;
    // Other print types get only the box; PictureDest stays empty for them.
    if (prefs.PrintType != 1 || !content.Source || content.Source->Width() <= 0 || content.Source->Height() <= 0)
        return page;
    TRect inner = box;
    if (prefs.Coordinates) {
        const int th = 2 * (H >> 6);
        inner = TRect(box.left + content.CoordinateTextWidth, box.top + th, box.right - content.CoordinateTextWidth,
                      box.bottom - th);
        if (inner.Width() < 2 || inner.Height() < 2) return page;
    }
    const double sw = content.Source->Width(), sh = content.Source->Height();
    const int bw = inner.Width(), bh = inner.Height();
    // The smaller ratio fits both sides: a 320 x 240 source in 800 x 480 gives min(2.5, 2) = 2, so
    // 640 x 480, centred. Small sources are enlarged too.
    const double s = std::min(bw / sw, bh / sh);
    const int cx = inner.left + bw / 2, cy = inner.top + bh / 2;
    page.PictureDest =
        TRect(Trunc(cx - sw * s / 2), Trunc(cy - sh * s / 2), Trunc(cx + sw * s / 2), Trunc(cy + sh * s / 2));
    return page;
}

TRect PageRectOnPaper(int horzRes, int horzSize, int vertRes, int vertSize, const PrintPrefs& prefs)
{
    // Integer division drops the fraction: 4960 pixels over 210 mm count as 23 per millimetre. A
    // paper size of zero gives 0 and so an empty rectangle, for which LayOutPage returns nothing.
    const int px = horzSize > 0 ? horzRes / horzSize : 0;
    const int py = vertSize > 0 ? vertRes / vertSize : 0;
    // Settings from a file may hold anything: kept within reach of int.
    auto at = [](long long v) { return int(std::clamp(v, -(1LL << 30), 1LL << 30)); };
    const long long left = 1LL * prefs.PageLeft * px, top = 1LL * prefs.PageTop * py;
    return TRect(at(left), at(top), at(left + 1LL * prefs.PageWidth * px), at(top + 1LL * prefs.PageHeight * py));
}
