#pragma once
// How readers of stored elements tell the one who loads a file that they
// left damaged parts out. A load opens a TLoadReport on its thread; every
// reader below it calls ReportDroppedPart for what it could not keep, and
// the load asks Dropped() at the end, so the readers' own signatures stay
// as they are. Without an open report the calls do nothing.
#include <cstdint>

#include "core/tags/TagElement.h"

class TLoadReport {
public:
    // Part: a step of the load it is opened inside, which learns at the end
    // of the damage the step met. File: the load of a file of its own, which
    // may start while another waits for events (a second file opened then);
    // the two know nothing of each other's damage.
    enum Scope {
        Part,
        File
    };
    explicit TLoadReport(Scope scope = Part);
    // A part's report hands what it counted on to the report it was opened
    // inside.
    ~TLoadReport();
    TLoadReport(const TLoadReport&) = delete;
    TLoadReport& operator=(const TLoadReport&) = delete;

    // The damaged parts left out since the report was opened.
    int Dropped() const { return dropped_; }
    // Drops what was counted so far, for a reader that tries a way of
    // reading and, when it fails, reads the same bytes again another way.
    void Forget() { dropped_ = 0; }

private:
    friend void ReportDroppedPart();
    TLoadReport* outer_;
    Scope scope_;
    int dropped_ = 0;
};

// Counts one damaged part left out in the innermost open report.
void ReportDroppedPart();

// The first child of element with the tag, found past damaged children
// (TagNextChildSalvaging); damage on the way is reported as a dropped part.
const byte* FindSalvagedPart(const byte* element, std::uint32_t tag);
// The next child with the tag after child, the same way, for lists whose
// children all carry the tag: a child of another tag that is passed is
// reported as dropped too, since the list will not write it back.
const byte* NextListedPart(const byte* element, const byte* child, std::uint32_t tag);
