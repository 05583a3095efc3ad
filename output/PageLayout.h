#pragma once
// Where everything of the printed record page goes. The page is built top
// down in fixed sections, each switched by a flag of the print settings:
// logo, header, labelled lines, the additional text, the areas table
// anchored at the bottom, the colour palette at the right and the picture
// in what is left. Pure: the same rectangle, settings and content always
// give the same layout, on paper, in the preview and in a page bitmap.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/PreferenceBlocks.h"
#include "platform/base/Types.h"

// Smallest page, in pixels either way, that is drawn at all.
constexpr int MinPageSide = 64;

// DrawText flags of the page's texts.
constexpr unsigned PageCellFlags = 0x8025;   // centred, vertically centred, single line, end ellipsis
constexpr unsigned PageLabelFlags = 0x26;    // right, vertically centred, single line
constexpr unsigned PageValueFlags = 0x4024;  // left, vertically centred, single line, path ellipsis

enum class PageFont {
    Header,  // H/48, green
    Label,   // H/64
    Value,   // H/48
};

struct PageText {
    TRect Rect;
    std::string Text;
    PageFont Font;
    unsigned Flags;
    TColor Color;
};

// One line of the areas table: its cells after the number.
struct PageAreaRow {
    std::string Description, Minimum, Maximum, Average;
    bool Selected = false;
};

// What the page shows, gathered by the caller from the project window, the
// language texts and the settings.
struct PageContent {
    std::string Header;
    std::string FileNameLabel, FileName;
    std::string ImageInfoLabel, ImageInfo;
    std::string RecordDateLabel, RecordDate;
    std::string PrintDateLabel, PrintDate;
    std::string InfoLabel;
    std::array<std::string, PrintPrefs::InfoLineCount> InfoLines;
    // The logo file could be read.
    bool HasLogo = false;
    // The five column titles and the rows of the areas table.
    std::array<std::string, 5> TableHeader;
    std::vector<PageAreaRow> Areas;
    // Image pages: the part of the image to show (none: no picture); the
    // width of "0000.000" in the label font for the coordinate scale.
    std::optional<TRect> Source;
    int CoordinateTextWidth = 0;
};

struct PageLayout {
    int Width = 0, Height = 0;
    int RowHeight = 0;
    std::optional<TRect> Logo;
    std::vector<PageText> Texts;
    // The areas table: its frame, the x of its four inner column lines, the
    // y of the lines across at each row's top, and the rows it shows (the
    // first ones, when not all fit above the bottom margin).
    std::optional<TRect> Table;
    std::array<int, 4> TableColumns{};
    std::vector<int> TableRowLines;
    int TableRows = 0;
    std::optional<TRect> Palette;
    // The box of the picture or graph; none when under 2 pixels either way.
    std::optional<TRect> PictureBox;
    // Image pages: where the source part of the image goes, aspect kept and
    // centred in the box (the coordinate scale around it when asked for).
    std::optional<TRect> PictureDest;
};

// The layout for page rectangle r; nothing when r is below MinPageSide
// either way.
std::optional<PageLayout> LayOutPage(const TRect& r, const PrintPrefs& prefs, const PageContent& content);

// The number of additional text lines printed: the first line always, then
// the lines that follow it up to the first empty one.
int InfoLineCount(const std::array<std::string, PrintPrefs::InfoLineCount>& lines);

// The page rectangle in printer pixels for the page of the settings, with
// whole pixels per millimetre as the printer reports its paper.
TRect PageRectOnPaper(int horzRes, int horzSize, int vertRes, int vertSize, const PrintPrefs& prefs);
