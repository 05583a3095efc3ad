/*
 * Reads and writes the two kinds of record that hold nothing but their record info. Both work
 * alike: ReadTag resets the record and accepts only an info of its own type, and MakeTag checks
 * the room before it writes an element of exactly GetTagSize bytes.
 */
#include "core/records/ProjectRecord.h"

#include "core/records/RecordElement.h"

void VProjectRecord::Clear()
{
    Info.Clear();
    // Set after Info.Clear, so the reset cannot undo it.
    Info.Type = rtProject;
}

bool VProjectRecord::ReadTag(const byte* element)
{
    Clear();
    return ReadRecordInfoOf(element, Info, rtProject);
}

int VProjectRecord::GetTagSize() const { return 8 + Info.GetTagSize(); }

int VProjectRecord::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    TagWriter w(dest, room);
    BeginRecordElement(w, size, Info);
    return w.Finish(size, "ERROR: VProjectRecord::MakeTag()");
}

void VFolderRecord::Clear() { Info.Type = rtFolder; }

bool VFolderRecord::ReadTag(const byte* element)
{
    Clear();
    return ReadRecordInfoOf(element, Info, rtFolder);
}

int VFolderRecord::GetTagSize() const { return 8 + Info.GetTagSize(); }

int VFolderRecord::MakeTag(byte* dest, int room) const
{
    const int size = GetTagSize();
    if (!TagRoomFor(dest, room, size)) return 0;
    TagWriter w(dest, room);
    BeginRecordElement(w, size, Info);
    return w.Finish(size, "ERROR: VFolderRecord::MakeTag()");
}
