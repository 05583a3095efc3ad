// The hand-over text as the receiving program reads it: the header and the
// names within the buffer's limit and the line count, and the names made
// into a text again and into the texts a second start sends, each of which
// the receiver takes as whole.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/HandOver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = SplitHandOverText(text);
    if (lines.size() > std::size_t(kHandOverLineLimit)) std::abort();
    std::size_t total = 0;
    for (const std::string& line : lines) total += line.size();
    if (total + (lines.empty() ? 0 : lines.size() - 1) > kHandOverTextLimit) std::abort();

    // Either kind of text names at most 255 files within its limit, and
    // the receiver answers only such a text.
    const std::optional<std::vector<std::string>> files = HandOverTextFiles(text);
    if (IsHandOverText(text) && (!files || text.size() > kHandOverNamesTextLimit)) std::abort();
    if (!files) return 0;
    if (files->size() >= std::size_t(kHandOverLineLimit)) std::abort();
    std::size_t bytes = 0;
    for (const std::string& name : *files) bytes += name.size();
    if (bytes > kHandOverNamesTextLimit) std::abort();

    // Names without line breaks go and come back as a list text as they are
    // (its lines without the line ends around each name).
    std::vector<std::string> names = *files;
    bool plain = lines[0] == kOpenFileListHeader;
    for (const std::string& name : names) plain = plain && name.find('\r') == std::string::npos;
    std::vector<std::string> named = {lines[0]};
    named.insert(named.end(), names.begin(), names.end());
    const std::string again = MakeHandOverText(names);
    if (plain && again.size() <= kHandOverTextLimit && SplitHandOverText(again) != named) std::abort();

    // Sent as the second start sends them, any names (a CR in them too)
    // arrive whole and in order; only a name whose escapes pass the limit
    // (a text of bare '%' signs) is left out.
    std::vector<std::string> tooLong, arrived, expected;
    for (const std::string& part : MakeHandOverTexts(names, tooLong)) {
        if (part.size() > kHandOverNamesTextLimit || !IsHandOverText(part)) std::abort();
        const std::optional<std::vector<std::string>> got = HandOverTextFiles(part);
        if (!got) std::abort();
        arrived.insert(arrived.end(), got->begin(), got->end());
    }
    std::size_t left = 0;
    for (const std::string& name : names) {
        if (left < tooLong.size() && tooLong[left] == name) {
            if (name.size() + std::string(kOpenFileNamesHeader).size() + 1 <= kHandOverTextLimit) std::abort();
            ++left;
        } else {
            expected.push_back(name);
        }
    }
    if (left != tooLong.size() || arrived != expected) std::abort();
    return 0;
}
