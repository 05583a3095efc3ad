// Text on a TCanvas: fonts mapped onto the installed faces, cells placed by
// their top-left corner, and the system's DrawText layout.
#include <algorithm>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <QStringList>

#include "platform/gfx/Canvas.h"

namespace {

constexpr int MaxPixelSize = 2000;

// Everything but the size is set here, because PixelSizeOf needs such a font as its probe before
// the size is known. Antialiasing is off so glyph pixels are either set or not, which the text
// masks rely on.
QFont BaseFont(const TFont& font)
{
    QFont f;
    f.setFamilies({QString::fromStdString(MapFontName(font.Name)), QStringLiteral("DejaVu Sans")});
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    f.setBold(font.Style & fsBold);
    f.setItalic(font.Style & fsItalic);
    f.setUnderline(font.Style & fsUnderline);
    f.setStrikeOut(font.Style & fsStrikeOut);
    return f;
}

// The em size in pixels: a negative height is the em size itself, a
// positive one the cell height, scaled by the face's cell-to-em ratio.
int PixelSizeOf(const TFont& font)
{
    if (font.Height < 0) return std::min(-font.Height, MaxPixelSize);
    if (font.Height == 0) return 11;
    // The cell height is measured at 100 pixels and the wanted height scaled by it, rounded to
    // nearest. If the probe's cell is 120, a Height of 24 gives (2400 + 60) / 120 = 20. Capping
    // Height first keeps the product small.
    QFont probe = BaseFont(font);
    probe.setPixelSize(100);
    const int cell = QFontMetrics(probe).height();
    const int size = cell > 0 ? (std::min(font.Height, MaxPixelSize) * 100 + cell / 2) / cell : font.Height;
    return std::clamp(size, 1, MaxPixelSize);
}

// Rectangles that don't meet give right below left or bottom below top, so loops over the result
// run zero times.
TRect Overlap(const TRect& a, const TRect& b)
{
    return TRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom));
}

QColor QtColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Longest start of text (in whole characters) whose width with suffix
// appended fits into width; -1 when not even the suffix alone fits.
int FittingPrefix(const QFontMetrics& fm, const QString& text, const QString& suffix, int width)
{
    if (fm.horizontalAdvance(suffix) > width) return -1;
    int lo = 0, hi = int(text.size());
    while (lo < hi) {
        // Rounding up is what ends the loop: with lo 0 and hi 1, mid must be 1, since a mid of 0
        // that fits would leave lo unchanged forever.
        const int mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(text.left(mid) + suffix) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    // A cut between the two halves of a surrogate pair would leave a broken character, so the
    // first half is dropped too.
    if (lo > 0 && lo < text.size() && text[lo - 1].isHighSurrogate()) --lo;
    return lo;
}

QString EndEllipsis(const QFontMetrics& fm, const QString& text, int width)
{
    if (fm.horizontalAdvance(text) <= width) return text;
    const QString dots = QStringLiteral("...");
    const int n = FittingPrefix(fm, text, dots, width);
    // When not even the dots fit they are returned all the same, so the result can be wider than
    // width.
    return n < 0 ? dots : text.left(n) + dots;
}

// Keeps the last path component and shortens the folders before it.
QString PathEllipsis(const QFontMetrics& fm, const QString& text, int width, bool endEllipsis)
{
    if (fm.horizontalAdvance(text) <= width) return text;
    const int cut = int(std::max(text.lastIndexOf(QLatin1Char('\\')), text.lastIndexOf(QLatin1Char('/'))));
    if (cut < 0) return EndEllipsis(fm, text, width);
    // The separator goes with the tail: "C:\docs\a.txt" splits into "C:\docs" and "\a.txt", and
    // may shorten to "C:\d...\a.txt".
    const QString head = text.left(cut), tail = text.mid(cut);
    const QString dots = QStringLiteral("...");
    const int n = FittingPrefix(fm, head, dots + tail, width);
    if (n >= 0) return head.left(n) + dots + tail;
    // Here even the dots and the last component are too wide together. Without endEllipsis they
    // are returned at full length and left to the clip.
    return endEllipsis ? EndEllipsis(fm, dots + tail, width) : dots + tail;
}

// Removes the mnemonic ampersands ("&&" stands for one "&"); the mnemonic
// underline itself is not drawn.
QString StripPrefixes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // Taking the next character unexamined is what turns "&&" into one "&": "&Save &&
            // Exit" becomes "Save & Exit". An ampersand at the very end is dropped.
            if (i + 1 < text.size()) out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

const QPaintDevice* TCanvas::Surface() const
{
    if (device_) return device_->device();
    return target_;
}

namespace {

// The entry of cache that same picks, made by make when there is none; a
// few fonts take turns on a canvas, and beyond that the oldest goes.
template <typename Entry, typename Same, typename Make>
Entry& KeptFor(std::vector<Entry>& cache, Same same, Make make)
{
    constexpr std::size_t Kept = 4;
    for (Entry& e : cache)
        if (same(e)) return e;
    if (cache.size() >= Kept) cache.erase(cache.begin());
    cache.push_back(make());
    return cache.back();
}

}  // namespace

// The size is computed only when the font isn't cached, as PixelSizeOf may have to measure a
// probe. Font.Color isn't part of the key, so changing it alone keeps the entry.
QFont TCanvas::QtFont() const
{
    const FontCache& c = KeptFor(
        fonts_,
        [this](const FontCache& f) { return f.key.Is(Font); },
        [this] {
            QFont f = BaseFont(Font);
            f.setPixelSize(PixelSizeOf(Font));
            return FontCache{{Font.Name, Font.Height, Font.Style}, f};
        });
    return c.font;
}

// On an image, the cell height and ascent are kept once per font and resolution, and widths per
// text below them. A device is measured afresh on each call and never enters the cache.
TCanvas::TextMeasure TCanvas::Measure(const QString& text) const
{
    const QPaintDevice* surface = Surface();
    if (device_) {
        const QFontMetrics fm(QtFont(), surface);
        return {fm.horizontalAdvance(text), fm.height(), fm.ascent()};
    }
    const int dpiX = surface ? surface->logicalDpiX() : 0, dpiY = surface ? surface->logicalDpiY() : 0;
    MeasureCache& c = KeptFor(
        measures_,
        [&](const MeasureCache& m) { return m.font.Is(Font) && m.dpiX == dpiX && m.dpiY == dpiY; },
        [&] {
            // QtFont may change fonts_ here, but not measures_, so the cache KeptFor is working on
            // stays untouched.
            const QFontMetrics fm(QtFont(), surface);
            return MeasureCache{{Font.Name, Font.Height, Font.Style}, dpiX, dpiY, fm.height(), fm.ascent(), {}};
        });
    for (const auto& [known, width] : c.widths)
        if (known == text) return {width, c.cellHeight, c.ascent};
    const int width = QFontMetrics(QtFont(), surface).horizontalAdvance(text);
    // A handful of labels repeat; anything beyond that starts afresh.
    constexpr std::size_t Kept = 64;
    if (c.widths.size() >= Kept) c.widths.clear();
    c.widths.emplace_back(text, width);
    return {width, c.cellHeight, c.ascent};
}

int TCanvas::TextWidth(const AnsiString& text) const
{
    return Measure(QString::fromUtf8(text.data(), qsizetype(text.size()))).Width;
}

// The height belongs to the font and not to the text, so an empty string is measured whatever was
// passed.
int TCanvas::TextHeight(const AnsiString&) const { return Measure(QString()).Height; }

// Shared by TextOut and DrawText. The background is filled first, or it would cover the glyphs. A
// device then gets real text; an image gets a stored mask when there is one, and otherwise the
// text is painted and a mask kept for next time.
void TCanvas::DrawTextLine(const QString& text, int x, int y, const TRect* clip)
{
    const TextMeasure m = Measure(text);
    const int w = m.Width, h = m.Height;
    const TRect cell(x, y, x + w, y + h);
    if (Brush.Style == bsSolid) {
        const TRect fill = clip ? TRect(std::max(cell.left, clip->left), std::max(cell.top, clip->top),
                                        std::min(cell.right, clip->right), std::min(cell.bottom, clip->bottom))
                                : cell;
        FillRect(fill);
    }
    if (text.isEmpty()) return;
    if (device_) {
        DeviceText(text, x, y, m.Ascent, clip);
        return;
    }
    const TextMask* mask = target_ && target_->depth() == 32 ? FindTextMask(text) : nullptr;
    if (mask) {
        // The mask is larger than the cell by h on each side, for overhanging glyphs. Limiting r
        // to the surface and to clip keeps both the target and the mask index in range.
        TRect r = Overlap(TRect(cell.left - h, cell.top - h, cell.right + h, cell.bottom + h), ClipRect());
        if (clip) r = Overlap(r, *clip);
        const TColor rgb = ColorToRGB(Font.Color);
        const std::uint32_t word = (std::uint32_t(GetRValue(rgb)) << 16) | (std::uint32_t(GetGValue(rgb)) << 8) |
                                   std::uint32_t(GetBValue(rgb));
        for (int py = r.top; py < r.bottom; ++py) {
            auto* row = reinterpret_cast<std::uint32_t*>(target_->scanLine(py));
            // Mask pixel (h, h) is the cell's top-left corner. With x = 50 and h = 12, target
            // column 50 reads mask column 50 - 38 = 12.
            const auto* glyphs = reinterpret_cast<const std::uint32_t*>(mask->glyphs.constScanLine(py - (y - h)));
            // The mask gives only the shape; the colour comes from the current Font, so one mask
            // serves text in any colour.
            for (int px = r.left; px < r.right; ++px)
                if (glyphs[px - (x - h)] >> 24) row[px] = word;
        }
        Touch(Overlap(TRect(cell.left - h, cell.top - h, cell.right + h, cell.bottom + h), ClipRect()));
        return;
    }
    // KeepTextMask may clear the list, which would leave a pointer from FindTextMask dangling. It
    // is called only here, where no mask was found.
    if (target_ && target_->depth() == 32) KeepTextMask(text, m);
    QPainter painter;
    BeginPainter(painter, false);
    // Set after BeginPainter so that text is drawn plainly whatever the pen mode.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setFont(QtFont());
    painter.setPen(QtColor(Font.Color));
    if (clip) painter.setClipRect(QRect(clip->left, clip->top, clip->Width(), clip->Height()));
    painter.drawText(QPoint(x, y + m.Ascent), text);
    // Glyphs may reach beyond their cell (italics, overhangs).
    EndPainter(painter, TRect(cell.left - h, cell.top - h, cell.right + h, cell.bottom + h));
}

// The pointer is good until the next KeepTextMask.
const TCanvas::TextMask* TCanvas::FindTextMask(const QString& text) const
{
    for (const TextMask& t : textMasks_)
        if (t.text == text && t.font.Is(Font)) return &t;
    return nullptr;
}

void TCanvas::KeepTextMask(const QString& text, const TextMeasure& m)
{
    const int h = m.Height;
    // Empty cells need no mask, and very large ones would cost too much memory to keep. Such text
    // goes through the painter every time.
    if (h <= 0 || m.Width <= 0 || m.Width > 4096 || h > 512) return;
    // One cell height is added all round: a cell 10 wide and 12 high gets a mask of 34 by 36.
    // DrawTextLine relies on this margin.
    TextMask t{{Font.Name, Font.Height, Font.Style}, text, QImage(m.Width + 2 * h, 3 * h, QImage::Format_ARGB32)};
    if (t.glyphs.isNull()) return;
    t.glyphs.fill(Qt::transparent);
    QPainter painter(&t.glyphs);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(QtFont());
    painter.setPen(Qt::white);
    painter.drawText(QPoint(h, h + m.Ascent), text);
    painter.end();
    // A handful of labels repeat; anything beyond that starts afresh.
    constexpr std::size_t Kept = 64;
    if (textMasks_.size() >= Kept) textMasks_.clear();
    textMasks_.push_back(std::move(t));
}

void TCanvas::TextOut(int x, int y, const AnsiString& text)
{
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    DrawTextLine(s, x, y, nullptr);
    // The pen's y stays at the top of the cell, not the baseline, so a following TextOut at PenPos
    // continues the line.
    penPos_ = TPoint(x + Measure(s).Width, y);
}

int TCanvas::DrawText(const AnsiString& text, TRect& rect, unsigned flags)
{
    if (text.empty()) {
        if (flags & DT_CALCRECT) {
            rect.right = rect.left;
            rect.bottom = rect.top;
        }
        return 0;
    }
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Ampersands go before any measuring, or they would count towards widths and ellipses.
    if (!(flags & DT_NOPREFIX)) s = StripPrefixes(s);
    const QFontMetrics fm(QtFont(), Surface());
    const int width = rect.right - rect.left;

    QStringList lines;
    if (flags & DT_SINGLELINE) {
        // The pair is replaced first, otherwise "\r\n" would turn into two spaces here, or into an
        // extra empty line in the branch below.
        s.replace(QLatin1String("\r\n"), QLatin1String(" "));
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << s;
    } else {
        s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        lines = s.split(QLatin1Char('\n'));
    }
    for (QString& line : lines) {
        // The path flag wins when both are set; the end flag then only decides what happens if the
        // last component is still too wide.
        if (flags & DT_PATH_ELLIPSIS)
            line = PathEllipsis(fm, line, width, flags & DT_END_ELLIPSIS);
        else if (flags & DT_END_ELLIPSIS)
            line = EndEllipsis(fm, line, width);
    }

    const int lineHeight = fm.height();
    const int total = lineHeight * int(lines.size());
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
    // This comes after the ellipses, so the extent is that of the shortened text. They were fitted
    // to the width rect had on entry, which is overwritten only now.
    if (flags & DT_CALCRECT) {
        rect.right = rect.left + widest;
        rect.bottom = rect.top + total;
        return total;
    }

    int top = rect.top;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            top = rect.top + (rect.bottom - rect.top - total) / 2;
        else if (flags & DT_BOTTOM)
            top = rect.bottom - total;
    }
    const TRect* clip = (flags & DT_NOCLIP) ? nullptr : &rect;
    int y = top;
    // Each line is aligned by its own width, and DT_CENTER wins over DT_RIGHT. A line wider than
    // the rect gets an x left of it when centred or right-aligned.
    for (const QString& line : lines) {
        const int w = fm.horizontalAdvance(line);
        int x = rect.left;
        if (flags & DT_CENTER)
            x = rect.left + (width - w) / 2;
        else if (flags & DT_RIGHT)
            x = rect.right - w;
        DrawTextLine(line, x, y, clip);
        y += lineHeight;
    }
    // Like the system: with vertical placement the height counts from the
    // rectangle's top.
    if ((flags & DT_SINGLELINE) && (flags & (DT_VCENTER | DT_BOTTOM))) return top - rect.top + total;
    return total;
}
