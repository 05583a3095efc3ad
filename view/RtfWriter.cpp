// Writing the plain model as RTF that the Windows rich-text editor reads.
#include <array>
#include <span>
#include <string>

#include "platform/base/TextCodec.h"
#include "view/Rtf.h"

namespace {

// The Windows-1250 byte of each code point that has one above 0x7F.
class Cp1250Encoder {
public:
    // Builds the reverse table with the same converter the reader uses, so both directions agree;
    // bytes that decode to U+FFFD are left out.
    Cp1250Encoder()
    {
        for (int b = 0x80; b < 0x100; ++b) {
            const char c = char(b);
            const std::string utf8 = Cp1250ToUtf8(&c, 1);
            const std::uint32_t cp = Decode(utf8, 0).first;
            if (cp != 0xFFFD) table_.push_back({cp, static_cast<unsigned char>(b)});
        }
    }
    // 0 when the code page has no byte for cp.
    unsigned char Byte(std::uint32_t cp) const
    {
        for (const auto& e : table_)
            if (e.first == cp) return e.second;
        return 0;
    }

    // The code point at i and the bytes it takes; invalid bytes count as U+FFFD.
    static std::pair<std::uint32_t, std::size_t> Decode(const std::string& s, std::size_t i)
    {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (n == 0) return {c, 1};
        // A broken or cut-off sequence consumes a single byte, so the caller's loop still advances
        // and resumes at the next byte.
        if (n < 0 || i + std::size_t(n) >= s.size()) return {0xFFFD, 1};
        // The mask keeps the lead byte's payload: for E2 82 AC n is 2, the mask 0x0F leaves 2, and
        // the two following bytes bring it to 0x82 and then 0x20AC.
        std::uint32_t cp = c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((t & 0xC0) != 0x80) return {0xFFFD, 1};
            cp = (cp << 6) | (t & 0x3F);
        }
        return {cp, std::size_t(n) + 1};
    }

private:
    std::vector<std::pair<std::uint32_t, unsigned char>> table_;
};

const Cp1250Encoder& Encoder()
{
    static const Cp1250Encoder encoder;
    return encoder;
}

const char kHex[] = "0123456789abcdef";

void AppendHexByte(std::string& out, unsigned char b)
{
    out += "\\'";
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

void AppendText(std::string& out, const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto [cp, n] = Cp1250Encoder::Decode(text, i);
        i += n;
        if (cp == '\\' || cp == '{' || cp == '}') {
            out += '\\';
            out += char(cp);
        } else if (cp == '\t') {
            // The space ends the control word; a letter coming next would otherwise be read as
            // part of it.
            out += "\\tab ";
        } else if (cp == '\n') {
            out += "\\line ";
        } else if (cp < 0x20) {
            continue;
        } else if (cp < 0x80) {
            out += char(cp);
        } else {
            // Readers without Unicode take the fallback byte after \uN.
            const int signedUnit = cp < 0x8000 ? int(cp) : cp < 0x10000 ? int(cp) - 65536 : 0;
            if (cp >= 0x10000) {
                const std::uint32_t v = cp - 0x10000;
                out += "\\u" + std::to_string(int(0xD800 + (v >> 10)) - 65536) + "?";
                out += "\\u" + std::to_string(int(0xDC00 + (v & 0x3FF)) - 65536) + "?";
                continue;
            }
            out += "\\u" + std::to_string(signedUnit);
            const unsigned char b = Encoder().Byte(cp);
            if (b)
                AppendHexByte(out, b);
            else
                out += '?';
        }
    }
}

void AppendFontName(std::string& out, const std::string& name)
{
    // A semicolon would end the name early in the font table; braces and backslashes are dropped
    // with it instead of being escaped.
    std::string clean;
    for (char c : name)
        if (c != ';' && c != '{' && c != '}' && c != '\\') clean += c;
    AppendText(out, clean);
}

}  // namespace

std::string WriteRtf(const RtfDocument& document)
{
    std::string out = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl";
    std::vector<RtfFont> fonts = document.Fonts;
    // Runs without a usable font are written as \f0, so the table needs at least one entry; the
    // copy leaves the document unchanged.
    if (fonts.empty()) fonts.push_back({"Arial", 238});
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset" + std::to_string(fonts[i].Charset) + " ";
        AppendFontName(out, fonts[i].Name);
        out += ";}";
    }
    out += "}\r\n";
    if (!document.Colours.empty()) {
        out += "{\\colortbl ";
        for (const RtfColour& c : document.Colours) {
            // An Auto entry is a bare semicolon, which reads back as Auto and keeps the indices
            // after it in step. 0x0000FF writes \red255\green0\blue0.
            if (!c.Auto)
                out += "\\red" + std::to_string(c.Value & 0xFF) + "\\green" + std::to_string((c.Value >> 8) & 0xFF) +
                       "\\blue" + std::to_string((c.Value >> 16) & 0xFF);
            out += ";";
        }
        out += "}\r\n";
    }
    out += "\\viewkind4\\uc1";
    for (std::size_t p = 0; p < document.Paragraphs.size(); ++p) {
        const RtfParagraph& para = document.Paragraphs[p];
        out += "\\pard";
        if (para.Align == RtfAlign::Center) out += "\\qc";
        if (para.Align == RtfAlign::Right) out += "\\qr";
        if (para.FirstIndent) out += "\\fi" + std::to_string(para.FirstIndent);
        if (para.LeftIndent) out += "\\li" + std::to_string(para.LeftIndent);
        if (para.RightIndent) out += "\\ri" + std::to_string(para.RightIndent);
        // The \pntext group is the ready-made bullet text and the \pn group the property; ReadRtf
        // drops the first and takes the bullet from \pnlvlblt.
        if (para.Bullet) out += "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}";
        // Tracks what has been written so far in the paragraph. A default RtfRun matches the plain
        // state a paragraph begins in for bold, italic and underline; font, size and colour are
        // written for the first run regardless.
        RtfRun current;
        current.Font = 0;
        bool first = true;
        // An empty paragraph's mark carries its format, as it is shown.
        const std::span<const RtfRun> runs = para.Runs.empty() ? std::span(&para.Mark, 1) : std::span(para.Runs);
        for (const RtfRun& run : runs) {
            std::string words;
            const int font = run.Font >= 0 && run.Font < int(fonts.size()) ? run.Font : 0;
            if (first || font != current.Font) words += "\\f" + std::to_string(font);
            if (first || run.HalfPoints != current.HalfPoints) words += "\\fs" + std::to_string(run.HalfPoints);
            if (first || run.Colour != current.Colour) words += "\\cf" + std::to_string(run.Colour);
            if (run.Bold != current.Bold) words += run.Bold ? "\\b" : "\\b0";
            if (run.Italic != current.Italic) words += run.Italic ? "\\i" : "\\i0";
            if (run.Underline != current.Underline) words += run.Underline ? "\\ul" : "\\ulnone";
            current = run;
            current.Font = font;
            first = false;
            // Without the space, text starting with a digit would extend the last parameter: \fs24
            // before the text 7 would read as \fs247.
            if (!words.empty()) out += words + " ";
            AppendText(out, run.Text);
        }
        // Every paragraph ends in its mark, the last one too, and the next
        // starts plain again. Text ends plain before the mark, as the
        // Windows editor writes it; an empty paragraph's mark, all it
        // shows, keeps its format.
        std::string plain;
        if (current.Bold) plain += "\\b0";
        if (current.Italic) plain += "\\i0";
        if (current.Underline) plain += "\\ulnone";
        // Order matters to ReadRtf, which takes the mark's format at \par: an empty bold paragraph
        // ends in \par\b0 and so stays bold.
        out += para.Runs.empty() ? "\\par" + plain : plain + "\\par";
        out += "\r\n";
    }
    out += "}\r\n";
    return out;
}
