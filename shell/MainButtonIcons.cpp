/*
 * Finds a tool button's picture by comparing its component name with three tables in turn:
 * drawings shared through DrawnToolIcon, area shapes, then coloured tiles with a symbol. Shapes
 * and tiles are painted on request into a new 16 x 16 pixmap. DrawTile lays the background for
 * both and leaves its pen and brush in the painter, so each caller sets its own afterwards.
 * Nothing painted is kept between calls, and the pixmaps need a running QGuiApplication.
 */
#include "shell/MainButtonIcons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

#include <cstring>

#include "view/ToolIcons.h"

namespace {

struct Tile {
    const char* Button;
    const char* Symbol;  // UTF-8, one or two characters
    QRgb Colour;         // the tile's colour
};

// Colours by tool bar: project blue, view green, areas orange, image
// violet, windows grey, help teal, tools brown.
constexpr QRgb Blue = 0x2f5fa8, Green = 0x2e8b57, Orange = 0xd2691e, Violet = 0x7b3fa0, Grey = 0x5a5a5a,
               Teal = 0x1c7c80, Brown = 0x8b5a2b, Red = 0xb22222;

// Names match exactly, case included, and the first match wins. Cut and the remove buttons are red
// whatever their tool bar, and a symbol may recur: "+" is blue for a new file and green for
// zooming in.
const Tile kTiles[] = {
    {"FileNewBtn", "+", Blue},
    {"FileExportTextBtn", "T", Blue},
    {"FileExportAviBtn", "\u25B6", Blue},
    {"FileGenerateReportBtn", "R", Blue},
    {"EditCutBtn", "\u2702", Red},
    {"ViewPaletteParamsBtn", "P", Green},
    {"ViewSelectedAreaBtn", "A", Green},
    {"ViewShowParamsBtn", "V", Green},
    {"ViewFilterBrowserBtn", "F", Green},
    {"ViewMeasureBtn", "M", Green},
    {"ViewFotoPreviewBtn", "\u25A3", Green},
    {"ViewVoiceMemoBtn", "\u266A", Green},
    {"ViewScanViewZoomInBtn", "+", Green},
    {"ViewScanViewZoomOutBtn", "\u2212", Green},
    {"ViewScanView1To1Btn", "1", Green},
    {"ViewScanViewFullBtn", "\u25A1", Green},
    {"ViewScanViewCenterBtn", "\u2316", Green},
    {"ViewPaletteEditBtn", "E", Green},
    {"ViewPaletteAutoBtn", "\u21C5", Green},
    {"ViewPaletteCopyBtn", "\u21D2", Green},
    {"DeviceQM2WindowBtn", "\u25C9", Teal},
    {"ProjectAddTextRBtn", "T", Blue},
    {"ProjectAddRichTextRBtn", "R", Blue},
    {"ProjectAddFileRBtn", "\u2197", Blue},
    {"ProjectCreateFolderRBtn", "\u25AD", Blue},
    {"ProjectRemoveRBtn", "\u2715", Red},
    {"ProjectRemoveAllBtn", "\u2716", Red},
    {"ProjectShowImagesBtn", "\u2237", Blue},
    {"AreasUnselectBtn", "\u2205", Orange},
    {"AreasEditSelectedBtn", "E", Orange},
    {"AreasCalibrateBtn", "C", Orange},
    {"AreasSampleBtn", "\u21A6", Orange},
    {"AreasEnterAreaBtn", "#", Orange},
    {"AreasRemoveBtn", "\u2715", Red},
    {"AreasRemoveAllBtn", "\u2716", Red},
    {"AreasCopySelectedBtn", "\u21D2", Orange},
    {"AreasCopyAllBtn", "\u21F6", Orange},
    {"ImageHistogramFullBtn", "\u2581\u2583", Violet},
    {"ImageHistogramAreaBtn", "\u2583\u2581", Violet},
    {"ImageTrendFullBtn", "\u2197", Violet},
    {"ImageTrendAreaBtn", "\u2198", Violet},
    {"ImageShowLineBtn", "\u223F", Violet},
    {"ImageDetailsBtn", "i", Violet},
    {"ImageTransformFlipHBtn", "\u2194", Violet},
    {"ImageTransformFlipVBtn", "\u2195", Violet},
    {"ImageTransformRotateLBtn", "\u21B6", Violet},
    {"ImageTransformRotateRBtn", "\u21B7", Violet},
    {"ImageDataAverageBtn", "\u2211", Violet},
    {"OptionsSettingsBtn", "\u2699", Grey},
    {"OptionsCustomizeBtn", "\u2630", Grey},
    {"ToolsCalculatorBtn", "\u00B1", Brown},
    {"ToolsNotepadBtn", "\u2261", Brown},
    {"ToolsWordPadBtn", "W", Brown},
    {"WindowCascadeBtn", "\u29C9", Grey},
    {"WindowTileBtn", "\u229E", Grey},
    {"WindowArrangeBtn", "\u2583", Grey},
    {"WindowMinimizeBtn", "_", Grey},
    {"WindowRestoreBtn", "\u25A2", Grey},
    {"HelpManualBtn", "?", Teal},
    {"HelpHomePageBtn", "\u2302", Teal},
    {"HelpContactBtn", "@", Teal},
};

void DrawTile(QPainter& p, QRgb rgb)
{
    // QColor ignores the alpha byte of a QRgb, so colours written as 0xRRGGBB come out opaque.
    const QColor colour(rgb);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    // An outline one pixel wide reaches one pixel past the given size: 15 fills pixels 0 to 15,
    // while 16 would lose the right and bottom edges.
    p.drawRoundedRect(0, 0, MainButtonIconSize - 1, MainButtonIconSize - 1, 3, 3);
}

// The area shapes, outlined in white: point, line, rectangle, square,
// ellipse, circle, polygon.
QIcon ShapeIcon(int shape)
{
    QPixmap pixmap(MainButtonIconSize, MainButtonIconSize);
    // A new pixmap's contents are undefined; clearing it keeps the corners outside the rounded
    // tile transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    DrawTile(p, Orange);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    // Set after DrawTile, so the shape is smoothed while the tile keeps its hard pixel edges.
    p.setRenderHint(QPainter::Antialiasing);
    // The numbers are positions in the shapes table of MainButtonIcon, so both must change
    // together; any number above 5 draws the polygon.
    switch (shape) {
    case 0: p.setBrush(Qt::white); p.drawEllipse(QPointF(7.5, 7.5), 1.8, 1.8); break;
    case 1: p.drawLine(QPointF(3, 12), QPointF(12, 3)); break;
    case 2: p.drawRect(QRectF(2.5, 4.5, 10, 6)); break;
    case 3: p.drawRect(QRectF(3.5, 3.5, 8, 8)); break;
    case 4: p.drawEllipse(QRectF(2.5, 4.5, 10, 6)); break;
    case 5: p.drawEllipse(QRectF(3.5, 3.5, 8, 8)); break;
    default: p.drawPolygon(QPolygonF({{3, 11}, {5, 3}, {12, 5}, {11, 12}, {7, 9}})); break;
    }
    return QIcon(pixmap);
}

QIcon TileIcon(const Tile& tile)
{
    QPixmap pixmap(MainButtonIconSize, MainButtonIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    DrawTile(p, tile.Colour);
    QFont font("DejaVu Sans");
    font.setPixelSize(std::strlen(tile.Symbol) > 3 ? 9 : 12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, MainButtonIconSize, MainButtonIconSize), Qt::AlignCenter, QString::fromUtf8(tile.Symbol));
    return QIcon(pixmap);
}

}  // namespace

QIcon MainButtonIcon(const std::string& buttonName)
{
    static const struct {
        const char* Button;
        ToolIcon Icon;
    } drawings[] = {{"FileOpenBtn", ToolIcon::Open},   {"FileSaveBtn", ToolIcon::Save},
                    {"FilePrintBtn", ToolIcon::Print}, {"EditCopyBtn", ToolIcon::Copy},
                    {"EditPasteBtn", ToolIcon::Paste}};
    for (const auto& d : drawings)
        if (buttonName == d.Button) return DrawnToolIcon(d.Icon);
    static const char* const shapes[] = {"AreasAddPointBtn",   "AreasAddLineBtn",   "AreasAddRectangleBtn",
                                         "AreasAddSquareBtn",  "AreasAddEllipseBtn", "AreasAddCircleBtn",
                                         "AreasAddPolygonBtn"};
    // The 7 is the length of shapes; a name added there needs this bound raised and a case in
    // ShapeIcon.
    for (int i = 0; i < 7; ++i)
        if (buttonName == shapes[i]) return ShapeIcon(i);
    for (const Tile& tile : kTiles)
        if (buttonName == tile.Button) return TileIcon(tile);
    return {};
}
