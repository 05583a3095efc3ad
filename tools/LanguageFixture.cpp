#include "tools/LanguageFixture.h"

#include <algorithm>
#include <cstddef>

namespace {

// Accented letters for a..z and A..Z, each one UTF-8 character.
const char* const kLower[26] = {"á", "ƀ", "ç", "ď", "é", "ƒ", "ĝ", "ĥ", "î", "ĵ", "ķ", "ĺ", "ɱ",
                                "ñ", "ö", "ƥ", "ʠ", "ŕ", "š", "ţ", "ü", "ṽ", "ŵ", "ẋ", "ý", "ž"};
const char* const kUpper[26] = {"Å", "Ɓ", "Ç", "Ď", "É", "Ƒ", "Ĝ", "Ĥ", "Î", "Ĵ", "Ķ", "Ĺ", "Ṁ",
                                "Ñ", "Ö", "Ƥ", "Ǫ", "Ŕ", "Š", "Ţ", "Ü", "Ṽ", "Ŵ", "Ẍ", "Ý", "Ž"};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string Accented(char c)
{
    if (c >= 'a' && c <= 'z') return kLower[c - 'a'];
    if (c >= 'A' && c <= 'Z') return kUpper[c - 'A'];
    return std::string(1, c);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The last accented letter written: where it is in the text and the ASCII
// letter it stands for.
struct LastLetter {
    std::size_t at = std::string::npos, size = 0;
    char plain = 0;
};

void PutAccented(std::string& out, char c, LastLetter& last)
{
    const std::string letter = Accented(c);
    last = {out.size(), letter.size(), c};
    out += letter;
}

// One part of a text that is shown as it stands (not a file pattern),
// appended to out, each word grown by extraTenths tenths of its length.
void GrownPart(const std::string& text, int extraTenths, std::string& out, LastLetter& last)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (i == 0 || text[i - 1] == ' ') {
            // An address ("www.x.example", "a@x.example", "http://...") as it is.
            const std::size_t end = std::min(text.find(' ', i), text.size());
            const std::string token = text.substr(i, end - i);
            if (token.find('@') != std::string::npos || token.find("://") != std::string::npos ||
                token.rfind("www.", 0) == 0) {
                out += token;
                i = end;
                continue;
            }
        }
        if (c == '&' && i + 1 < text.size()) {
            // "&&" is an ampersand; "&x" underlines x, which stays the key.
            out += text.substr(i, 2);
            i += 2;
            continue;
        }
        if (c == '%' || c == '\\') {
            // A placeholder ("%d", "%.1f", "%1") or an escape ("\r") as it is.
            std::size_t j = i + 1;
            if (c == '%')
                while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.' ||
                                           text[j] == '-' || text[j] == '+'))
                    ++j;
            if (j < text.size() && IsLetter(text[j])) ++j;
            out += text.substr(i, j - i);
            i = j;
            continue;
        }
        if (!IsLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsLetter(text[end])) ++end;
        const std::string word = text.substr(i, end - i);
        // An extension after "*." or a dot inside a name stays as it is.
        const bool extension = i > 0 && text[i - 1] == '.' && (i > 1 && (text[i - 2] == '*' || IsLetter(text[i - 2])));
        if (extension) {
            out += word;
        } else {
            for (char letter : word) PutAccented(out, letter, last);
            const std::size_t extra = (word.size() * std::size_t(extraTenths) + 9) / 10;
            for (std::size_t k = 0; k < extra; ++k) PutAccented(out, Lower(word[(k + 1) % word.size()]), last);
        }
        i = end;
    }
}

bool HasPrintableAscii(const std::string& text)
{
    for (char c : text)
        if (c >= 33 && c <= 126) return true;
    return false;
}

}  // namespace

std::string AddMarkedLanguage(const std::string& source, const std::string& secondName)
{
    return AddLanguage(source, secondName, [](const std::string& text) { return SecondLanguageMark + text; });
}

namespace {

// The text with each shown word grown by extraTenths tenths of its length.
std::string GrownText(const std::string& english, int extraTenths)
{
    // A file filter alternates what is shown with patterns: "Text|*.txt|...".
    std::string out;
    LastLetter last;
    std::size_t start = 0;
    for (int part = 0;; ++part) {
        const std::size_t bar = english.find('|', start);
        const std::string piece = english.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (part % 2 == 0)
            GrownPart(piece, extraTenths, out, last);
        else
            out += piece;
        if (bar == std::string::npos) break;
        out += '|';
        start = bar + 1;
    }
    if (!HasPrintableAscii(out) && last.at != std::string::npos) out.replace(last.at, last.size, 1, last.plain);
    return out;
}

}  // namespace

std::string LongText(const std::string& english) { return GrownText(english, 4); }

std::string PseudoText(const std::string& english)
{
    // The usual expansion table of pseudo-localisation, by the text's length.
    const std::size_t n = english.size();
    const int extraTenths = n <= 10 ? 20 : n <= 20 ? 10 : n <= 30 ? 8 : n <= 50 ? 6 : n <= 70 ? 4 : 3;
    return GrownText(english, extraTenths);
}

std::string AddLongLanguage(const std::string& source, const std::string& secondName)
{
    return AddLanguage(source, secondName, LongText);
}

std::string AddPseudoLanguage(const std::string& source, const std::string& secondName)
{
    return AddLanguage(source, secondName, PseudoText);
}
