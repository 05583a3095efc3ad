#pragma once
// Language sources with a second language made from the first: the same
// ids, each text made from its first-language text. The marked language puts
// a mark in front of every text, so a window showing it can be told from one
// showing the first at a glance.
#include <cctype>
#include <string>

// The mark that leads every text of the second language.
inline constexpr const char* SecondLanguageMark = "{2} ";

namespace LanguageFixture {

inline bool IsIdLine(const std::string& line)
{
    std::size_t i = 0;
    bool digits = false;
    while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == ' ')) {
        digits = digits || line[i] != ' ';
        ++i;
    }
    return digits && i < line.size() && line[i] == ':';
}

}  // namespace LanguageFixture

// The source with the language named secondName added after its last one,
// each of its texts made by text(first-language text). Lines keep their
// ends; a text of the first language that is empty stays empty.
template <class MakeText>
std::string AddLanguage(const std::string& source, const std::string& secondName, MakeText text)
{
    std::string out;
    out.reserve(source.size() * 2);
    bool namesSeen = false;
    // The languages the source holds, and the texts of the entry whose id
    // came last still to be copied.
    std::size_t languages = 1, textsLeft = 0;
    std::string first;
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
            for (char c : body) languages += c == ',';
        } else if (textsLeft > 0) {
            out += whole;
            if (textsLeft == languages) first = body;
            if (--textsLeft == 0) {
                // The source's last line may end without a line break.
                if (ending.empty()) out += '\n';
                out += (first.empty() ? first : text(first)) + ending;
            }
        } else {
            out += whole;
            if (LanguageFixture::IsIdLine(body)) textsLeft = languages;
        }
        start = end;
    }
    return out;
}

// The source with the language named secondName added after the first one,
// each text with the mark in front.
std::string AddMarkedLanguage(const std::string& source, const std::string& secondName = "Marked");

// A text of the long language: the English text about 40 % longer in letters
// outside ASCII, as pseudo-localisation makes it. Every word gets accented
// letters and about 0.4 of its length more; kept as they are: the letter of
// a mnemonic ('&'), "&&", format placeholders ("%d"), escaped line breaks
// ("\r"), file name patterns and extensions ("*.vpr", and every pattern
// after a '|' of a file filter), web and mail addresses, digits,
// punctuation, blanks and tabs. A
// text that would hold no printable ASCII character ends in a plain letter,
// since the language file reads such a line as blank.
std::string LongText(const std::string& english);

// The source with the long language named secondName added after the last.
std::string AddLongLanguage(const std::string& source, const std::string& secondName = "Long");

// A text of the pseudo-localised language: the English text grown as
// pseudo-localisation grows texts by their length, in letters outside
// ASCII, with what LongText keeps kept. A text of up to 10 bytes grows to
// three times its letters, up to 20 to twice, up to 30 by 0.8, up to 50 by
// 0.6, up to 70 by 0.4 and a longer one by 0.3: short captions, which have
// the least room around them, grow the most.
std::string PseudoText(const std::string& english);

// The source with the pseudo-localised language named secondName added
// after the last.
std::string AddPseudoLanguage(const std::string& source, const std::string& secondName = "Pseudo");
