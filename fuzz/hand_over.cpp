// The hand-over text as the receiving program reads it: the header and the
// names within the buffer's limit and the line count, and the names made
// into a text again and into the texts a second start sends.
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
    if (lines.empty() || lines[0] != kOpenFileListHeader) return 0;

    // Names without line breaks go and come back as they are.
    std::vector<std::string> names(lines.begin() + 1, lines.end());
    for (const std::string& name : names)
        if (name.find('\r') != std::string::npos) return 0;
    const std::string again = MakeHandOverText(names);
    if (again.size() <= kHandOverTextLimit && SplitHandOverText(again) != lines) std::abort();

    // Sent as the second start sends them, the names arrive whole and in order.
    std::vector<std::string> tooLong, arrived;
    for (const std::string& part : MakeHandOverTexts(names, tooLong)) {
        if (part.size() > kHandOverTextLimit) std::abort();
        const std::vector<std::string> got = SplitHandOverText(part);
        arrived.insert(arrived.end(), got.begin() + 1, got.end());
    }
    if (!tooLong.empty() || arrived != names) std::abort();
    return 0;
}
