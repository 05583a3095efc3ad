/*
 * Keeps areas in a fixed array with one selected index and converts the list to and from a tagged
 * element. ReadTag empties the list and passes the areas it could read through Add, so the
 * capacity and duplicate checks hold for loaded lists too. Lookups go by InUse rather than Count,
 * because the fields are public and Count may be out of range.
 */
#include "core/records/AreasList.h"

#include "core/tags/LoadReport.h"
#include "core/tags/TagWriter.h"
#include "core/tags/Tags.h"

VAreasList::VAreasList() { Clear(); }

void VAreasList::Clear()
{
    Selected = 0;
    Count = 0;
}

bool VAreasList::ReadTag(const byte* element)
{
    Clear();
    if (!element || TagGetId(element) != Tag::AREASLIST) return false;
    VArea area;
    for (const byte* child = NextListedPart(element, nullptr, Tag::AREA); child;
         child = NextListedPart(element, child, Tag::AREA)) {
        // Selected stays 0 from Clear because nothing is added with select, so the first area kept
        // becomes the selected one.
        if (area.ReadTag(child))
            Add(area, false);
        else
            ReportDamagedPart(Tag::AREA);
    }
    AccountForChildren(element);
    return true;
}

int VAreasList::GetSize() const { return int(sizeof(*this)); }

int VAreasList::GetTagSize() const
{
    if (InUse() == 0) return 0;
    int size = TagHeaderSize;
    for (int i = 0; i < InUse(); ++i) size += Areas[i].GetTagSize();
    return size;
}

int VAreasList::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    TagWriter w(dest, room);
    w.Header(Tag::AREASLIST, std::uint32_t(size));
    for (int i = 0; i < InUse(); ++i) w.Object(Areas[i]);
    return w.Finish(size, "ERROR: VAreasList::MakeTag()");
}

bool VAreasList::Add(VArea& area, bool select)
{
    // A negative Count is refused as well, since it would index before the array.
    if (Count >= MaxAreas || Count < 0) return false;
    if (Find(area)) return false;
    if (select) {
        Selected = Count;
        area.Visible = true;
    }
    Areas[Count] = area;
    ++Count;
    return true;
}

bool VAreasList::Delete(int index)
{
    if (index < 0 || index >= InUse()) return false;
    // Bringing Count into range first keeps the shift below inside Areas.
    Count = InUse();
    for (int i = index; i + 1 < Count; ++i) Areas[i] = Areas[i + 1];
    --Count;
    // With areas 0 to 4 and Selected 3, deleting 1 gives 2, still the same area.
    if (Selected >= index) --Selected;
    // Deleting a selected area 0 of three gives -1, then 1, the new last one. Emptying the list
    // leaves -1, for which GetSelected returns null.
    if (Selected < 0) Selected = Count - 1;
    return true;
}

bool VAreasList::DeleteSelected() { return Delete(Selected); }

bool VAreasList::Find(const VArea& area, int* index) const
{
    for (int i = 0; i < InUse(); ++i) {
        if (Areas[i] == area) {
            if (index) *index = i;
            return true;
        }
    }
    return false;
}

VArea* VAreasList::GetArea(int index) { return index >= 0 && index < InUse() ? &Areas[index] : nullptr; }

const VArea* VAreasList::GetArea(int index) const { return index >= 0 && index < InUse() ? &Areas[index] : nullptr; }

VArea* VAreasList::GetSelected() { return GetArea(Selected); }

const VArea* VAreasList::GetSelected() const { return GetArea(Selected); }
