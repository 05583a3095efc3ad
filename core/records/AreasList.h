#pragma once
// The fixed-capacity list of measurement areas of a thermogram, of the
// camera's settings or of the camera window's cursors, with one selected
// area. A value: the areas are held inline and copied slot by slot.
#include "core/records/Area.h"
#include "core/tags/TagObject.h"

// The AREASLIST element holds one AREA element per area in list order; an
// empty list writes nothing.
class VAreasList : public VTagObject {
public:
    static constexpr int MaxAreas = 32;

    int Selected;  // valid only when 0 <= Selected < Count
    int Count;     // areas in use, 0..MaxAreas
    VArea Areas[MaxAreas];

    VAreasList();

    // Empties the list; the slots keep their contents out of use.
    void Clear() override;
    // Reads every AREA child that reads; others, duplicates and areas
    // beyond MaxAreas are dropped.
    bool ReadTag(const byte* element) override;
    int GetSize() const override;
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;

    // Appends a copy unless the list is full or holds an equal area. With
    // select the new area becomes the selected one and is made visible,
    // the caller's area included.
    bool Add(VArea& area, bool select);
    // Removes one area; the selection follows its area, moves to the area
    // before a removed selected one and otherwise to the last area.
    bool Delete(int index);
    bool DeleteSelected();
    // The first equal area; its index goes to index when that is not null.
    bool Find(const VArea& area, int* index = nullptr) const;

    VArea* GetArea(int index);
    const VArea* GetArea(int index) const;
    VArea* GetSelected();
    const VArea* GetSelected() const;

    // Count limited to 0..MaxAreas, so a bad count never indexes outside Areas.
    int InUse() const { return Count < 0 ? 0 : Count > MaxAreas ? MaxAreas : Count; }
};
