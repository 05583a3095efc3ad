#pragma once
// How readers of stored elements tell the one who loads a file what damage
// they met: parts they left out, and parts they put back where they belong
// with nothing lost. A load opens a TLoadReport on its thread; every reader
// below it reports what it could not keep or had to mend, and the load asks
// at the end, so the readers' own signatures stay as they are. Without an
// open report the calls do nothing.
#include <cstdint>
#include <string>
#include <vector>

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

    struct Counts {
        // Damaged parts left out, the lost frames among them.
        int Dropped = 0;
        int FramesLost = 0;
        // Damage read around with nothing lost (a damaged length mended),
        // the frames and items put back among them.
        int Mended = 0;
        int FramesPutBack = 0;
        int ItemsPutBack = 0;
        // Items that damage left inside another item's element, lost with
        // it, among the dropped parts.
        int ItemsLost = 0;
    };

    // A damaged part told by name: its tag (the part the reader wanted,
    // or the element whose children were damaged), the text id of what the
    // user sees for want of it (0 for nothing to add), whether it was made
    // good with nothing lost, and the item it belongs to, which the load
    // that reads the items fills in.
    struct DamagedPart {
        std::uint32_t Tag = 0;
        int Effect = 0;
        bool Mended = false;
        std::string Item;
    };

    // What was counted since the report was opened.
    int Dropped() const { return counts_.Dropped; }
    int Mended() const { return counts_.Mended; }
    const Counts& Tally() const { return counts_; }
    std::vector<DamagedPart>& Parts() { return parts_; }
    const std::vector<DamagedPart>& Parts() const { return parts_; }
    // Drops what was counted so far, for a reader that tries a way of
    // reading and, when it fails, reads the same bytes again another way.
    void Forget()
    {
        counts_ = {};
        parts_.clear();
    }

private:
    friend struct LoadReportAccess;
    TLoadReport* outer_;
    Scope scope_;
    Counts counts_;
    std::vector<DamagedPart> parts_;
};

// What the innermost open report held at a point of a read, so that what a
// reader told after it can be taken back: a part its reader refuses as a
// whole is told once, as that part, not also by the damage inside it.
struct TLoadReportMark {
    TLoadReport::Counts counts;
    std::size_t parts = 0;
};
TLoadReportMark MarkLoadReport();
void ForgetSince(const TLoadReportMark& mark);
// Whether the innermost open report counted a part left out or mended
// since the mark.
bool ToldSince(const TLoadReportMark& mark);
// Whether a report is open on this thread.
bool LoadReportOpen();

// Counts in the innermost open report: one damaged part left out; frames
// left out; one damaged length mended without loss; frames that damage had
// put outside their list and that went back into it; items that another
// element's damaged length had swallowed and that were read as items.
void ReportDroppedPart();
void ReportLostFrames(int count);
void ReportMendedPart();
void ReportFramesPutBack(int count);
void ReportItemsPutBack(int count);
// Items lost inside another item's element: counted as dropped parts and
// as items lost.
void ReportLostItems(int count);

// The part of the message a damaged tag is told under: values the user
// sees one by one (an item's name, date, level; a frame's date; a
// thermogram's emissivity, temperatures, humidity, distance) by their own
// tag, the rest by the container of their family (a calibration value
// under CALIB, a frame's readings under FRAMEINFO, an area under
// AREASLIST). Two tags of one group are one line of the message and one
// damaged part.
std::uint32_t DamagedPartGroup(std::uint32_t tag);

// Counts one damaged part left out, as ReportDroppedPart, and names it:
// the tag of the part, and the text id of what the user sees for want of
// it, or 0. A part of a group the innermost open report told already is
// not counted again; an effect given replaces the one told.
void ReportDamagedPart(std::uint32_t part, int effect = 0);
// Names a part whose damage was counted already (by the searches inside
// it), with what the user sees for want of it.
void NameDamagedPart(std::uint32_t part, int effect = 0);
// A part told as left out was made good from the rest of its element
// (a size taken from the data it measures): counted as mended instead,
// with what the user sees; counted as mended and named when it was not
// told.
void MendDamagedPart(std::uint32_t part, int effect = 0);
// Whether the innermost open report told a part of the tag's group in the
// item being read.
bool DamagedPartNamed(std::uint32_t part);
// The damaged parts left out so far in the innermost open report (0
// without one): a reader compares it around a part's read to learn
// whether the part met damage.
int DroppedSoFar();

// The first child of element with the tag, found past damaged children
// (TagNextChildSalvaging); damage on the way is reported as a dropped part,
// once for the element: every such search from its first child meets the
// same damaged child, however many parts a reader looks for; so is damage
// after the part it finds (TagChildrenAreWhole). Such damage is named by
// the damaged child's tag where it can be read, else by element's. The
// child found is taken into the model: AccountForChildren tells the
// children of element that no search took. A part simply missing is no
// damage: files of older versions lack optional parts.
// told, when given, is set when the part is missing because its own
// length was damaged (told as left out, named by its tag).
const byte* FindSalvagedPart(const byte* element, std::uint32_t tag, bool* told = nullptr);
// The tables of children the searches on this thread have built and the
// walks over children by their own lengths they have taken: an element read
// in the order it was written needs neither, whatever optional parts it
// lacks.
std::uint64_t ChildWalks();
// A child of element that a reader took without searching for it (a
// frame found by what it is).
void TakeChild(const byte* element, const byte* child);
// A child of element that its reader refused or found damaged: of two
// children of one tag, the one that stood for another part.
void MarkDamagedChild(const byte* element, const byte* child);
// A reader done with the children of a container says so: every child it
// did not take is told, by what it stood for. A child of an unknown tag, of
// a tag the reader never asked for, or a second one of a tag it took
// stands for the parts the reader asked for and missed between the parts
// taken around it (a tag flipped into another: the two values both);
// where it stands for none it is told by its own tag, or its container's.
// A FRAME among them is a frame lost, and so is each FRAME inside one. A
// part asked for and missed that the length of a leaf before it swallowed
// is told too, and so is damage that no search met (bytes after the last
// child, children in a container of 16 bytes or less). Nothing for an
// element whose searches the open report did not see (none is open).
// In an item's element, a child that is an item whose own header was
// damaged (its info follows its header) or an item of its own is an item
// lost, not a part of the item.
void AccountForChildren(const byte* element);
// A reader goes on in a copy of `length` bytes from `from` at `to`:
// damage counted in an element there counts as counted in its copy.
void ReadingCopy(const byte* from, const byte* to, std::size_t length);
// The elements read from here on lie in a buffer of their own, which may
// sit where one read before lay: FindSalvagedPart counts their damage anew.
// Called where the reading of a record or a frame starts.
void StartElementRead();
// The next child with the tag after child, the same way, for lists whose
// children all carry the tag: a child of another tag that is passed is
// reported as dropped too, since the list will not write it back, and so,
// at the end of a list that a search found, is each child with the tag
// that follows the list in that search's element (the list's length was
// damaged short before them). The child found is taken.
const byte* NextListedPart(const byte* element, const byte* child, std::uint32_t tag);
