#include "core/project/DamagedParts.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"

using namespace Tag;

namespace {

struct PartText {
    int name;
    int effect;  // what the user sees for want of the part, 0 for nothing to add
};

// The text of a part named by its tag's group (DamagedPartGroup), and what
// the user sees for want of it.
PartText TextOf(std::uint32_t tag)
{
    switch (DamagedPartGroup(tag)) {
    case RECORD: return {9924199, 0};
    case RECORDINFO: return {9924149, 0};
    case RI_TYPE: return {9924209, 0};
    case RI_LEVEL: return {9924139, 0};
    case RI_DATETIME: return {9924129, 9924419};
    case FRI_DATETIME: return {9924429, 9924419};
    case RI_NAME: return {9924099, 9924249};
    case RI_COMMENT: return {9924119, 0};
    case RI_PARAMS: return {9924109, 0};
    case RTI_DATASIZE: return {9924179, 0};
    case CALIB: return {9924029, 9924219};
    case FOTO: return {9924039, 9924289};
    case AUDIO: return {9924049, 0};
    case AREASLIST: return {9924059, 0};
    case MEASUREPARAMS: return {9924069, 9924379};
    case MP_EMIS: return {9924319, 9924379};
    case MP_TAMB: return {9924329, 9924379};
    case MP_TATM: return {9924339, 9924379};
    case MP_RHUM: return {9924349, 9924379};
    case MP_DIST: return {9924359, 9924379};
    case MP_SCALE: return {9924369, 0};
    case VIEWPARAMS: return {9924079, 0};
    case FRAMESLIST: return {9924089, 0};
    case FRAMEINFO: return {9924309, 0};
    case PLAINTEXT: return {9924159, 0};
    case RICHTEXT: return {9924169, 0};
    case LINK: return {9924189, 9924269};
    default: return {9924019, 0};
    }
}

// What is said of a part: left out, mended, or, where what the user sees
// is the part as far as it could be read (a name cut short, an area or a
// calibration short of a value), damaged.
int StateText(bool mended, int effect)
{
    if (mended) return 9924239;
    for (int shownAsRead : {9924399, 9924439, 9924449, 9924459, 9924469, 9924479, 9924489})
        if (effect == shownAsRead) return 9924409;
    return 9924229;
}

}  // namespace

std::string DamagedPartName(std::uint32_t tag) { return LanguageText(TextOf(tag).name); }

std::string DamagedItemLabel(const std::string& name, int place)
{
    return name.empty() ? LanguageText(9924009) + std::to_string(place) : "\"" + name + "\"";
}

std::string DamagedPartLines(const std::vector<TLoadReport::DamagedPart>& parts, std::int64_t* compared)
{
    struct Line {
        std::string item;
        int name, effect;
        bool mended;
    };
    std::vector<Line> lines;
    // Each line by its item and part, so that a damaged file of many items
    // finds a part's line without looking at every line before it.
    std::int64_t comparisons = 0;
    const auto before = [&comparisons](const std::pair<std::string_view, int>& a,
                                       const std::pair<std::string_view, int>& b) {
        ++comparisons;
        return a < b;
    };
    std::map<std::pair<std::string_view, int>, std::size_t, decltype(before)> lineOf(before);
    for (const TLoadReport::DamagedPart& p : parts) {
        // The parts of an item that was lost whole go with it.
        if (p.Item.empty()) continue;
        const PartText text = TextOf(p.Tag);
        int effect = p.Effect ? p.Effect : text.effect;
        // A value read in another's place: what it changes.
        if (effect == 9924479 && text.effect == 9924379) effect = 9924469;
        const auto [known, added] = lineOf.try_emplace({p.Item, text.name}, lines.size());
        if (!added) {
            Line& l = lines[known->second];
            // A part left out on any count is left out.
            l.mended = l.mended && p.Mended;
            if (effect && (!l.effect || p.Effect)) l.effect = effect;
            continue;
        }
        lines.push_back({p.Item, text.name, effect, p.Mended});
    }
    if (compared) *compared += comparisons;
    // The box stays within the screen: the lines past the first few are
    // counted.
    constexpr std::size_t kShown = 12;
    std::string text;
    for (std::size_t i = 0; i < std::min(lines.size(), kShown); ++i) {
        const Line& l = lines[i];
        if (!text.empty()) text += '\n';
        text.append(l.item).append(": ").append(LanguageText(l.name)).append(1, ' ');
        text += LanguageText(StateText(l.mended, l.effect));
        if (l.effect) text.append(1, ' ').append(LanguageText(l.effect));
    }
    if (lines.size() > kShown)
        text.append(1, '\n').append(LanguageText(9924299)).append(std::to_string(lines.size() - kShown));
    return text;
}
