// Reading RTF into the plain model. One pass over the bytes with an explicit
// stack of group states: no recursion, a bounded depth, every length checked.
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/base/TextCodec.h"
#include "view/Rtf.h"

namespace {

// Counts the base state too: with 127 groups open the next brace starts a skip instead of a push,
// so the stack and its copied formats stay bounded.
constexpr int kMaxDepth = 128;

// Writes one code point as UTF-8. Zero, surrogates and values past 0x10FFFF become U+FFFD, so the
// output stays valid UTF-8 without NULs. 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Windows-1252 differs from Latin-1 in 0x80..0x9F only.
const std::uint16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                       0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// A code page other than 1252 is read as Windows-1250. NUL turns into a space; the other bytes
// below 0x80 are ASCII and pass unchanged.
void AppendCodePageByte(std::string& out, unsigned char b, int codePage)
{
    if (b < 0x80) {
        out += char(b == 0 ? ' ' : b);
    } else if (codePage == 1252) {
        AppendUtf8(out, b < 0xA0 ? kCp1252High[b - 0x80] : b);
    } else {
        const char c = char(b);
        out += Cp1250ToUtf8(&c, 1);
    }
}

// Where the bytes of a group go. Bullet and Skip both discard text, but Bullet still watches for
// the word that marks a bulleted paragraph.
enum class Dest : std::uint8_t {
    Text,
    FontTable,
    ColourTable,
    Bullet,
    Skip
};

// What a closing brace restores. An opening brace copies the state and clears only Ignorable, so a
// format or destination set inside a group ends with it.
struct GroupState {
    Dest Destination = Dest::Text;
    RtfRun Format;
    int UnicodeSkip = 1;     // \ucN: fallback characters after each \uN
    bool Ignorable = false;  // \* seen: an unknown next word skips the group
};

// Turns bytes into the model: Run splits the input into braces, control sequences and characters;
// Word and ControlSymbol change state or emit text; Text adds to the open paragraph and
// EndParagraph moves it into the document. Paragraph properties, the bullet and the tables live
// outside the group stack and outlast a closing brace. An instance makes a single pass.
class Reader {
public:
    Reader(const char* data, std::size_t size, RtfDocument& doc) : p_(data), end_(data + size), doc_(doc) {}

    void Run()
    {
        while (p_ < end_) {
            const char c = *p_++;
            if (skippedDepth_ > 0) {
                SkipGroupByte(c);
                continue;
            }
            switch (c) {
            case '{':
                if (stack_.size() >= kMaxDepth) {
                    skippedDepth_ = 1;
                } else {
                    stack_.push_back(stack_.back());
                    stack_.back().Ignorable = false;
                }
                break;
            case '}': EndGroup(); break;
            case '\\': ControlSequence(); break;
            case '\r':
            case '\n': break;
            default: Character(static_cast<unsigned char>(c)); break;
            }
        }
        // Keeps text that no \par closed, while input ending in \par gains no extra empty
        // paragraph.
        EndParagraph(false);
    }

private:
    GroupState& State() { return stack_.back(); }

    // Inside a group beyond the depth limit: only braces count.
    void SkipGroupByte(char c)
    {
        // An escaped brace or backslash must not count, so the byte after a backslash is passed
        // over.
        if (c == '\\' && p_ < end_) {
            ++p_;
        } else if (c == '{') {
            ++skippedDepth_;
        } else if (c == '}') {
            --skippedDepth_;
        }
    }

    void EndGroup()
    {
        // The base state is never popped, so State() has an element to return even after surplus
        // closing braces.
        if (stack_.size() <= 1) return;
        const Dest ending = State().Destination;
        stack_.pop_back();
        if (ending == Dest::FontTable && State().Destination != Dest::FontTable) fontOpen_ = false;
    }

    void ControlSequence()
    {
        if (p_ >= end_) return;
        const char c = *p_;
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++p_;
            ControlSymbol(c);
            return;
        }
        std::string word;
        while (p_ < end_ && std::isalpha(static_cast<unsigned char>(*p_)) && word.size() < 32) word += *p_++;
        bool hasParam = false;
        bool negative = false;
        long param = 0;
        if (p_ < end_ && *p_ == '-') {
            negative = true;
            ++p_;
        }
        int digits = 0;
        while (p_ < end_ && std::isdigit(static_cast<unsigned char>(*p_))) {
            hasParam = true;
            // Parameters are 16- or 32-bit in RTF; longer digit runs saturate.
            if (digits++ < 10) param = param * 10 + (*p_ - '0');
            ++p_;
        }
        if (negative) param = -param;
        if (param > 2000000000L) param = 2000000000L;
        if (param < -2000000000L) param = -2000000000L;
        // One space after a word is its delimiter and belongs to it; a second one is text. \fs24
        // followed by a space and Hi yields the word fs, the parameter 24 and the text Hi.
        if (p_ < end_ && *p_ == ' ') ++p_;
        Word(word, hasParam, int(param));
    }

    void ControlSymbol(char c)
    {
        switch (c) {
        case '\'': {
            if (end_ - p_ < 2) {
                p_ = end_;
                return;
            }
            char hex[3] = {p_[0], p_[1], 0};
            p_ += 2;
            char* stop = nullptr;
            const long value = std::strtol(hex, &stop, 16);
            if (stop != hex + 2) return;
            CodePageByte(static_cast<unsigned char>(value));
            break;
        }
        case '\\':
        case '{':
        case '}': Character(static_cast<unsigned char>(c)); break;
        case '~': Text("\xC2\xA0"); break;
        case '_': Text("-"); break;
        case '*': State().Ignorable = true; break;
        case '\r':
        case '\n':
            if (State().Destination == Dest::Text) EndParagraph(true);
            break;
        default: break;
        }
    }

    // Tests run in a set order: words that switch destination, then \bin, then what the current
    // destination understands, then formatting. Destination and character format change the top
    // group state and end at its brace. An unknown word in ordinary text does nothing unless \*
    // came before it in the group.
    void Word(const std::string& w, bool hasParam, int param)
    {
        GroupState& s = State();
        // Destinations.
        static const char* const skipped[] = {"stylesheet",   "info",
                                              "pict",         "object",
                                              "header",       "footer",
                                              "headerl",      "headerr",
                                              "headerf",      "footerl",
                                              "footerr",      "footerf",
                                              "pntext",       "fldinst",
                                              "listtable",    "listoverridetable",
                                              "themedata",    "colorschememapping",
                                              "latentstyles", "datastore",
                                              "xmlnstbl",     "rsidtbl",
                                              "generator",    "footnote",
                                              "annotation",   "bkmkstart",
                                              "bkmkend",      "filetbl",
                                              "revtbl",       "shp",
                                              "nonshppict",   "mmathPr",
                                              "pgdsctbl",     "userprops",
                                              "txfieldtext",  "template",
                                              "comment"};
        for (const char* name : skipped)
            if (w == name) {
                s.Destination = Dest::Skip;
                return;
            }
        if (w == "fonttbl") {
            s.Destination = Dest::FontTable;
            return;
        }
        if (w == "colortbl") {
            s.Destination = Dest::ColourTable;
            colourOpen_ = RtfColour();
            return;
        }
        if (w == "pn") {
            s.Destination = Dest::Bullet;
            return;
        }
        // Handled before the Skip test because pictures can carry raw data: a brace among those
        // bytes would otherwise be taken for a group.
        if (w == "bin") {
            // Binary data of param bytes, bounded by what is there.
            const std::size_t left = std::size_t(end_ - p_);
            const std::size_t n = hasParam && param > 0 ? std::size_t(param) : 0;
            p_ += n < left ? n : left;
            return;
        }
        if (s.Destination == Dest::Skip) return;
        if (s.Destination == Dest::FontTable) {
            FontWord(w, hasParam, param);
            return;
        }
        if (s.Destination == Dest::ColourTable) {
            // Components are clamped to a byte and placed as 0x00BBGGRR. Even \red0 clears Auto,
            // which is what tells explicit black from the automatic colour.
            const int v = param < 0 ? 0 : param > 255 ? 255 : param;
            if (w == "red") colourOpen_.Value = (colourOpen_.Value & 0xFFFF00) | TColor(v), colourOpen_.Auto = false;
            if (w == "green")
                colourOpen_.Value = (colourOpen_.Value & 0xFF00FF) | TColor(v << 8), colourOpen_.Auto = false;
            if (w == "blue")
                colourOpen_.Value = (colourOpen_.Value & 0x00FFFF) | TColor(v << 16), colourOpen_.Auto = false;
            return;
        }
        if (s.Destination == Dest::Bullet) {
            // Kept in a member rather than the group state, because the \pn group closes before
            // the paragraph's text begins.
            if (w == "pnlvlblt") bullet_ = true;
            return;
        }
        const bool on = !hasParam || param != 0;
        if (w == "ansicpg") {
            if (hasParam) codePage_ = param;
        } else if (w == "deff") {
            defaultFont_ = param;
        } else if (w == "par" || w == "row") {
            EndParagraph(true);
        } else if (w == "line") {
            Text("\n");
        } else if (w == "tab" || w == "cell") {
            Text("\t");
        } else if (w == "pard") {
            // Alignment and indents carry over from one paragraph to the next until this word
            // resets them; the bullet has a field of its own and is reset with them.
            paragraph_ = RtfParagraph();
            bullet_ = false;
        } else if (w == "plain") {
            s.Format = RtfRun();
            // Looked up here and not at \deff, which stands ahead of the font table and so before
            // its number can be resolved.
            s.Format.Font = FontIndex(defaultFont_);
        } else if (w == "b") {
            s.Format.Bold = on;
        } else if (w == "i") {
            s.Format.Italic = on;
        } else if (w == "ul") {
            s.Format.Underline = on;
        } else if (w == "ulnone") {
            s.Format.Underline = false;
        } else if (w == "f") {
            s.Format.Font = FontIndex(param);
        } else if (w == "fs") {
            s.Format.HalfPoints = param < 2 ? 2 : param > 3276 ? 3276 : param;
        } else if (w == "cf") {
            s.Format.Colour = param < 0 ? 0 : param;
        } else if (w == "ql") {
            paragraph_.Align = RtfAlign::Left;
        } else if (w == "qr") {
            paragraph_.Align = RtfAlign::Right;
        } else if (w == "qc") {
            paragraph_.Align = RtfAlign::Center;
        } else if (w == "fi") {
            paragraph_.FirstIndent = Twips(param);
        } else if (w == "li") {
            paragraph_.LeftIndent = Twips(param);
        } else if (w == "ri") {
            paragraph_.RightIndent = Twips(param);
        } else if (w == "uc") {
            s.UnicodeSkip = param < 0 ? 0 : param > 8 ? 8 : param;
        } else if (w == "u") {
            Unicode(param);
        } else if (w == "emdash") {
            Text("\xE2\x80\x94");
        } else if (w == "endash") {
            Text("\xE2\x80\x93");
        } else if (w == "bullet") {
            Text("\xE2\x80\xA2");
        } else if (w == "lquote") {
            Text("\xE2\x80\x98");
        } else if (w == "rquote") {
            Text("\xE2\x80\x99");
        } else if (w == "ldblquote") {
            Text("\xE2\x80\x9C");
        } else if (w == "rdblquote") {
            Text("\xE2\x80\x9D");
        } else if (s.Ignorable) {
            // An unknown destination marked ignorable.
            s.Destination = Dest::Skip;
        }
    }

    static int Twips(int v) { return v < -31680 ? -31680 : v > 31680 ? 31680 : v; }

    // Font numbers need not be consecutive, so the map takes each to its place in Fonts; a number
    // defined twice resolves to the later entry. A charset counts only while an entry is open.
    void FontWord(const std::string& w, bool hasParam, int param)
    {
        if (w == "f" && hasParam) {
            fontNumbers_[param] = int(doc_.Fonts.size());
            doc_.Fonts.push_back(RtfFont());
            fontOpen_ = true;
        } else if (w == "fcharset" && fontOpen_) {
            doc_.Fonts.back().Charset = param < 0 ? 0 : param > 255 ? 255 : param;
        }
    }

    int FontIndex(int number) const
    {
        auto it = fontNumbers_.find(number);
        return it == fontNumbers_.end() ? -1 : it->second;
    }

    // The parameter is a signed 16-bit unit, so negative values stand for 0x8000 and up. Code
    // points beyond U+FFFF come as a pair: -10179 is 0xD83D and is held back, -8704 is 0xDE00, and
    // together they give U+1F600. A low surrogate with none held becomes U+FFFD.
    void Unicode(int param)
    {
        std::uint32_t unit = std::uint32_t(param < 0 ? param + 65536 : param) & 0xFFFF;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF && highSurrogate_) {
            std::string s;
            AppendUtf8(s, 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
            highSurrogate_ = 0;
            Text(s);
        } else {
            std::string s;
            AppendUtf8(s, unit);
            Text(s);
        }
        // Set last because Text clears the count; a high surrogate has fallback characters to drop
        // too.
        pendingSkip_ = State().UnicodeSkip;
    }

    void Character(unsigned char c)
    {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        const Dest d = State().Destination;
        if (d == Dest::FontTable) {
            if (!fontOpen_) return;
            if (c == ';') {
                fontOpen_ = false;
                return;
            }
            std::string& name = doc_.Fonts.back().Name;
            // Checked before appending, so a multi-byte character can take the name slightly past
            // 64 bytes but is not cut.
            if (name.size() < 64) AppendCodePageByte(name, c, codePage_);
            return;
        }
        if (d == Dest::ColourTable) {
            // Each semicolon ends an entry. A table starting with a bare one gets an Auto entry at
            // index 0, so the first colour spelled out is number 1.
            if (c == ';') {
                doc_.Colours.push_back(colourOpen_);
                colourOpen_ = RtfColour();
            }
            return;
        }
        std::string s;
        AppendCodePageByte(s, c, codePage_);
        Text(s);
    }

    void CodePageByte(unsigned char b)
    {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        if (State().Destination == Dest::FontTable) {
            if (fontOpen_ && doc_.Fonts.back().Name.size() < 64)
                AppendCodePageByte(doc_.Fonts.back().Name, b, codePage_);
            return;
        }
        std::string s;
        AppendCodePageByte(s, b, codePage_);
        Text(s);
    }

    void Text(const std::string& s)
    {
        // Emitted text ends any pending skip, so a word such as \tab among the fallback characters
        // keeps what follows it.
        pendingSkip_ = 0;
        if (State().Destination != Dest::Text) return;
        std::vector<RtfRun>& runs = paragraph_.Runs;
        // A run copies the current format and grows until text in a different format arrives, so
        // toggling bold on and off without text between makes no run.
        if (runs.empty() || !runs.back().SameFormat(State().Format)) {
            runs.push_back(State().Format);
            runs.back().Text.clear();
        }
        runs.back().Text += s;
    }

    void EndParagraph(bool explicitEnd)
    {
        if (!explicitEnd && paragraph_.Runs.empty()) return;
        // Copied rather than moved from paragraph_, whose alignment and indents serve the next
        // paragraph too; only the runs are cleared.
        RtfParagraph done = paragraph_;
        done.Bullet = bullet_;
        done.Mark = State().Format;
        done.Mark.Text.clear();
        doc_.Paragraphs.push_back(std::move(done));
        paragraph_.Runs.clear();
    }

    const char* p_;
    const char* end_;
    RtfDocument& doc_;
    std::vector<GroupState> stack_{GroupState()};
    int skippedDepth_ = 0;
    int codePage_ = 1250;
    int defaultFont_ = 0;
    std::map<int, int> fontNumbers_;
    bool fontOpen_ = false;
    RtfColour colourOpen_;
    RtfParagraph paragraph_;
    bool bullet_ = false;
    int pendingSkip_ = 0;
    std::uint32_t highSurrogate_ = 0;
};

}  // namespace

std::string RtfParagraph::Text() const
{
    std::string text;
    for (const RtfRun& run : Runs) text += run.Text;
    return text;
}

// The document is emptied before the signature test, and the reader then fills it in place. Null
// data or fewer than five bytes fail before memcmp reads anything.
bool ReadRtf(const char* data, std::size_t size, RtfDocument& document)
{
    document = RtfDocument();
    if (!data || size < 5 || std::memcmp(data, "{\\rtf", 5) != 0) return false;
    Reader reader(data, size, document);
    reader.Run();
    // Runs point at fonts by table index; \f before the table counts for none.
    for (RtfParagraph& p : document.Paragraphs)
        for (RtfRun& r : p.Runs) {
            if (r.Font >= int(document.Fonts.size())) r.Font = -1;
            // \cf numbers are stored as read, so they are checked once the table is complete: with
            // three entries \cf7 becomes 0, the automatic colour.
            if (r.Colour >= int(document.Colours.size())) r.Colour = 0;
        }
    return true;
}
