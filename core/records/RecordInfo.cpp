#include "core/records/RecordInfo.h"

#include <algorithm>

#include "core/tags/LoadReport.h"
#include "core/tags/TagDateTime.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"
#include "platform/base/StringList.h"

namespace {

TStringList LinesOf(const VRecordInfo& info)
{
    TStringList list;
    list.SetText(info.Params().Text());
    return list;
}

// Stores the list unless its text would be cut, which would lose lines.
bool Store(VRecordInfo& info, const TStringList& list)
{
    const std::string text = list.Text();
    if (text.size() > std::size_t(RecordParamsSize - 1)) return false;
    info.Params().Set(text);
    return true;
}

}  // namespace

VRecordInfo::VRecordInfo() { Clear(); }

void VRecordInfo::Clear()
{
    ClearAllButDate();
    DateTime = Now();
}

void VRecordInfo::ClearAllButDate()
{
    Type = rtNone;
    Level = 0;
    Name = {};
    InReport = false;
}

bool VRecordInfo::ReadTag(const byte* element)
{
    // Cleared as Clear does; the clock is asked only for a missing date, as
    // a load of many items would otherwise ask it for every one.
    ClearAllButDate();
    if (!element || TagGetId(element) != Tag::RECORDINFO) {
        DateTime = Now();
        return false;
    }
    // Asked for in the order they are written, which the account of the
    // children follows.
    if (const byte* e = FindSalvagedPart(element, Tag::RI_TYPE)) Type = std::uint16_t(TagGetU32(e));
    if (const byte* e = FindSalvagedPart(element, Tag::RI_LEVEL)) Level = TagGetU32(e);
    if (const byte* e = FindSalvagedPart(element, Tag::RI_NAME)) Name.SetFromPayload(e);
    // A damaged date is told, and the item has none rather than the
    // moment of reading; so has one whose date is missing (gone with
    // damaged bytes, or never written): no date is made up.
    const byte* date = FindSalvagedPart(element, Tag::RI_DATETIME);
    if (!date) {
        DateTime = 0;
    } else if (!TagGetDateTime(date, DateTime)) {
        DateTime = 0;
        ReportDamagedPart(Tag::RI_DATETIME, 9924419);
    }
    if (const byte* e = FindSalvagedPart(element, Tag::RI_PARAMS)) Params().SetFromPayload(e);
    AccountForChildren(element);
    // A damaged name that still gave text is shown as far as it was read.
    if (!Name.Empty() && DamagedPartNamed(Tag::RI_NAME)) NameDamagedPart(Tag::RI_NAME, 9924399);
    return true;
}

int VRecordInfo::GetSize() const { return int(sizeof(*this) + Name.HeapSize()); }

int VRecordInfo::ParamsStoredSize() const
{
    // A field filled to the last byte still stores only capacity - 1 bytes
    // of text, so the stored run never reaches past the field.
    const std::size_t length = std::min(Params().Length(), std::size_t(RecordParamsSize - 1));
    return int(length / 4 + 1) * 4;
}

int VRecordInfo::GetTagSize() const
{
    // Header, RI_TYPE, RI_LEVEL, RI_NAME with the whole field, RI_DATETIME,
    // RI_PARAMS header.
    return 8 + 12 + 12 + (8 + RecordNameSize) + 16 + 8 + ParamsStoredSize();
}

int VRecordInfo::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    TagWriter w(dest, room);
    w.Header(Tag::RECORDINFO, std::uint32_t(size))
        .U32(Tag::RI_TYPE, Type)
        .U32(Tag::RI_LEVEL, Level)
        .Padded(Tag::RI_NAME, Name.Data(), int(Name.Length()), RecordNameSize)
        .DateTime(Tag::RI_DATETIME, DateTime)
        .Padded(Tag::RI_PARAMS, Params().Data(), int(Params().Length()), ParamsStoredSize());
    return w.Finish(size, "ERROR: VRecordInfo::MakeTag()");
}

int VRecordInfo::GetIconIndex() const
{
    switch (Type) {
    case rtProject: return 0;
    case rtQuirn: return InReport ? 10 : 1;
    case rtRichText: return 3;
    case rtPlainText: return 4;
    case rtFileLink: return 8;
    case rtFolder: return 9;
    default: return -1;
    }
}

void VRecordInfo::ClearParams() { Params().Clear(); }

int VRecordInfo::GetParamCount() const
{
    try {
        return LinesOf(*this).Count();
    } catch (...) {
        return 0;
    }
}

std::string VRecordInfo::GetParamName(int index) const
{
    try {
        const TStringList list = LinesOf(*this);
        if (index < 0 || index >= list.Count()) return {};
        return list.Names(index);
    } catch (...) {
        return {};
    }
}

int VRecordInfo::IndexOfParam(const std::string& name) const
{
    try {
        return LinesOf(*this).IndexOfName(name);
    } catch (...) {
        return -1;
    }
}

int VRecordInfo::AddParam(const std::string& name, const std::string& value)
{
    try {
        TStringList list = LinesOf(*this);
        const int index = list.Add(name + "=" + value);
        return Store(*this, list) ? index : -1;
    } catch (...) {
        return -1;
    }
}

std::string VRecordInfo::GetParamValue(int index) const
{
    try {
        const TStringList list = LinesOf(*this);
        if (index < 0 || index >= list.Count()) return {};
        const std::string name = list.Names(index);
        return name.empty() ? std::string() : list.Values(name);
    } catch (...) {
        return {};
    }
}

bool VRecordInfo::SetParamValue(int index, const std::string& value)
{
    try {
        TStringList list = LinesOf(*this);
        if (index < 0 || index >= list.Count()) return false;
        list.SetString(index, list.Names(index) + "=" + value);
        return Store(*this, list);
    } catch (...) {
        return false;
    }
}

bool VRecordInfo::DeleteParam(int index)
{
    try {
        TStringList list = LinesOf(*this);
        if (index < 0 || index >= list.Count()) return false;
        list.Delete(index);
        return Store(*this, list);
    } catch (...) {
        return false;
    }
}
