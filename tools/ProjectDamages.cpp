/*
 * Reads a project's bytes into a flat list of items and elements, and makes damaged files from it
 * while recording what each damage hit. Parse gives the layout; Apply puts copies and gaps into a
 * reference layout, then damages a separate string of the same bytes and lists the ranges it
 * touched, which Whole checks. Elements name their parents, and items their samples, by index, so
 * elements may only be appended. Decode, Encode and Draw turn damages from and into records of 12
 * bytes.
 */
#include "tools/ProjectDamages.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

#include "core/records/RecordInfo.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"

namespace ProjectDamages {

namespace {

const byte* At(const std::string& bytes, std::size_t offset) { return reinterpret_cast<const byte*>(bytes.data()) + offset; }

bool IsSamples(std::uint32_t tag)
{
    // The mask leaves out bits 12 to 15, so tags differing from FRAMEDATA only there count as
    // samples too; the reference tag is shut out by name.
    return (tag & 0xFFFF0FFFu) == (Tag::FRAMEDATA & 0xFFFF0FFFu) && tag != Tag::FRAMEDATA_REF;
}

std::string Hex(std::uint32_t tag)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (int shift = 28; shift >= 0; shift -= 4) s += digits[(tag >> shift) & 15];
    return s;
}

// Adds everything below a parent, each element before its own children, so a parent's index is
// lower than its children's. `frame` is the number of the frame the parent lies in, or is, and -1
// outside frames.
void Walk(Layout& f, std::size_t item, std::size_t parent, const std::string& path, int frame)
{
    std::map<std::uint32_t, int> seen;
    const byte* p = At(f.bytes, f.elements[parent].at);
    for (const byte* c = TagFirstChild(p); c; c = TagNextChild(p, c)) {
        Element e;
        e.item = item;
        e.tag = TagGetId(c);
        e.at = std::size_t(c - At(f.bytes, 0));
        e.length = TagGetLength(c);
        e.container = TagIsContainer(e.tag);
        e.parent = int(parent);
        // Counts siblings of the same tag only: tags A, B, A get the indexes 0, 0, 1.
        const int index = seen[e.tag]++;
        const bool isFrame = e.tag == Tag::FRAME;
        // The new frame's number is the count so far, so it must be read before the frame's entry
        // is added below. Its path is empty, so paths inside a frame start at the frame and are
        // alike from one frame to the next.
        e.frame = isFrame ? int(f.items[item].samples.size()) : frame;
        e.path = isFrame ? std::string() : path + "/" + Hex(e.tag) + "[" + std::to_string(index) + "]";
        f.elements.push_back(e);
        const std::size_t self = f.elements.size() - 1;
        if (isFrame) f.items[item].samples.push_back(-1);
        // Only the first samples leaf of a frame is taken; a frame without one keeps -1.
        if (frame >= 0 && !e.container && IsSamples(e.tag) && f.items[item].samples[std::size_t(frame)] < 0)
            f.items[item].samples[std::size_t(frame)] = int(self);
        if (e.container) Walk(f, item, self, e.path, e.frame);
    }
}

// The tags of the element's siblings that differ from its own.
std::vector<std::uint32_t> OtherSiblingTags(const Layout& f, const Element& e)
{
    // Each tag is listed once, in file order; an item's head has no parent and so gets none.
    std::vector<std::uint32_t> tags;
    if (e.parent < 0) return tags;
    for (const Element& s : f.elements)
        if (s.parent == e.parent && s.item == e.item && s.tag != e.tag &&
            std::find(tags.begin(), tags.end(), s.tag) == tags.end())
            tags.push_back(s.tag);
    return tags;
}

// Keeps the cut past the signature and at least one byte short of the end: a file of 100 bytes is
// cut at 9 to 99. With 9 bytes or fewer nothing is cut off.
std::size_t CutPlace(std::size_t place, std::size_t size) { return size > 9 ? 8 + place % (size - 9) + 1 : size; }

void Put(std::uint8_t* at, std::uint32_t v) { TagStoreU32(at, v); }
std::uint32_t Get(const std::uint8_t* at) { return TagLoadU32(at); }

}  // namespace

// Skips the 8 signature bytes without checking them, and stops at the first head that is no record
// or whose length is under 8 or past the end. Items before that are kept, so a damaged file gives
// a shorter layout, not an error.
Layout Parse(const std::string& bytes)
{
    Layout f;
    f.bytes = bytes;
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = TagGetLength(At(bytes, at));
        if (TagGetId(At(bytes, at)) != Tag::RECORD || length < 8 || length > bytes.size() - at) break;
        Item item;
        item.at = at;
        item.end = at + length;
        const byte* head = At(bytes, at);
        const byte* info = TagFindChild(head, Tag::RECORDINFO, false);
        const byte* type = info ? TagFindChild(info, Tag::RI_TYPE, false) : nullptr;
        const byte* name = info ? TagFindChild(info, Tag::RI_NAME, false) : nullptr;
        item.type = type ? std::uint16_t(TagGetU32(type)) : 0;
        // Both kinds read as one, so an item of the old kind equals the same item under the new
        // one.
        if (item.type == rtQuirnOld) item.type = rtQuirn;
        // The name ends at its first zero byte, or at the payload's end if it has none.
        if (name)
            item.name = std::string(reinterpret_cast<const char*>(TagGetPayload(name)),
                                    strnlen(reinterpret_cast<const char*>(TagGetPayload(name)), TagGetLength(name) - 8));
        Element e;
        e.item = f.items.size();
        e.at = at;
        e.length = length;
        e.tag = Tag::RECORD;
        e.container = true;
        item.head = f.elements.size();
        f.elements.push_back(e);
        f.items.push_back(item);
        // The item and its head must be in the lists by now, as Walk reads the head and adds
        // frames to the item.
        Walk(f, f.items.size() - 1, item.head, "", -1);
        at += length;
    }
    return f;
}

std::string Pixels(const Layout& layout, int samples)
{
    if (samples < 0) return {};
    const Element& e = layout.elements[std::size_t(samples)];
    if (e.at + 8 > layout.bytes.size()) return {};
    // The payload starts after the 8 bytes of header and is clipped to the bytes there are.
    return layout.bytes.substr(e.at + 8, std::min(e.length - 8, layout.bytes.size() - e.at - 8));
}

std::string Describe(const Layout& sound, const Damage& d)
{
    // Indexes are used here without being reduced, so the damage must fit this layout, as those
    // from Decode do.
    const auto of = [&](std::size_t element) {
        const Element& e = sound.elements[element];
        return std::string(TagName(e.tag)) + " at " + std::to_string(e.at) + " (item " + std::to_string(e.item) +
               ")";
    };
    static const char* lengths[] = {"0", "+8", "-8", "16", "1 past the end", "all ones"};
    switch (d.kind) {
    case Kind::Copy: return "copy of " + of(d.element) + " before " + of(d.place);
    case Kind::Length: return "length " + std::string(lengths[d.value % LengthCount]) + " on " + of(d.element);
    case Kind::Tag:
        return (d.value < 32   ? "tag bit " + std::to_string(d.value) + " of "
                : d.value == 32 ? std::string("tag zeroed of ")
                                : std::string("tag renamed into a sibling's of ")) +
               of(d.element);
    // Places of zeros, cuts and overwrites are shown as given; Apply still reduces them to the
    // file's size.
    case Kind::Zeros: return "zeros over 4 KiB block " + std::to_string(d.place);
    case Kind::Cut: return "cut at " + std::to_string(d.place);
    case Kind::Overwrite: return std::to_string(d.count) + " random bytes at " + std::to_string(d.place);
    case Kind::Gap:
        return std::to_string(d.count) + " zeros put in before item " + std::to_string(d.element % sound.items.size());
    }
    return {};
}

bool Damaged::Whole(const Element& e) const
{
    // A container is judged by its header alone, so a hit on a child leaves it whole. Ranges
    // exclude their end: a leaf at 100 of length 20 is hit by 104 to 108, but not by 120 to 124.
    // Offsets are those of the damaged file, so pass elements of `reference`, not of the sound
    // layout.
    const std::size_t end = e.at + (e.container ? 8 : e.length);
    for (const auto& [from, to] : touched)
        if (from < end && to > e.at) return false;
    return true;
}

// Works in stages whatever the list's order: copies and gaps, lengths and tags, zeros and
// overwrites, then the cut. Each stage needs the offsets the one before it settled.
Damaged Apply(const Layout& sound, const std::vector<Damage>& damages)
{
    Damaged d;
    d.reference = sound;
    Layout& r = d.reference;
    const std::size_t n = sound.elements.size();
    d.fromSound.resize(n);
    // Copied elements go in at the end of the list, so the sound file's indexes stay valid in the
    // reference.
    for (std::size_t i = 0; i < n; ++i) d.fromSound[i] = i;
    if (n == 0 || sound.items.empty()) {
        d.bytes = sound.bytes;
        return d;
    }

    // Copies from the last place on, so that each place is still the sound
    // file's where its copy goes in.
    std::vector<const Damage*> copies;
    const auto placeOf = [&](const Damage* x) {
        return x->kind == Kind::Gap ? sound.items[x->element % sound.items.size()].head : x->place;
    };
    for (const Damage& x : damages)
        if (x.kind == Kind::Copy || x.kind == Kind::Gap) copies.push_back(&x);
    // Of two copies for the same place, the one later in the list ends up in front, as it is put
    // in last.
    std::stable_sort(copies.begin(), copies.end(), [&](const Damage* a, const Damage* b) {
        return sound.elements[placeOf(a) % n].at > sound.elements[placeOf(b) % n].at;
    });
    for (const Damage* x : copies) {
        const bool gap = x->kind == Kind::Gap;
        const Element& from = sound.elements[x->element % n];
        const std::size_t p = sound.elements[placeOf(x) % n].at;
        const std::string copy = gap ? std::string(x->count, '\0') : sound.bytes.substr(from.at, from.length);
        const std::size_t size = copy.size();
        // The number of items that start before the place, which is also the index a copied item
        // gets.
        std::size_t host = 0;
        while (host < r.items.size() && r.items[host].at < p) ++host;
        // An item starting at the place moves whole, and one ending there does not grow. With
        // items at 8 to 48 and 48 to 88, 40 bytes put in at 48 leave the first alone and move the
        // second to 88 to 128.
        for (Item& item : r.items) {
            if (item.at >= p) item.at += size;
            if (item.end > p) item.end += size;
        }
        // Only offsets move. No length word is rewritten, so a container that the bytes land in
        // still states its old length.
        for (Element& e : r.elements)
            if (e.at >= p) e.at += size;
        r.bytes.insert(p, copy);
        if (gap) continue;
        if (from.tag == Tag::RECORD && from.parent < 0) {
            // Later items are renumbered before the copy's elements are added, or those would be
            // counted up as well.
            for (Element& e : r.elements)
                if (e.item >= host) ++e.item;
            // Parse expects a signature, so the copy is read from behind one, at offset 8. That is
            // why its elements then move by p - 8, and its indexes by the number of elements
            // already listed.
            Layout alone = Parse(sound.bytes.substr(0, 8) + copy);
            Item item = alone.items.at(0);
            const std::size_t base = r.elements.size();
            item.at = p;
            item.end = p + size;
            item.head += base;
            for (int& s : item.samples)
                if (s >= 0) s += int(base);
            for (Element e : alone.elements) {
                e.at += p - 8;
                e.item = host;
                e.copied = true;
                if (e.parent >= 0) e.parent += int(base);
                r.elements.push_back(e);
            }
            r.items.insert(r.items.begin() + std::ptrdiff_t(host), item);
        } else {
            // A copied part gives the reference no elements. The pixels of frames in it are noted,
            // since LoadOracle accepts them as frames that may turn up in an item.
            for (const Item& item : sound.items)
                for (int s : item.samples)
                    if (s >= 0 && sound.elements[std::size_t(s)].at >= from.at &&
                        sound.elements[std::size_t(s)].at < from.at + from.length)
                        d.extraPixels.push_back(Pixels(sound, s));
        }
    }
    // From here the two strings part: the reference keeps the undamaged bytes. The pointer holds
    // only while the string is not resized, which the cut does last.
    d.bytes = r.bytes;
    byte* bytes = reinterpret_cast<byte*>(d.bytes.data());

    for (const Damage& x : damages) {
        if (x.kind != Kind::Length && x.kind != Kind::Tag) continue;
        const Element& e = r.elements[d.fromSound[x.element % n]];
        if (x.kind == Kind::Length) {
            static constexpr std::int64_t kDelta[] = {0, 8, -8, 0, 0, 0};
            const Length what = Length(x.value % LengthCount);
            // Starts from the reference's length, not from a word an earlier damage wrote. The
            // other cases replace the sum.
            std::uint32_t word = std::uint32_t(std::int64_t(e.length) + kDelta[int(what)]);
            if (what == Length::Zero) word = 0;
            if (what == Length::Sixteen) word = 16;
            // An element at 100 in a file of 500 bytes gets 401 and so ends at 501.
            if (what == Length::PastEnd) word = std::uint32_t(d.bytes.size() - e.at + 1);
            if (what == Length::AllOnes) word = 0xFFFFFFFFu;
            Put(bytes + e.at + 4, word);
            d.touched.push_back({e.at + 4, e.at + 8});
        } else {
            // Read from the damaged bytes, so tag damages on one element add up.
            std::uint32_t tag = Get(bytes + e.at);
            if (x.value < 32) {
                tag ^= 1u << x.value;
            } else if (x.value == 32) {
                tag = 0;
            } else {
                const std::vector<std::uint32_t> others = OtherSiblingTags(sound, sound.elements[x.element % n]);
                // With no other tag to take, nothing is written and nothing counts as touched.
                if (others.empty()) continue;
                tag = others[(x.value - 33) % others.size()];
            }
            Put(bytes + e.at, tag);
            d.touched.push_back({e.at, e.at + 4});
        }
    }

    const std::size_t size = d.bytes.size();
    for (const Damage& x : damages) {
        if (x.kind == Kind::Zeros) {
            // Rounding up counts the short last block: 10000 bytes make 3 blocks, and place 5
            // picks the third, 8192 to 10000.
            const std::size_t blocks = (size + 4095) / 4096, from = (x.place % blocks) * 4096;
            const std::size_t to = std::min(size, from + 4096);
            std::fill(d.bytes.begin() + std::ptrdiff_t(from), d.bytes.begin() + std::ptrdiff_t(to), '\0');
            d.touched.push_back({from, to});
        } else if (x.kind == Kind::Overwrite) {
            const std::size_t at = x.place % size, count = std::min(std::max<std::size_t>(x.count, 1), size - at);
            // Seeded by the damage itself, so the same damage writes the same bytes each time.
            std::mt19937 random(x.value);
            for (std::size_t i = 0; i < count; ++i) d.bytes[at + i] = char(random());
            d.touched.push_back({at, at + count});
        }
    }

    for (const Damage& x : damages)
        if (x.kind == Kind::Cut) {
            const std::size_t at = CutPlace(x.place, size);
            // All cuts are reckoned from the size before cutting, and the earliest wins.
            if (!d.cut || at < d.cutAt) d.cutAt = at;
            d.cut = true;
        }
    if (d.cut) {
        d.bytes.resize(d.cutAt);
        // The range is open to the end, so anything running past the cut is not whole.
        d.touched.push_back({d.cutAt, SIZE_MAX});
        // A cut right on an item's start or end does not lie in it.
        for (const Item& item : r.items) d.cutInItem = d.cutInItem || (item.at < d.cutAt && d.cutAt < item.end);
    }
    return d;
}

// Each 12 bytes hold the kind, a small value, two words from 2 and 6, and two bytes more for the
// overwrite's seed. All are reduced to their ranges, so any input gives usable damages; a rest
// under 12 bytes is ignored.
std::vector<Damage> Decode(const Layout& sound, const std::uint8_t* data, std::size_t size, std::size_t most)
{
    std::vector<Damage> out;
    const std::size_t n = std::max<std::size_t>(sound.elements.size(), 1);
    for (std::size_t at = 0; at + 12 <= size && out.size() < most; at += 12) {
        const std::uint8_t* p = data + at;
        Damage d;
        d.kind = Kind(p[0] % KindCount);
        const std::uint32_t a = Get(p + 2), b = Get(p + 6);
        switch (d.kind) {
        case Kind::Copy:
            d.element = a % n;
            d.place = b % n;
            break;
        case Kind::Length:
            d.element = a % n;
            d.value = p[1] % LengthCount;
            break;
        case Kind::Tag:
            d.element = a % n;
            // 0 to 31 flip that bit, 32 zeroes the tag and 33 to 39 choose a sibling's.
            d.value = p[1] % 40;
            break;
        case Kind::Zeros:
        case Kind::Cut: d.place = a; break;
        case Kind::Overwrite:
            d.place = a;
            d.count = 1 + p[1] % 16;
            d.value = b ^ (std::uint32_t(p[10]) << 8 | p[11]);
            break;
        case Kind::Gap:
            d.element = a % n;
            d.count = b % (128 << 10);
            break;
        }
        out.push_back(d);
    }
    return out;
}

// The counterpart of Decode: damages it gave come back the same against a layout with as many
// elements.
std::string Encode(const std::vector<Damage>& damages)
{
    std::string out;
    for (const Damage& d : damages) {
        std::uint8_t p[12] = {};
        p[0] = std::uint8_t(d.kind);
        const bool placed = d.kind == Kind::Zeros || d.kind == Kind::Cut || d.kind == Kind::Overwrite;
        // Decode adds 1 to an overwrite's count, so 1 is taken off here. Its seed goes into the
        // second word, and the last two bytes stay 0 so that the exclusive or leaves it as it is.
        p[1] = std::uint8_t(d.kind == Kind::Overwrite ? d.count - 1 : d.value);
        Put(p + 2, std::uint32_t(placed ? d.place : d.element));
        Put(p + 6, std::uint32_t(d.kind == Kind::Copy ? d.place : d.kind == Kind::Gap ? d.count : d.value));
        out.append(reinterpret_cast<const char*>(p), sizeof p);
    }
    return out;
}

// Fills one record at random and has Decode read it, so the values keep Decode's ranges and the
// same layout, kind and seed give the same damage.
Damage Draw(const Layout& sound, Kind kind, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uint8_t p[12];
    for (std::uint8_t& b : p) b = std::uint8_t(random());
    p[0] = std::uint8_t(kind);
    // Offsets fall anywhere in the file, not mostly past it.
    Put(p + 2, std::uint32_t(random() % std::max<std::size_t>(sound.bytes.size(), 1)));
    return Decode(sound, p, sizeof p, 1).at(0);
}

}  // namespace ProjectDamages
