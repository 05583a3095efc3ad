/*
 * Loads a file of texts in several languages into one buffer, indexes it by text id and hands out
 * pointers straight into that buffer. LoadFromFile reads, checks and converts the bytes;
 * ReloadList then has PrepareBuffer cut them into zero-terminated lines and records an id and an
 * offset for each entry. A look-up finds the record by id and steps one line further per language.
 * SaveToFile turns the same buffer back into file form under a new checksum.
 */
#include "core/text/LanguageList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/text/Log.h"
#include "core/text/NumericHelpers.h"
#include "platform/base/Clock.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/base/Folders.h"
#include "platform/base/Stream.h"
#include "platform/base/TextCodec.h"

VLanguageList LanguageList;

namespace {

// A language file is a few megabytes at most; this bounds the buffer (and its
// Windows-1250 to UTF-8 growth) well inside the 32-bit offsets.
constexpr std::int64_t kMaxFileSize = std::int64_t(256) << 20;

const char kEmptyText[] = "";

int (*g_languageIndexSource)() = nullptr;

AnsiString Hex2(int v)
{
    char s[8];
    std::snprintf(s, sizeof s, "%02X", unsigned(v) & 0xFFu);
    return s;
}

// s2 adds up the running values of s1, so the order of the bytes counts: 1, 2 gives s1 = 3 and s2
// = 4, while 2, 1 gives 3 and 5.
void Checksum(const char* bytes, std::size_t count, int& s1, int& s2)
{
    s1 = 0;
    s2 = 0;
    for (std::size_t i = 0; i < count; ++i) {
        s1 = (s1 + static_cast<unsigned char>(bytes[i])) & 0xFF;
        s2 = (s2 + s1) & 0xFF;
    }
}

// A text line as stored in the file: the " CR" of a line break becomes "\r".
void AppendEscaped(std::string& out, const char* text)
{
    for (const char* p = text; *p; ++p) {
        // Both characters are consumed, so the space PrepareBuffer put before the CR does not come
        // back as an extra one in the file.
        if (*p == ' ' && p[1] == '\r') {
            out += "\\r";
            ++p;
        } else if (*p == '\r') {
            out += "\\r";
        } else {
            out += *p;
        }
    }
}

}  // namespace

AnsiString LanguageChecksum(const char* bytes, std::size_t count)
{
    int s1, s2;
    Checksum(bytes, count, s1, s2);
    return Hex2(s1) + Hex2(s2);
}

VLanguageList::VLanguageList() = default;

VLanguageList::~VLanguageList() { Clear(); }

void VLanguageList::Clear() { records_.clear(); }

bool VLanguageList::LoadFromFile(const AnsiString& fileName, bool verifyChecksum)
{
    WriteLanguageLog("LoadFromFile(): Start loading");
    Clear();
    buffer_.clear();
    lineStarts_.clear();
    prepared_ = false;
    size_ = 0;
    langCount_ = 0;
    nameOffsets_.clear();
    damaged_ = false;
    unread_ = false;

    std::string data;
    if (!ReadFileToString(fileName, data, kMaxFileSize)) {
        WriteLanguageLog("LoadFromFile(): File reading error");
        unread_ = true;
        return false;
    }

    // The sums cover the bytes as they lie in the file, so they must be taken before the
    // conversion to UTF-8 below, which can change both bytes and length.
    if (verifyChecksum) {
        int s1 = 0, s2 = 0;
        int stored1 = 0, stored2 = 0;
        bool parsed = data.size() >= 4;
        if (parsed) {
            Checksum(data.data(), data.size() - 4, s1, s2);
            if (!TryHexTextToInt(data.substr(data.size() - 4, 2), stored1)) parsed = false;
            if (!TryHexTextToInt(data.substr(data.size() - 2, 2), stored2)) parsed = false;
        }
        if (!parsed) WriteLanguageLog("LoadFromFile(): Error loading checksum");
        // A file too short to hold a checksum has none that could match.
        if (data.size() < 4 || stored1 != s1 || stored2 != s2) {
            WriteLanguageLog("LoadFromFile(): Bad checksum. Read: " + Hex2(stored1) + " " + Hex2(stored2) +
                             "  Calculated: " + Hex2(s1) + " " + Hex2(s2));
            damaged_ = true;
        }
    }

    // Files of the Windows program are Windows-1250; texts are handed out as UTF-8.
    if (!IsValidUtf8(data.data(), data.size())) data = Cp1250ToUtf8(data.data(), data.size());
    size_ = int(data.size());
    buffer_.assign(data.begin(), data.end());
    // Ends a last line that has no line end, and gives NextLine's end result, size_, an empty
    // string to point at.
    buffer_.push_back('\0');

    // The checksum digits are still in the buffer as its last line; having no colon, they are
    // passed over as neither names nor an id.
    bool ok = ReloadList();
    if (records_.empty()) {
        WriteLanguageLog("LoadFromFile(): No texts found");
        return false;
    }
    return ok;
}

// Finds the first line start beyond offset, so any position inside a line will do: with starts 0,
// 5 and 9, offset 6 gives 9 and offset 9 gives size_.
int VLanguageList::NextLine(int offset) const
{
    auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    return next == lineStarts_.end() ? size_ : *next;
}

void VLanguageList::PrepareBuffer()
{
    // Each text ends with a zero in place of its CR (or of a bare LF); an
    // escaped line break "\r" becomes a space and a CR inside the text.
    // Lines are found by their LFs, so a stray zero byte or CR only ends the
    // text early and never shifts the lines that follow.
    char* b = buffer_.data();
    const int n = size_;
    lineStarts_.assign(1, 0);
    for (int i = 0; i < n; ++i) {
        if (b[i] == '\\' && i + 1 < n && b[i + 1] == 'r') {
            b[i] = ' ';
            // Two characters replace two, so no offset moves; ++i steps past the new CR, which the
            // next branch would otherwise turn into a text end.
            b[++i] = '\r';
        } else if (b[i] == '\r') {
            b[i] = '\0';
        } else if (b[i] == '\n') {
            b[i] = '\0';
            if (i + 1 < n) lineStarts_.push_back(i + 1);
        }
    }
    prepared_ = true;
}

bool VLanguageList::ReloadList()
{
    Clear();
    langCount_ = 0;
    nameOffsets_.clear();
    if (buffer_.empty()) return true;
    // A second pass would take the CRs of line breaks for text ends and, with the LFs gone, find
    // only one line.
    if (!prepared_) PrepareBuffer();
    char* b = buffer_.data();
    const int n = size_;

    int previousId = -1;
    int p = 0;
    while (p < n) {
        const int lineEnd = p + int(std::strlen(b + p));
        bool blank = true;
        for (int q = p; q < lineEnd; ++q) {
            auto c = static_cast<unsigned char>(b[q]);
            if (c >= 33 && c <= 127) {
                blank = false;
                break;
            }
        }
        if (blank) {
            p = NextLine(p);
            continue;
        }
        if (b[p] == '#') {
            // lineEnd was measured before the commas become zeros, so the scan reaches every name:
            // "#A,B" at offset 0 gives name offsets 1 and 3.
            nameOffsets_.assign(1, p + 1);
            for (int q = p + 1; q < lineEnd; ++q) {
                if (b[q] == ',') {
                    b[q] = '\0';
                    nameOffsets_.push_back(q + 1);
                }
            }
            langCount_ = int(nameOffsets_.size());
            p = NextLine(p);
            continue;
        }

        long long id = 0;
        bool digits = false, isId = false;
        for (int q = p; q < lineEnd; ++q) {
            char c = b[q];
            if (c >= '0' && c <= '9') {
                id = id * 10 + (c - '0');
                digits = true;
                // Leaves isId false, so a line whose id does not fit an int is skipped; stopping
                // here also keeps a long run of digits from overflowing id.
                if (id > 0x7FFFFFFF) break;
            } else if (c == ':') {
                isId = digits;
                break;
            } else if (c != ' ') {
                break;
            }
        }
        if (!isId) {
            p = NextLine(p);
            continue;
        }
        if (id <= previousId)
            WriteLanguageLog("ReloadList(): Invalid index: " + std::to_string(id) +
                             " after index: " + std::to_string(previousId));
        previousId = int(id);
        int text = NextLine(p);
        records_.push_back({int(id), text});
        // The lines after an id are taken by count, not by content, so an empty text or one that
        // looks like an id line stays a text. The count comes from the names line, which therefore
        // has to stand before the entries. Without names one line is taken.
        for (int k = 1; k < langCount_; ++k) text = NextLine(text);
        p = NextLine(text);
    }
    // The look-up halves the range by id: one id out of place would hide
    // the texts around it.
    std::stable_sort(records_.begin(), records_.end(),
                     [](const VLanguageRecord& a, const VLanguageRecord& b) { return a.Id < b.Id; });
    return true;
}

const char* VLanguageList::GetEntryText(int index, int language) const
{
    if (language < 0 || language >= langCount_) language = 0;
    int offset = records_.at(size_t(index)).Offset;
    for (int k = 0; k < language; ++k) offset = NextLine(offset);
    return buffer_.data() + offset;
}

// Each pass compares both ends and the middle, then halves the range. For id 30 in 10, 20, 30, 40
// the first pass compares 10, 40 and 20 and moves low to 20; the second finds 30 in the middle.
const char* VLanguageList::GetText(int id, int language)
{
    if (records_.empty()) return nullptr;
    int low = 0, high = int(records_.size()) - 1;
    int found = -1;
    for (;;) {
        int middle = (low + high) / 2;
        if (records_[size_t(low)].Id == id)
            found = low;
        else if (records_[size_t(high)].Id == id)
            found = high;
        else if (records_[size_t(middle)].Id == id)
            found = middle;
        if (found >= 0) break;
        if (records_[size_t(middle)].Id < id)
            low = middle;
        else
            high = middle;
        // One end is the middle just compared and the other was compared as an end, so with
        // nothing left between them the id is absent.
        if (!(low + 1 < high)) {
            WriteLanguageLog("GetText(): Index not found: " + std::to_string(id));
            return kEmptyText;
        }
    }
    if (language < 0 || language >= langCount_) language = 0;
    int offset = records_[size_t(found)].Offset;
    for (int k = 0; k < language; ++k) offset = NextLine(offset);
    return buffer_.data() + offset;
}

const char* VLanguageList::GetLangName(int index)
{
    if (index < 0 || index >= langCount_) {
        WriteLanguageLog("GetLangName(): Language index not found: " + std::to_string(index));
        return nullptr;
    }
    return buffer_.data() + nameOffsets_[size_t(index)];
}

bool VLanguageList::SaveToFile(const AnsiString& fileName)
{
    WriteLanguageLog("SaveToFile(): Start writing");
    std::string out = "#";
    for (int i = 0; i < langCount_; ++i) {
        if (i) out += ',';
        AppendEscaped(out, GetLangName(i));
    }
    out += "\r\n";
    // An entry read without a names line still has one text. The bare "#" written for such a list
    // reads back as one empty name.
    const int texts = std::max(langCount_, 1);
    for (const VLanguageRecord& r : records_) {
        out += std::to_string(r.Id);
        out += ":\r\n";
        int offset = r.Offset;
        for (int k = 0; k < texts; ++k) {
            AppendEscaped(out, buffer_.data() + offset);
            out += "\r\n";
            offset = NextLine(offset);
        }
    }
    // Must come last and without a line end: LoadFromFile takes the final four bytes as the
    // checksum of everything before them.
    out += LanguageChecksum(out.data(), out.size());
    if (!WriteFileReplacing(fileName, out)) {
        WriteLanguageLog("SaveToFile(): File writing error");
        return false;
    }
    WriteLanguageLog("SaveToFile(): File saved");
    return true;
}

void VLanguageList::WriteLanguageLog(const AnsiString& text)
{
    try {
        // The stream stays open for later lines. If creating it throws, log_ stays null and the
        // next call tries again.
        if (!log_) log_ = std::make_unique<TFileStream>(UserDirectory() + "QUIRN.lang.log", fmCreate);
        std::string line = FormatLogLine(Now(), text.c_str());
        log_->Write(line.data(), int(line.size()));
    } catch (...) {
    }
}

void SetLanguageIndexSource(int (*getter)()) { g_languageIndexSource = getter; }

int CurrentLanguageIndex() { return g_languageIndexSource ? g_languageIndexSource() : 0; }

AnsiString LanguageText(int id)
{
    const char* text = LanguageList.GetText(id, CurrentLanguageIndex());
    return text ? text : "";
}
