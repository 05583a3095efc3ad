#include "view/draw/AreaTable.h"

#include <algorithm>
#include <numeric>

#include "core/text/LanguageList.h"
#include "core/text/Units.h"

namespace {

// Shares of the columns in percent of the table's width.
constexpr int Shares[AreaTableColumnCount] = {10, 45, 15, 15, 15};
// The column that gives way to the others.
constexpr std::size_t AreaColumn = 1;
// Room left and right of a header so that it is not cut with an ellipsis.
constexpr int HeaderMargin = 4;

}  // namespace

void UseAreaTableFont(TCanvas* canvas)
{
    canvas->Font.Name = "MS Sans Serif";
    canvas->Font.SetSize(8);
    canvas->Font.Style = 0;
}

std::vector<std::string> AreaTableHeaders(int temperatureUnit)
{
    const byte unit = byte(std::clamp(temperatureUnit, 0, int(tuCodes)));
    const std::string symbol = unit == tuCodes ? std::string() : std::string(" [") + ShownUnitSymbol(unit) + "]";
    return {LanguageText(2210019), LanguageText(2210029), LanguageText(2210039) + symbol,
            LanguageText(2210049) + symbol, LanguageText(2210059) + symbol};
}

std::vector<int> AreaTableEdges(const TCanvas* canvas, const std::vector<std::string>& headers, int pictureWidth)
{
    const std::size_t count = std::min<std::size_t>(headers.size(), AreaTableColumnCount);
    const int margin = pictureWidth / 8, share = pictureWidth - 2 * margin;
    std::vector<int> widths(count), needs(count);
    int shared = 0, done = 0;
    for (std::size_t c = 0; c < count; ++c) {
        // Rounded the way the running edges are, so the shares add up.
        shared += Shares[c];
        widths[c] = share * shared / 100 - done;
        done += widths[c];
        needs[c] = canvas->TextWidth(headers[c]) + 2 * HeaderMargin;
        widths[c] = std::max(widths[c], needs[c]);
    }
    int total = std::accumulate(widths.begin(), widths.end(), 0);
    // The area column keeps its share while the picture has room: its values
    // are the longest texts of the table.
    if (total > pictureWidth && AreaColumn < count) {
        const int giving = std::min(total - pictureWidth, widths[AreaColumn] - needs[AreaColumn]);
        widths[AreaColumn] -= giving;
        total -= giving;
    }
    std::vector<int> edges{total > share ? std::max(0, (pictureWidth - total) / 2) : margin};
    for (int w : widths) edges.push_back(edges.back() + w);
    return edges;
}
