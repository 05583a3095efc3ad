#include "core/project/RecordLoader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/project/InfoLeaves.h"
#include "core/project/KeptLeaves.h"
#include "core/project/RecoveredThermogram.h"
#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "platform/base/PagedBuffer.h"

namespace {

// An item's header and its first child's tag.
constexpr int kItemProbe = TagHeaderSize + 4;
// An item's header, its info's header and the info's first two leaves, its
// kind and its level, as the writer begins every item.
constexpr int kItemHead = ItemHeadBytes;

// Reads a child header inside a parent with `left` bytes still unread, and
// checks it as the element walkers check a child: at least a header long
// and ending inside the parent.
bool ReadChildHeader(TStream* stream, std::int64_t left, byte* header)
{
    return ReadStreamExactly(stream, header, TagHeaderSize) && TagGetLength(header) >= std::uint32_t(TagHeaderSize) &&
           std::int64_t(TagGetLength(header)) <= left;
}

// The frames of a FRAMESLIST of `length` bytes whose header has been read,
// one FRAME at a time through a buffer that is reused. False, at the first
// child that is no sound frame, for the caller to fall back on the salvaging
// reader: a sound list gives exactly the frames that reader keeps.
class FrameStreamer {
public:
    FrameStreamer(TStream* stream, const std::function<void()>& progress) : stream_(stream), progress_(progress) {}

    bool Read(std::uint32_t length, std::vector<std::unique_ptr<VFrame>>& frames)
    {
        // The list's length is bounded by the file.
        const VPlaneAllocator planes = FramePlanes(length);
        std::int64_t at = TagHeaderSize;
        byte header[TagHeaderSize];
        while (at + TagHeaderSize <= length) {
            if (!ReadChildHeader(stream_, length - at, header) || TagGetId(header) != Tag::FRAME) return false;
            const std::uint32_t size = TagGetLength(header);
            // Bounded by the list, which is bounded by the file.
            if (buffer_.size() < size) buffer_.resize(size);
            std::copy(header, header + TagHeaderSize, buffer_.begin());
            if (!ReadStreamExactly(stream_, buffer_.data() + TagHeaderSize, size - TagHeaderSize)) return false;
            // A frame whose parts do not fill it is damage, which the whole
            // read salvages.
            if (!IsWholeFrame(buffer_.data(), buffer_.data() + size)) return false;
            auto frame = std::make_unique<VFrame>();
            if (!frame->ReadTag(buffer_.data(), planes)) return false;
            frames.push_back(std::move(frame));
            at += size;
            // After every frame: the callback decides by the time worked
            // whether to let events through.
            if (progress_) progress_();
        }
        // Fewer than 8 bytes at the end of a list are padding when they are
        // zeros; others are damage, which the whole read reports.
        byte padding[TagHeaderSize] = {};
        return ReadStreamExactly(stream_, padding, std::uint32_t(length - at)) &&
               std::all_of(padding, padding + (length - at), [](byte b) { return b == 0; });
    }

private:
    TStream* stream_;
    const std::function<void()>& progress_;
    std::vector<byte> buffer_;
};

// Whether the item may be a thermogram: its info, read as a sound item has
// it, names that kind or names none (it is damaged). In a sound item of
// another kind no frames are looked for: the bytes of its parts (a file
// name, a text) are never read as a list of frames.
bool MayBeThermogram(const byte* element)
{
    const byte* info = TagFindChild(element, Tag::RECORDINFO, false);
    const byte* type = info ? TagFindChild(info, Tag::RI_TYPE, false) : nullptr;
    if (!type || TagGetLength(type) < 12) return true;
    const std::uint16_t code = std::uint16_t(TagGetU32(type));
    return code == rtQuirn || code == rtQuirnOld;
}

// The record read part by part: every child but a FRAMESLIST is copied into
// an image of the element, which gets an empty FRAMESLIST in the list's
// place, and the frames go straight into a list of their own. Null, for the
// caller to fall back, at damage, for a list of frames in a record that is
// no thermogram and for an element that gives no record.
std::unique_ptr<VRecord> StreamThermogram(TStream* stream, const byte* header, const std::function<void()>& progress)
{
    const std::uint32_t length = TagGetLength(header);
    if (length < std::uint32_t(TagHeaderSize) || std::int64_t(length) - TagHeaderSize > stream->Remaining())
        return nullptr;
    std::vector<byte> image(header, header + TagHeaderSize);
    std::vector<std::unique_ptr<VFrame>> frames;
    // Frames read before the damage that sends the item to the whole read
    // go one at a time, with events between: those of a long sequence take
    // long to hand back at once.
    struct DropFrames {
        std::vector<std::unique_ptr<VFrame>>& frames;
        const std::function<void()>& progress;
        ~DropFrames()
        {
            while (!frames.empty()) {
                frames.pop_back();
                if (progress) progress();
            }
        }
    } drop{frames, progress};
    bool streamed = false, listed = false;
    std::int64_t at = TagHeaderSize;
    while (at + TagHeaderSize <= length) {
        byte child[TagHeaderSize];
        if (!ReadChildHeader(stream, length - at, child)) return nullptr;
        // An item or a frame among the record's parts is damage, which the
        // whole read salvages.
        if (TagGetId(child) == Tag::RECORD || TagGetId(child) == Tag::FRAME) return nullptr;
        const std::uint32_t size = TagGetLength(child);
        // A list the walkers would not enter (16 bytes or less) is copied.
        // Anything after a list is damage too: the writer ends a thermogram
        // with its frames, and a list other parts follow is one of them
        // whose tag was damaged, which the whole read tells.
        if (listed) return nullptr;
        listed = TagGetId(child) == Tag::FRAMESLIST;
        if (listed && size > 16) {
            streamed = true;
            byte empty[TagHeaderSize];
            TagPutHeader(empty, TagHeaderSize, Tag::FRAMESLIST, TagHeaderSize);
            image.insert(image.end(), empty, empty + TagHeaderSize);
            if (!FrameStreamer(stream, progress).Read(size, frames)) return nullptr;
        } else {
            const std::size_t start = image.size();
            image.resize(start + size);
            std::copy(child, child + TagHeaderSize, image.begin() + std::ptrdiff_t(start));
            if (!ReadStreamExactly(stream, image.data() + start + TagHeaderSize, size - TagHeaderSize)) return nullptr;
        }
        at += size;
    }
    // The few bytes of padding after the last child go into the image too.
    const std::size_t tail = image.size();
    image.resize(tail + std::size_t(length - at));
    if (!ReadStreamExactly(stream, image.data() + tail, std::uint32_t(length - at))) return nullptr;
    // Without frames to stream the image is the element itself; a
    // thermogram without a list is damage, which the whole read salvages.
    if (!streamed) return MayBeThermogram(image.data()) ? nullptr : CreateRecordFromTag(image.data(), nullptr);
    TagPutHeader(image.data(), TagHeaderSize, Tag::RECORD, std::uint32_t(image.size()));

    std::unique_ptr<VRecord> record = CreateRecordFromTag(image.data(), nullptr);
    auto* thermogram = dynamic_cast<VQuirnRecord*>(record.get());
    if (!thermogram) return nullptr;
    thermogram->Frames.Assign(std::move(frames));
    return record;
}

// Whether the info whose first kInfoHead bytes are at `info` begins as the
// writer begins every one: its kind, one that is stored, and its level.
constexpr int kInfoHead = kItemHead - TagHeaderSize;
// Whether the info whose header is at `info` holds its kind and level first,
// as the writer begins every one, whatever its own tag says.
bool KindAndLevelWhole(const byte* info)
{
    const byte* type = info + TagHeaderSize;
    const byte* level = type + 12;
    const std::uint32_t code = TagLoadU32(type + TagHeaderSize);
    return TagGetId(type) == Tag::RI_TYPE && TagGetLength(type) == 12 &&
           (code == rtQuirnOld || (code <= 0xFFFF && IsStoredRecordType(std::uint16_t(code)))) &&
           TagGetId(level) == Tag::RI_LEVEL && TagGetLength(level) == 12;
}
bool InfoBeginsWhole(const byte* info) { return TagGetId(info) == Tag::RECORDINFO && KindAndLevelWhole(info); }

// An item's first bytes: a RECORD whose first child is its RECORDINFO,
// either with a length that fits the `left` bytes from its start to the
// end of the file, or, whatever the lengths of the item and its info say,
// with the info beginning whole as the writer begins every one (its kind,
// one that is stored, and its level). The `n` bytes of `head` are those at
// hand, at most kItemHead.
bool IsItemHeader(const byte* head, int n, std::int64_t left)
{
    if (n < kItemProbe || left < kItemProbe || TagGetId(head) != Tag::RECORD ||
        TagLoadU32(head + TagHeaderSize) != Tag::RECORDINFO)
        return false;
    const std::uint32_t length = TagGetLength(head);
    if (length >= std::uint32_t(kItemProbe) && std::int64_t(length) <= left) return true;
    return n >= kItemHead && InfoBeginsWhole(head + TagHeaderSize);
}

// Whether the first child of an item's head may be one of the item's own
// parts that came before its info (parts exchanged places), or an element
// put in before it (no length grown for it): a tag of the vocabulary that
// no item begins with in a sound file and that is neither an item nor a
// frame, its length and the item's inside the `left` bytes to the file's
// end.
bool MayBeExchangedHead(const byte* head, int n, std::int64_t left)
{
    if (n < 2 * TagHeaderSize || TagGetId(head) != Tag::RECORD) return false;
    const std::uint32_t length = TagGetLength(head), first = TagGetId(head + TagHeaderSize);
    const std::uint32_t firstLength = TagGetLength(head + TagHeaderSize);
    return length >= std::uint32_t(kItemHead) && std::int64_t(length) <= left && first != Tag::RECORDINFO &&
           first != Tag::RECORD && first != Tag::FRAME && TagIsKnown(first) &&
           firstLength >= std::uint32_t(TagHeaderSize) && std::int64_t(firstLength) <= left - TagHeaderSize;
}

// An item's head whose info is not its first child (MayBeExchangedHead):
// its children, walked by their lengths from the first, are whole parts of
// known tags, neither items nor frames, and within the first few of them
// lies its info, beginning whole. Those put in may run past the item's
// stated end. The head's bytes at `at` are the `n` of `head`; the stream's
// position is left anywhere.
bool ExchangedHeadAt(TStream* stream, const byte* head, int n, std::int64_t at, std::int64_t size)
{
    if (!MayBeExchangedHead(head, n, size - at)) return false;
    constexpr int kMostPartsBeforeInfo = 16;
    const std::int64_t end = size;
    std::int64_t child = at + TagHeaderSize;
    byte info[kInfoHead];
    for (int k = 0; k < kMostPartsBeforeInfo && end - child >= TagHeaderSize; ++k) {
        if (!ReadStreamAt(stream, child, info, TagHeaderSize)) return false;
        const std::uint32_t id = TagGetId(info), length = TagGetLength(info);
        if (!TagIsKnown(id) || id == Tag::RECORD || id == Tag::FRAME || length < std::uint32_t(TagHeaderSize) ||
            std::int64_t(length) > end - child)
            return false;
        if (id == Tag::RECORDINFO)
            return length >= std::uint32_t(kInfoHead) &&
                   ReadStreamExactly(stream, info + TagHeaderSize, kInfoHead - TagHeaderSize) && InfoBeginsWhole(info);
        child += length;
    }
    return false;
}

bool ItemAt(TStream* stream, std::int64_t at, std::int64_t size)
{
    byte head[kItemHead];
    const int n = int(std::min<std::int64_t>(size - at, kItemHead));
    return n >= kItemProbe && ReadStreamAt(stream, at, head, std::uint32_t(n)) &&
           (IsItemHeader(head, n, size - at) || ExchangedHeadAt(stream, head, n, at, size));
}

// Whether the file ends at the stream's position or an item starts there;
// the position is kept.
bool ItemOrEndFollows(TStream* stream, std::int64_t size)
{
    const std::int64_t at = stream->Position();
    if (at == size) return true;
    byte head[kItemHead];
    const int n = stream->Peek(head, int(std::min<std::int64_t>(size - at, kItemHead)));
    if (IsItemHeader(head, n, size - at)) return true;
    if (!MayBeExchangedHead(head, n, size - at)) return false;
    const bool item = ExchangedHeadAt(stream, head, n, at, size);
    stream->Seek(at, soFromBeginning);
    return item;
}

// Whether the children of a RECORD element of `length` bytes, walked by
// their own lengths and through a FRAMESLIST's frames whatever its length
// says, fill it up to at most padding: its length is the one they give.
bool ChildrenFill(const byte* element, std::uint32_t length)
{
    std::uint32_t at = TagHeaderSize;
    while (length - at >= std::uint32_t(TagHeaderSize)) {
        const std::uint32_t id = TagGetId(element + at), size = TagGetLength(element + at);
        if (id == Tag::FRAMESLIST) {
            at += TagHeaderSize;
            continue;
        }
        if (id == Tag::RECORD || size < std::uint32_t(TagHeaderSize) || size > length - at) return false;
        at += size;
    }
    return std::all_of(element + at, element + length, [](byte b) { return b == 0; });
}

// Whether the children of an element, walked in the stream by their own
// lengths from the child at `from` on (through a FRAMESLIST's frames),
// end at `stated`, up to at most padding.
bool ChildrenEndAt(TStream* stream, std::int64_t from, std::int64_t stated, const std::function<void()>& progress)
{
    byte header[TagHeaderSize];
    for (std::int64_t at = from; at < stated;) {
        // A walk over a long sequence's frames reads a piece of the file at
        // each: events go on between them.
        if (progress && at > from) progress();
        if (stated - at < TagHeaderSize)
            return ReadStreamAt(stream, at, header, std::uint32_t(stated - at)) &&
                   std::all_of(header, header + (stated - at), [](byte b) { return b == 0; });
        if (!ReadStreamAt(stream, at, header, TagHeaderSize)) return false;
        const std::uint32_t id = TagGetId(header), length = TagGetLength(header);
        if (id == Tag::RECORD) return false;
        if (id == Tag::FRAMESLIST) {
            at += TagHeaderSize;
            continue;
        }
        if (length < std::uint32_t(TagHeaderSize) || std::int64_t(length) > stated - at) return false;
        at += length;
    }
    return true;
}

// Whether the element at `at` goes on with the children of an item that
// another item interrupted: a part or a frame of a known tag that fits the
// file, and no item.
bool GoesOnWithChildren(TStream* stream, std::int64_t at, std::int64_t size)
{
    byte header[TagHeaderSize];
    if (size - at < TagHeaderSize || !ReadStreamAt(stream, at, header, TagHeaderSize)) return false;
    const std::uint32_t id = TagGetId(header), length = TagGetLength(header);
    return id != Tag::RECORD && TagIsKnown(id) && length >= std::uint32_t(TagHeaderSize) &&
           std::int64_t(length) <= size - at;
}

// Where a thermogram's frames lie in a RECORD element: `head`, where the
// parts before them end (the list's header, or the first frame where no
// list header is left), and `first`, where the frames begin. 0 for none.
struct FramesPlace {
    std::uint32_t head = 0, first = 0;
    bool listed = false;
};

// Whether the FRAMESLIST child at `at` of a record of `length` bytes holds
// the frames: its first child is a FRAME, or it is the record's last child
// (empty, its first frame damaged, or its length damaged). One whose sound
// length other children follow and whose first child is no frame is
// another part whose tag damage turned into the list's.
bool HoldsTheFrames(const byte* element, std::uint32_t at, std::uint32_t length)
{
    const std::uint32_t size = TagGetLength(element + at);
    if (size < std::uint32_t(TagHeaderSize) || size >= length - at) return true;
    return size >= std::uint32_t(2 * TagHeaderSize) && TagLoadU32(element + at + TagHeaderSize) == Tag::FRAME;
}

// Whether two tags are of one family: they share their leading digits.
bool SameTagFamily(std::uint32_t a, std::uint32_t b) { return ((a ^ b) & ~TagContainerBit & 0xFFFF0000u) == 0; }

// Where the list at `head` of a record ends when whole frames fill it and
// whole parts of the record's own follow it up to the record's end (a list
// that exchanged places with another part): those are read with the parts
// before it. Else the record's end.
std::uint32_t PartsAfterList(const byte* element, std::uint32_t head)
{
    const std::uint32_t length = TagGetLength(element), list = TagGetLength(element + head);
    if (list < std::uint32_t(TagHeaderSize) || list >= length - head) return length;
    std::uint32_t at = head + list;
    while (length - at >= std::uint32_t(TagHeaderSize)) {
        const std::uint32_t id = TagGetId(element + at), size = TagGetLength(element + at);
        // A frame's own parts after a list's end: its length was damaged.
        if (!TagIsKnown(id) || id == Tag::RECORD || id == Tag::FRAMESLIST || SameTagFamily(id, Tag::FRAME) ||
            size < std::uint32_t(TagHeaderSize) || size > length - at)
            return length;
        at += size;
    }
    if (!std::all_of(element + at, element + length, [](byte b) { return b == 0; })) return length;
    const byte* end = element + head + list;
    for (const byte* frame = element + head + TagHeaderSize; frame < end; frame += TagGetLength(frame))
        if (end - frame < TagHeaderSize || !IsWholeFrame(frame, end)) return length;
    return head + list;
}

// Whether the list at `head` runs to the record's end, or whole frames
// fill it and whole parts follow it there: a copy of a list put in among
// the parts before the item's own has that list after it.
bool EndsTheParts(const byte* element, std::uint32_t head)
{
    const std::uint32_t length = TagGetLength(element);
    return TagGetLength(element + head) >= length - head || PartsAfterList(element, head) != length;
}

// The list among the children walked by their own lengths (the one that
// holds the frames); where damage stops that walk (a child breaks off, or
// a frame stands among a thermogram's parts), hid the list in a child that
// ran long or left it without its header, the first list header that
// frames follow from the last child taken on, or the first whole frame
// (IsWholeFrame), anywhere after the item's header; else the first list
// header among the children. A sound item of another kind has none: a
// part of it whose tag turned into the list's is its reader's to tell.
FramesPlace FramesIn(const byte* element)
{
    const std::uint32_t length = TagGetLength(element);
    const bool thermogram = MayBeThermogram(element);
    std::uint32_t at = TagHeaderSize, from = TagHeaderSize, other = 0, held = 0;
    bool whole = true;
    while (length - at >= std::uint32_t(TagHeaderSize)) {
        const std::uint32_t id = TagGetId(element + at), size = TagGetLength(element + at);
        if (id == Tag::FRAMESLIST) {
            if (HoldsTheFrames(element, at, length)) {
                if (EndsTheParts(element, at)) return {at, at + TagHeaderSize, true};
                if (!held) held = at;
            } else if (!other) {
                other = at;
            }
        }
        // A frame among the parts: the child before it ran long over the
        // list's header, which is looked for from that child on.
        if (size < std::uint32_t(TagHeaderSize) || size > length - at || (id == Tag::FRAME && thermogram)) {
            whole = false;
            break;
        }
        from = at + TagHeaderSize;
        at += size;
    }
    if (whole && !thermogram) return held ? FramesPlace{held, held + TagHeaderSize, true} : FramesPlace{};
    const byte* end = element + length;
    // A whole frame that no list header holds is taken where no list
    // follows it: one put in among the parts before the list is no frame
    // of the item's. Of the lists, the one whose frames fill it and after
    // which whole parts run to the item's end is the item's own: a copy
    // put in among the parts before it has them after it, and its own
    // list. Else the first. Frames and such lists are passed over whole.
    std::uint32_t unlisted = 0, list = 0;
    for (at = TagHeaderSize; length - at >= std::uint32_t(TagHeaderSize); ++at) {
        const byte* p = element + at;
        const std::uint32_t id = TagGetId(p);
        // A list after the last sound child, empty or with its frames (the
        // first may be damaged), or anywhere with a whole frame after it.
        if (id == Tag::FRAMESLIST &&
            ((thermogram && at >= from &&
              (at + TagHeaderSize == length ||
               (length - at >= std::uint32_t(2 * TagHeaderSize) && TagLoadU32(p + TagHeaderSize) == Tag::FRAME))) ||
             IsWholeFrame(p + TagHeaderSize, end))) {
            const std::uint32_t size = TagGetLength(p);
            if (EndsTheParts(element, at)) return {at, at + TagHeaderSize, true};
            if (!list) list = at;
            if (size > std::uint32_t(TagHeaderSize) && size <= length - at) at += size - 1;
            continue;
        }
        if (id == Tag::FRAME && IsWholeFrame(p, end)) {
            if (!unlisted) unlisted = at;
            at += TagGetLength(p) - 1;
        }
    }
    if (list) return {list, list + TagHeaderSize, true};
    if (unlisted) return {unlisted, unlisted, false};
    if (other) return {other, other + TagHeaderSize, true};
    return {};
}

// Another part whose tag damage turned into the list's, among the children
// before the list at `head` of a record's image: given a tag no reader asks
// for, so that the record's reader takes the list, and accounts for that
// part as one whose tag it cannot read.
void HideOtherLists(byte* image, std::uint32_t head)
{
    for (std::uint32_t at = TagHeaderSize; head - at >= std::uint32_t(TagHeaderSize);) {
        const std::uint32_t size = TagGetLength(image + at);
        if (size < std::uint32_t(TagHeaderSize) || size > head - at) return;
        if (TagGetId(image + at) == Tag::FRAMESLIST) TagStoreU32(image + at, 0);
        at += size;
    }
}

bool HoldsWholeFrame(const byte* from, const byte* to)
{
    for (const byte* p = from; to - p >= 2 * TagHeaderSize; ++p)
        if (TagGetId(p) == Tag::FRAME && IsWholeFrame(p, to)) return true;
    return false;
}

// Whether an info beginning whole lies in the element past `from`: frames
// before an item's info were put in there, a copy, no sign of a thermogram.
bool InfoAfter(const byte* element, std::uint32_t from)
{
    const std::uint32_t length = TagGetLength(element);
    for (std::uint32_t at = from; at <= length && length - at >= std::uint32_t(kInfoHead); ++at)
        if (InfoBeginsWhole(element + at)) return true;
    return false;
}

// The record of a whole RECORD element whose header said `stated` bytes. A
// thermogram's parts before its frames are read from an image with an
// empty list, and its frames are found in the rest of the element by what
// they are, whatever the list's length says. An item that holds whole
// frames is a thermogram whatever its info says: where its own reader
// refuses it, it is rebuilt from its whole parts (RecoverThermogram) and
// `recovered` counts the frames it keeps. The damage met in an element that
// gives no record is forgotten: the caller counts the item lost, one count
// for it. Of an element that the end of the file cut (`cut`), only a
// thermogram is kept, with the frames it holds whole. `passed` hears how
// far the frames were read. `leftOut`, where given, gets the part groups of
// the leaves among the item's bytes that its record does not hold.
std::unique_ptr<VRecord> ReadItem(const byte* element, std::uint32_t stated, bool cut,
                                  const std::function<void()>& progress,
                                  const std::function<void(const byte*)>& passed, int& recovered,
                                  std::vector<std::uint32_t>* leftOut = nullptr)
{
    TLoadReport attempt;
    const std::uint32_t length = TagGetLength(element);
    const FramesPlace place = FramesIn(element);
    const std::uint32_t framesEnd = place.listed ? PartsAfterList(element, place.head) : length;
    std::unique_ptr<VRecord> record;
    if (place.head == 0) {
        record = CreateRecordFromTag(element, nullptr);
        if (leftOut && record) *leftOut = LeavesLeftOut(element, length, *record);
    } else {
        bool rebuild = false;
        {
            TLoadReport first;
            try {
                std::vector<byte> image(element, element + place.head + TagHeaderSize);
                TagPutHeader(image.data() + place.head, TagHeaderSize, Tag::FRAMESLIST, TagHeaderSize);
                image.insert(image.end(), element + framesEnd, element + length);
                TagStoreU32(image.data() + 4, std::uint32_t(image.size()));
                HideOtherLists(image.data(), place.head);
                record = CreateRecordFromTag(image.data(), nullptr);
                if (leftOut && record) *leftOut = LeavesLeftOut(element, length, *record);
            } catch (const std::bad_alloc&) {
                record.reset();
            }
            if (!dynamic_cast<VQuirnRecord*>(record.get()) &&
                HoldsWholeFrame(element + place.first, element + length) &&
                !(record && InfoAfter(element, place.first))) {
                record.reset();
                first.Forget();
                rebuild = true;
            }
        }
        if (rebuild) {
            // Its own parts could not be read: the rebuilt record says so.
            record = RecoverThermogram(element, place.head);
            if (leftOut) leftOut->clear();
        }
        if (auto* thermogram = dynamic_cast<VQuirnRecord*>(record.get())) {
            const byte* listEnd = element + framesEnd;
            if (!place.listed) {
                // The list's header was damaged: its frames are kept.
                ReportMendedPart();
            } else {
                // Frames that end past the list's or the record's stated
                // end were left out of them by a damaged length.
                const std::uint32_t list = place.head, listLength = TagGetLength(element + list);
                listEnd = element + std::min<std::uint64_t>(
                                        std::min<std::uint64_t>(std::uint64_t(list) + listLength, stated), length);
                const std::uint64_t tail = length - std::min<std::uint64_t>(std::uint64_t(list) + listLength, length);
                if (framesEnd == length &&
                    (std::uint64_t(list) + listLength > length || tail >= std::uint64_t(TagHeaderSize) ||
                     !std::all_of(element + length - tail, element + length, [](byte b) { return b == 0; })))
                    ReportMendedPart();
            }
            thermogram->Frames.ReadFramesIn(element + place.first, element + framesEnd, listEnd, progress, passed);
            thermogram->Frames.SetCurrentIndex(0);
            if (rebuild) recovered = thermogram->Frames.GetCount();
        }
    }
    if (cut && !dynamic_cast<VQuirnRecord*>(record.get())) record.reset();
    if (!record) attempt.Forget();
    return record;
}

// An item's info whose own length was damaged while its leaves are whole
// (an item's head found by what it is): the length its leaves give, as
// the writer wrote them, when a part of the item or the item's end follows
// them. The info then loses nothing.
void MendInfoLength(byte* element, std::uint32_t length)
{
    if (length < std::uint32_t(kItemHead) || TagGetId(element + TagHeaderSize) != Tag::RECORDINFO) return;
    // The info's length its leaves give, walked as the census walks them;
    // `known` stops the walk at a tag outside the vocabulary too. 0 when
    // its own length stands.
    const auto read = [element](std::int64_t at, byte* into) {
        std::memcpy(into, element + at, TagHeaderSize);
        return true;
    };
    const auto mended = [&](bool known) -> std::uint32_t {
        std::int64_t at = 2 * TagHeaderSize;
        for (std::int64_t next = at; next >= 0; next = NextInfoLeaf(read, at, length, known)) at = next;
        // A leaf of the info's own that does not fit (the item cut inside
        // it) is damage to the info, which its reader tells.
        const std::uint32_t info = std::uint32_t(at) - TagHeaderSize,
                            next = length - at >= 4 ? TagGetId(element + at) : 0;
        if (at < kItemHead || info == TagGetLength(element + TagHeaderSize) ||
            (length - at >= TagHeaderSize && !TagIsKnown(next)) || OfItemInfo(next))
            return 0;
        return info;
    };
    // A walk stopped by a leaf outside the vocabulary mends nothing (that
    // leaf follows it): the walk that passes such leaves mends nothing
    // either where the one that stops there would not, and it spares the
    // vocabulary's search for every leaf of a sound info.
    if (!mended(false)) return;
    const std::uint32_t info = mended(true);
    if (!info) return;
    TagStoreU32(element + TagHeaderSize + 4, info);
    ReportMendedPart();
}

// Whether a leaf of an item's info follows the info among the item's
// children: no writer puts one there.
bool InfoLeafAfterInfo(const byte* element, std::uint32_t length)
{
    if (length < std::uint32_t(kItemHead) || TagGetId(element + TagHeaderSize) != Tag::RECORDINFO) return false;
    const std::uint64_t after = std::uint64_t(TagHeaderSize) + TagGetLength(element + TagHeaderSize);
    return after + TagHeaderSize <= length && OfItemInfo(TagGetId(element + after));
}

// Reads the `count` bytes at `at` into `dest` in pieces, with `progress`
// between them, so the window answers while a long item is read.
bool ReadInPieces(TStream* stream, std::int64_t at, byte* dest, std::uint32_t count,
                  const std::function<void()>& progress)
{
    constexpr std::uint32_t kPiece = 1 << 20;
    if (!(stream->Position() == at || stream->Seek(at, soFromBeginning) == at)) return false;
    while (count > 0) {
        const std::uint32_t piece = std::min(count, kPiece);
        if (!ReadStreamExactly(stream, dest, piece)) return false;
        dest += piece;
        count -= piece;
        if (count > 0 && progress) progress();
    }
    return true;
}

// The bytes after a header that is no item's up to the stream's end, as the
// element of an item whose header damage wiped out: a thermogram when whole
// frames lie there, read as ReadItem reads one. Null, with the stream
// anywhere, for none.
std::unique_ptr<VRecord> HeadlessThermogram(TStream* stream, std::int64_t start, std::int64_t size,
                                            const std::function<void()>& progress, int& recovered)
{
    // The damaged header's 8 bytes are replaced by an item's.
    const std::int64_t bytes = size - start - TagHeaderSize;
    // Too short for a frame, or too long for one element.
    if (bytes < 2 * TagHeaderSize || bytes > std::int64_t(UINT32_MAX) - TagHeaderSize) return nullptr;
    TPagedBuffer element;
    if (!element.Allocate(std::size_t(bytes + TagHeaderSize))) return nullptr;
    TagPutHeader(element.Data(), TagHeaderSize, Tag::RECORD, std::uint32_t(bytes + TagHeaderSize));
    if (!ReadInPieces(stream, start + TagHeaderSize, element.Data() + TagHeaderSize, std::uint32_t(bytes), progress))
        return nullptr;
    if (!HoldsWholeFrame(element.Data() + TagHeaderSize, element.Data() + element.Size())) return nullptr;
    TLoadReport attempt;
    std::unique_ptr<VRecord> record =
        ReadItem(element.Data(), std::uint32_t(element.Size()), false, progress,
                 [&element](const byte* upTo) { element.Release(upTo); }, recovered);
    auto* thermogram = dynamic_cast<VQuirnRecord*>(record.get());
    if (!thermogram || thermogram->Frames.GetCount() == 0) {
        attempt.Forget();
        recovered = 0;
        return nullptr;
    }
    // Its header was mended.
    ReportMendedPart();
    stream->Seek(size, soFromBeginning);
    return record;
}

VRecordLoad LoadRecord(TStream* stream, const std::function<void()>& progress, std::uint32_t streamFrom,
                       bool soundOnly)
{
    VRecordLoad load;
    if (!stream) return load;
    byte header[TagHeaderSize] = {};
    const std::int64_t start = stream->Position(), size = stream->Size();
    if (size - start < TagHeaderSize && soundOnly) {
        load.Damaged = true;
        return load;
    }
    if (size - start < TagHeaderSize) {
        // Fewer bytes than a header: an item cut when they begin as one.
        const int n = stream->Read(header, int(std::max<std::int64_t>(0, size - start)));
        byte item[4];
        TagStoreU32(item, Tag::RECORD);
        load.Cut = n > 0 && std::equal(header, header + std::min(n, 4), item);
        return load;
    }
    if (!ReadStreamExactly(stream, header, TagHeaderSize)) {
        load.Cut = true;
        load.Damaged = soundOnly;
        return load;
    }
    const std::uint32_t length = TagGetLength(header);
    // Anything but an item's header, and an item whose length the file
    // does not hold, is damage; where the read stops does not matter then.
    load.Damaged = soundOnly && (TagGetId(header) != Tag::RECORD || length < std::uint32_t(TagHeaderSize) ||
                                 std::int64_t(length) > size - start);
    if (load.Damaged) return load;
    // A FRAME that no thermogram before it took (it runs past the file's
    // end, or no thermogram comes before it) is a frame lost.
    if (TagGetId(header) == Tag::FRAME) {
        ReportLostFrames(1);
        load.FrameLost = true;
        load.Cut = std::int64_t(length) > size - start;
        return load;
    }
    if (TagGetId(header) != Tag::RECORD) {
        // No item starts here; the frames of one whose head was damaged may.
        load.Record = HeadlessThermogram(stream, start, size, progress, load.RecoveredFrames);
        return load;
    }
    const std::int64_t stated = start + length;
    if (length >= streamFrom && stated <= size) {
        {
            // The part-by-part read is kept only where it met no damage;
            // otherwise the whole read below salvages the item and reports
            // what it meets.
            TLoadReport attempt;
            try {
                load.Record = StreamThermogram(stream, header, progress);
            } catch (...) {
                // Memory ran short on the way: the whole read decides.
                load.Record.reset();
            }
            // An item or the end of the file follows a sound record.
            if (load.Record && (!ItemOrEndFollows(stream, size) || attempt.Dropped() > 0 || attempt.Mended() > 0))
                load.Record.reset();
            if (!load.Record) attempt.Forget();
        }
        if (load.Record) return load;
    }
    // Whole first, with the start of what follows it: a record whose
    // children fill it and that an item or the end of the file follows is
    // sound. In a read for sound items only, a stated length beyond what a
    // read ahead holds is read only when its children, walked by their
    // headers, end there at an item or at the end of the file: a length
    // that claims what other items hold costs the walk over its own
    // children, never a read of the claim.
    constexpr std::uint32_t kReadUnchecked = 64 << 10;
    TPagedBuffer element;
    bool sound = false;
    if (length >= std::uint32_t(TagHeaderSize) && stated <= size &&
        (!soundOnly || length <= kReadUnchecked ||
         (ChildrenEndAt(stream, start + TagHeaderSize, stated, progress) &&
          (stated == size || ItemAt(stream, stated, size))))) {
        if (!element.Allocate(length)) return load;
        std::copy(header, header + TagHeaderSize, element.Data());
        if (!ReadInPieces(stream, start + TagHeaderSize, element.Data() + TagHeaderSize, length - TagHeaderSize,
                          progress))
            return load;
        sound = ChildrenFill(element.Data(), length) && ItemOrEndFollows(stream, size);
    }
    if (!sound && soundOnly) {
        load.Damaged = true;
        return load;
    }
    // Damage: the caller gave the item its own bytes, found by what lies in
    // the file (ItemExtents.h); they end where its length says or at the
    // stream's end, whichever comes first.
    const std::int64_t end = std::min(stated, size);
    const bool cut = stated > size;
    if (!sound) {
        load.Cut = cut;
        const std::int64_t bytes = end - start;
        if (bytes < std::int64_t(TagHeaderSize)) {
            load.BelowHeader = length < std::uint32_t(TagHeaderSize);
            return load;
        }
        if (element.Size() < std::size_t(bytes)) {
            if (!element.Allocate(std::size_t(bytes))) return load;
            if (!ReadInPieces(stream, start, element.Data(), std::uint32_t(bytes), progress)) return load;
        }
        TagStoreU32(element.Data() + 4, std::uint32_t(bytes));
        MendInfoLength(element.Data(), std::uint32_t(bytes));
    } else if (!soundOnly && InfoLeafAfterInfo(element.Data(), length)) {
        // Bytes the census gave the item (its stated length not believed)
        // may fill it as they stand while an element put in among its
        // info's leaves moved the last of them out of the info.
        MendInfoLength(element.Data(), length);
    }
    if (stream->Position() != end) stream->Seek(end, soFromBeginning);
    load.Record = ReadItem(element.Data(), length, cut, progress,
                           [&element](const byte* upTo) { element.Release(upTo); }, load.RecoveredFrames,
                           soundOnly ? nullptr : &load.LeftOut);
    if (!load.Record) load.BelowHeader = length < std::uint32_t(TagHeaderSize);
    return load;
}

}  // namespace

bool ItemHeadAt(TStream* stream, std::int64_t at, const byte* held)
{
    const std::int64_t size = stream->Size();
    const int n = int(std::min<std::int64_t>(size - at, kItemHead));
    if (n < kItemProbe) return false;
    byte read[kItemHead];
    const byte* head = held;
    if (!head) {
        if (!ReadStreamAt(stream, at, read, std::uint32_t(n))) return false;
        head = read;
    }
    if (IsItemHeader(head, n, size - at) || ExchangedHeadAt(stream, head, n, at, size)) return true;
    // A head whose own tag, or its info's, was hit: the item's kind and
    // level begin it as the writer begins every one.
    return n >= kItemHead && TagGetId(head) != Tag::FRAME && KindAndLevelWhole(head + TagHeaderSize);
}

bool InfoTagHit(const byte* head, int n)
{
    return n >= kItemHead && TagGetId(head + TagHeaderSize) != Tag::RECORDINFO &&
           KindAndLevelWhole(head + TagHeaderSize);
}

bool InfoBeginsWhole(const byte* info, int n) { return n >= kInfoHead && InfoBeginsWhole(info); }

bool FrameHeadAt(TStream* stream, std::int64_t at)
{
    constexpr int kMostFrameParts = 16;
    const std::int64_t size = stream->Size();
    byte header[2 * TagHeaderSize];
    if (size - at < 2 * TagHeaderSize || !ReadStreamAt(stream, at, header, 2 * TagHeaderSize) ||
        TagGetId(header) != Tag::FRAME || TagGetId(header + TagHeaderSize) != Tag::FRAMEINFO)
        return false;
    const std::uint32_t length = TagGetLength(header);
    if (length <= std::uint32_t(2 * TagHeaderSize) || std::int64_t(length) > size - at) return false;
    const std::int64_t end = at + length;
    std::int64_t part = at + TagHeaderSize;
    for (int parts = 0; end - part >= TagHeaderSize; ++parts) {
        if (parts == kMostFrameParts || !ReadStreamAt(stream, part, header, TagHeaderSize)) return false;
        const std::uint32_t id = TagGetId(header), bytes = TagGetLength(header);
        if (id == Tag::FRAME || id == Tag::RECORD || bytes < std::uint32_t(TagHeaderSize) ||
            std::int64_t(bytes) > end - part)
            return false;
        part += bytes;
    }
    byte padding[TagHeaderSize] = {};
    return part == end || (ReadStreamAt(stream, part, padding, std::uint32_t(end - part)) &&
                           std::all_of(padding, padding + (end - part), [](byte b) { return b == 0; }));
}

bool ChildrenGoOnAt(TStream* stream, std::int64_t at) { return GoesOnWithChildren(stream, at, stream->Size()); }

VRecordLoad LoadRecordFromStream(TStream* stream, const std::function<void()>& progress, std::uint32_t streamFrom,
                                 bool soundOnly)
{
    try {
        if (!soundOnly) return LoadRecord(stream, progress, streamFrom, false);
        // Damage its readers met makes an item no sound one, whichever way
        // it was read; they tell it to the open report, or to one of its own.
        const auto sound = [&] {
            const TLoadReportMark before = MarkLoadReport();
            VRecordLoad load = LoadRecord(stream, progress, streamFrom, true);
            if (load.Record && ToldSince(before)) {
                ForgetSince(before);
                load.Record.reset();
                load.Damaged = true;
            }
            return load;
        };
        if (LoadReportOpen()) return sound();
        TLoadReport readers;
        return sound();
    } catch (...) {
        // A stream that fails: what was read is not an item.
        VRecordLoad load;
        load.Cut = true;
        return load;
    }
}
