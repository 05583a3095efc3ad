#include "tools/LanguageFixture.h"

#include <cctype>

namespace {

bool IsIdLine(const std::string& line)
{
    std::size_t i = 0;
    bool digits = false;
    while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == ' ')) {
        digits = digits || line[i] != ' ';
        ++i;
    }
    return digits && i < line.size() && line[i] == ':';
}

}  // namespace

std::string AddMarkedLanguage(const std::string& source, const std::string& secondName)
{
    std::string out;
    out.reserve(source.size() * 2);
    bool namesSeen = false, afterId = false;
    std::size_t start = 0;
    while (start < source.size()) {
        std::size_t end = source.find('\n', start);
        end = end == std::string::npos ? source.size() : end + 1;
        const std::string whole = source.substr(start, end - start);
        std::size_t bodyEnd = whole.size();
        while (bodyEnd > 0 && (whole[bodyEnd - 1] == '\n' || whole[bodyEnd - 1] == '\r')) --bodyEnd;
        const std::string body = whole.substr(0, bodyEnd), ending = whole.substr(bodyEnd);
        if (!namesSeen && !body.empty() && body[0] == '#') {
            out += body + "," + secondName + ending;
            namesSeen = true;
        } else if (afterId) {
            out += whole;
            out += (body.empty() ? body : SecondLanguageMark + body) + ending;
            afterId = false;
        } else {
            out += whole;
            afterId = IsIdLine(body);
        }
        start = end;
    }
    return out;
}
