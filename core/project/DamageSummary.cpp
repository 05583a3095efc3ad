/*
 * Builds the message line by line, leaving out counts of zero or less.
 */
#include "core/project/DamageSummary.h"

#include "core/text/LanguageList.h"

std::string DamageSummary(const TLoadReport::Counts& counts, int itemsLost, bool cut, int recoveredFrames)
{
    std::string text;
    const auto line = [&text](int id, int count) {
        if (count <= 0) return;
        if (!text.empty()) text += "\n";
        text += LanguageText(id) + std::to_string(count);
    };
    line(9920689, counts.FramesPutBack);
    line(9920699, counts.ItemsPutBack);
    line(9920759, recoveredFrames);
    line(9920709, counts.FramesLost);
    line(9920719, itemsLost);
    // Dropped includes lost frames and items, so both are subtracted: 7 dropped with 2 frames and
    // 1 item lost leaves 4 other parts.
    line(9920729, counts.Dropped - counts.FramesLost - itemsLost);
    const int textLine = cut ? 9920749 : counts.Dropped == 0 ? 9920739 : 0;
    if (textLine) {
        if (!text.empty()) text += "\n";
        text += LanguageText(textLine);
    }
    return text;
}
