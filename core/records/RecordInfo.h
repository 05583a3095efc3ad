#pragma once
// The common part of every project item: type, tree level, name, date and
// the user's name=value parameters. Stored as a RECORDINFO element. It has
// the members of a tagged object but no table pointer: it is always held by
// value (in each record, a project may hold a million), never through a base.
#include <cstdint>
#include <string>

#include "core/tags/TagElement.h"
#include "core/tags/TextField.h"
#include "platform/base/DateTime.h"

// Record type codes as stored in RI_TYPE.
enum RecordType : std::uint16_t {
    rtProject = 0,
    rtQuirnOld = 1,  // a stored thermogram of the first file version; read as rtQuirn
    rtQuirn = 2,
    rtPlainText = 32,
    rtRichText = 33,
    rtHistogram = 49,
    rtLineGraph = 50,
    rtFileLink = 64,
    rtFolder = 128,
    rtNone = 0xFFFF,
};

constexpr int RecordNameSize = 256;
constexpr int RecordParamsSize = 10240;

class VRecordInfo {
public:
    VRecordInfo();

    // As VTagObject's.
    void Clear();
    bool ReadTag(const byte* element);
    int GetSize() const;
    int GetTagSize() const;
    int MakeTag(byte* dest, int room) const;

    // The project tree's image: 0 project, 1 thermogram (10 when marked for
    // the report), 3 rich text, 4 plain text, 8 file link, 9 folder, -1 none.
    int GetIconIndex() const;
    // "name [date and time]" for the project tree and captions.
    std::string GetTitle() const;

    // The parameters are lines of name=value, each ended by CR LF; names
    // compare without regard to case. None of these throws. A change whose
    // text would no longer fit the field changes nothing and reports failure.
    void ClearParams();
    int GetParamCount() const;
    // The part before the first "=" ("" for a line without one or an index
    // out of range).
    std::string GetParamName(int index) const;
    // The first line with that name, or -1.
    int IndexOfParam(const std::string& name) const;
    // Appends name=value; the new line's index, or -1.
    int AddParam(const std::string& name, const std::string& value);
    // The value of the first line with the same name as line index.
    std::string GetParamValue(int index) const;
    bool SetParamValue(int index, const std::string& value);
    bool DeleteParam(int index);

    // Largest first, so that the small ones share one word: every item
    // holds this. The parameters are kept behind the name, in its word.
    TextStore<RecordNameSize, RecordParamsSize> Name;
    TextTail<decltype(Name)> Params() { return TextTail<decltype(Name)>(Name); }
    TextTail<const decltype(Name)> Params() const { return TextTail<const decltype(Name)>(Name); }
    TDateTime DateTime = 0;
    std::uint32_t Level = 0;
    std::uint16_t Type = rtNone;
    // Marked for the report by the project window; not stored.
    bool InReport = false;

private:
    void ClearAllButDate();
    // Bytes of Params written to RI_PARAMS: the text and at least one zero,
    // rounded up to whole words.
    int ParamsStoredSize() const;
};
