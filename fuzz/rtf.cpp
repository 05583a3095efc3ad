// Rich-text documents from anywhere: reading must stay inside the bytes and
// end, and what the writer makes of the result must read back to the same
// paragraphs and text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "view/Rtf.h"

namespace {

// The writer leaves out control characters other than tab and line break.
std::string Visible(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RtfDocument doc;
    if (!ReadRtf(reinterpret_cast<const char*>(data), size, doc)) return 0;
    RtfDocument back;
    if (!ReadRtf(WriteRtf(doc), back)) std::abort();
    if (back.Paragraphs.size() != doc.Paragraphs.size()) std::abort();
    for (std::size_t i = 0; i < doc.Paragraphs.size(); ++i)
        if (Visible(back.Paragraphs[i].Text()) != Visible(doc.Paragraphs[i].Text())) std::abort();
    return 0;
}
