#pragma once
// A small RTF codec for the rich-text items: the part of RTF that the
// Windows rich-text editor writes for plain formatted prose (fonts, colours,
// bold, italic, underline, sizes, alignment, indents, tabs, bullets) read
// into a plain model and written back so that editor reads it. Everything
// else (pictures, objects, tables' structure, style sheets) is skipped on
// reading; the record keeps such a document's own bytes until it is edited.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Types.h"

struct RtfFont {
    std::string Name;
    int Charset = 0;  // the font table's \fcharset
};

// A colour table entry; Auto is the editor's default text colour.
struct RtfColour {
    bool Auto = true;
    TColor Value = 0;  // 0x00BBGGRR
};

struct RtfRun {
    std::string Text;  // UTF-8; '\t' for a tab
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int Font = -1;        // index into Fonts, -1 for the default
    int HalfPoints = 24;  // \fs
    int Colour = 0;       // index into Colours; 0 (or none) is automatic

    bool SameFormat(const RtfRun& other) const
    {
        return Bold == other.Bold && Italic == other.Italic && Underline == other.Underline && Font == other.Font &&
               HalfPoints == other.HalfPoints && Colour == other.Colour;
    }
};

enum class RtfAlign : std::uint8_t {
    Left,
    Right,
    Center
};

struct RtfParagraph {
    RtfAlign Align = RtfAlign::Left;
    // Twips: the first line's indent against the left one, the left and the right.
    int FirstIndent = 0;
    int LeftIndent = 0;
    int RightIndent = 0;
    bool Bullet = false;
    std::vector<RtfRun> Runs;
    // The format of the paragraph's mark (its Text unused): what an empty
    // paragraph shows in, so a blank line is as tall as the text around it.
    RtfRun Mark;

    std::string Text() const;
};

struct RtfDocument {
    std::vector<RtfFont> Fonts;
    std::vector<RtfColour> Colours;
    std::vector<RtfParagraph> Paragraphs;
};

// Reads any bytes: unknown words and destinations are skipped, groups
// nested deeper than a fixed limit are skipped whole, lengths (\bin) are
// checked against what is left. False when the bytes do not start as RTF
// ("{\rtf"); the document then holds nothing.
bool ReadRtf(const char* data, std::size_t size, RtfDocument& document);
inline bool ReadRtf(const std::string& data, RtfDocument& document)
{
    return ReadRtf(data.data(), data.size(), document);
}

// RTF for code page 1250: characters beyond ASCII as \uN followed by their
// Windows-1250 byte, or "?" where that code page has none.
std::string WriteRtf(const RtfDocument& document);
