#pragma once
// The account of a damaged project file's load: every element of the sound
// file whose own bytes the damage left whole is in the loaded project (the
// same bytes at the same place when the project is saved) or named in the
// load's message by its item and part, and the message's counts of lost
// frames and items are those missing. Also whether the two reads of a
// file, items whole and part by part, give the same project and message.
#include <algorithm>
#include <cstring>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/project/DamagedParts.h"
#include "core/project/ProjectDocument.h"
#include "core/records/RecordFactory.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "platform/base/Stream.h"
#include "platform/base/UserInterface.h"
#include "tests/support/TempDir.h"

namespace LoadAccount {

// An element of a project file: its item (place among the items), its path
// from the item's RECORD (tag and the count of that tag before it among
// its siblings), its bytes, and the frame it lies in (its place in the
// item's list, -1 outside frames).
struct Element {
    std::size_t item = 0;
    std::string path;
    std::uint32_t tag = 0;
    std::size_t at = 0, length = 0;
    int frame = -1;
    bool container = false;
    std::size_t parent = 0;
};

struct Item {
    std::uint16_t type = 0;
    std::string name;
    std::size_t at = 0, end = 0;
    // The samples element of each frame, by which frames are matched.
    std::vector<std::string> frames;
};

struct File {
    std::string bytes;
    std::vector<Item> items;
    std::vector<Element> elements;
    // Elements by item and path; frames' by their item, frame and path
    // below the FRAME.
    std::map<std::pair<std::size_t, std::string>, std::size_t> byPath;

    const byte* At(std::size_t at) const { return reinterpret_cast<const byte*>(bytes.data()) + at; }
};

inline std::string Hex(std::uint32_t tag)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (int shift = 28; shift >= 0; shift -= 4) s += digits[(tag >> shift) & 15];
    return s;
}

inline void Walk(File& f, std::size_t item, std::size_t parent, const std::string& path, int frame)
{
    std::map<std::uint32_t, int> seen;
    const byte* p = f.At(parent);
    for (const byte* c = TagFirstChild(p); c; c = TagNextChild(p, c)) {
        const std::uint32_t tag = TagGetId(c);
        const int index = seen[tag]++;
        Element e;
        e.item = item;
        e.tag = tag;
        e.at = std::size_t(c - f.At(0));
        e.length = TagGetLength(c);
        e.container = TagIsContainer(tag);
        e.parent = parent;
        const bool isFrame = tag == Tag::FRAME;
        e.frame = isFrame ? index : frame;
        // Below a frame the path starts afresh: frames are matched by their
        // samples, whatever their place.
        e.path = isFrame ? std::string() : path + "/" + Hex(tag) + "[" + std::to_string(index) + "]";
        if (isFrame) {
            const byte* data = nullptr;
            for (const byte* d = TagFirstChild(c); d; d = TagNextChild(c, d))
                if ((TagGetId(d) & 0xFFFF0FFFu) == (Tag::FRAMEDATA & 0xFFFF0FFFu) && TagGetId(d) != Tag::FRAMEDATA_REF)
                    data = d;
            f.items[item].frames.push_back(data ? std::string(reinterpret_cast<const char*>(data), TagGetLength(data))
                                                : std::string());
        }
        f.elements.push_back(e);
        f.byPath[{item, (e.frame >= 0 ? "#" + std::to_string(e.frame) : std::string()) + e.path}] =
            f.elements.size() - 1;
        if (e.container) Walk(f, item, e.at, e.path, e.frame);
    }
}

// The items and elements of a sound (or saved) project file.
inline File Parse(const std::string& bytes)
{
    File f;
    f.bytes = bytes;
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = TagGetLength(f.At(at));
        if (length < 8 || at + length > bytes.size()) break;
        Item item;
        item.at = at;
        item.end = at + length;
        const byte* info = TagFindChild(f.At(at), Tag::RECORDINFO, false);
        const byte* type = info ? TagFindChild(info, Tag::RI_TYPE, false) : nullptr;
        const byte* name = info ? TagFindChild(info, Tag::RI_NAME, false) : nullptr;
        item.type = type ? std::uint16_t(TagGetU32(type)) : 0;
        if (item.type == rtQuirnOld) item.type = rtQuirn;
        if (name) item.name = std::string(reinterpret_cast<const char*>(TagGetPayload(name)),
                                          std::strlen(reinterpret_cast<const char*>(TagGetPayload(name))));
        f.items.push_back(item);
        Walk(f, f.items.size() - 1, at, "", -1);
        at += length;
    }
    return f;
}

// What a load said: its message and counts.
struct Message {
    std::string text;
    int framesLost = 0, itemsLost = 0;
    std::vector<std::string> lines;
};

inline Message ParseMessage(const std::string& box)
{
    Message m;
    m.text = box;
    for (std::size_t line = box.find('\n'); line != std::string::npos;) {
        const std::size_t next = box.find('\n', line + 1);
        const std::string l = box.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1);
        m.lines.push_back(l);
        for (auto [id, to] : {std::pair{9920709, &m.framesLost}, std::pair{9920719, &m.itemsLost}}) {
            const std::string t = LanguageText(id);
            // Frames are counted by thermogram, a line each.
            if (l.rfind(t, 0) == 0) *to += std::stoi(l.substr(t.size()));
        }
        line = next;
    }
    return m;
}

// Whether the message names the part with the tag of the item that the
// saved file shows with `name`: a line of the item, by its name or its
// place, on the part.
inline bool Named(const Message& m, const std::string& name, std::uint32_t tag)
{
    const std::string part = ": " + DamagedPartName(tag) + " ";
    for (const std::string& l : m.lines) {
        const bool ofItem = (!name.empty() && l.rfind("\"" + name + "\"" + part, 0) == 0) ||
                            (l.rfind(LanguageText(9924009), 0) == 0 && l.find(part) != std::string::npos);
        if (ofItem) return true;
    }
    return false;
}

// Whether the message names the element or a part it lies in.
inline bool NamedWithin(const File& f, const Message& m, const std::string& name, const Element& e)
{
    if (Named(m, name, e.tag)) return true;
    for (const Element& p : f.elements)
        if (p.at == e.parent && p.item == e.item) return NamedWithin(f, m, name, p);
    return false;
}

// Every fault of the load of a damaged copy of `sound` (the bytes in
// `damaged` changed, the file otherwise the same), given the project saved
// after the load and its message; empty when the account holds.
// `newRoot`: the load gave the project a root of its own, the first item
// saved.
inline std::string Check(const File& sound, const std::vector<std::pair<std::size_t, std::size_t>>& damaged,
                         const std::string& saved, const Message& m, bool newRoot)
{
    const File s = Parse(saved);
    std::string faults;
    // Items matched by kind and name, then those the damage renamed by kind,
    // in order.
    std::vector<int> match(sound.items.size(), -1);
    std::vector<bool> used(s.items.size(), false);
    if (newRoot && !used.empty()) used[0] = true;
    for (bool byName : {true, false})
        for (std::size_t i = 0; i < sound.items.size(); ++i) {
            if (match[i] >= 0) continue;
            for (std::size_t j = 0; j < s.items.size(); ++j)
                if (!used[j] && s.items[j].type == sound.items[i].type &&
                    (!byName || s.items[j].name == sound.items[i].name)) {
                    match[i] = int(j);
                    used[j] = true;
                    break;
                }
        }
    // Frames matched by their samples, in order.
    std::vector<std::vector<int>> frameMatch(sound.items.size());
    int framesMissing = 0, itemsMissing = 0;
    for (std::size_t i = 0; i < sound.items.size(); ++i) {
        if (match[i] < 0) {
            ++itemsMissing;
            continue;
        }
        const Item& to = s.items[std::size_t(match[i])];
        std::size_t next = 0;
        for (const std::string& frame : sound.items[i].frames) {
            std::size_t j = next;
            while (j < to.frames.size() && to.frames[j] != frame) ++j;
            if (j == to.frames.size()) {
                frameMatch[i].push_back(-1);
                ++framesMissing;
            } else {
                frameMatch[i].push_back(int(j));
                next = j + 1;
            }
        }
    }
    const auto whole = [&](const Element& e) {
        const std::size_t own = e.container ? 8 : e.length;
        for (const auto& [from, to] : damaged)
            if (from < e.at + own && to > e.at) return false;
        return true;
    };
    for (const Element& e : sound.elements) {
        if (!whole(e) || match[e.item] < 0) continue;
        // An item lost moves those below it in the tree.
        if (e.tag == Tag::RI_LEVEL && itemsMissing > 0) continue;
        if (e.frame >= 0 && frameMatch[e.item][std::size_t(e.frame)] < 0) continue;
        const std::size_t item = std::size_t(match[e.item]);
        const std::string key =
            (e.frame >= 0 ? "#" + std::to_string(frameMatch[e.item][std::size_t(e.frame)]) : std::string()) + e.path;
        const auto found = s.byPath.find({item, key});
        bool kept = found != s.byPath.end();
        if (kept && !e.container) {
            const Element& t = s.elements[found->second];
            kept = s.bytes.compare(t.at, t.length, sound.bytes, e.at, e.length) == 0;
        }
        if (!kept && !NamedWithin(sound, m, s.items[item].name, e))
            faults += "untold: item " + std::to_string(e.item) + " " + TagName(e.tag) +
                      (e.frame >= 0 ? " of frame " + std::to_string(e.frame) : std::string()) + " at " +
                      std::to_string(e.at) + "; ";
    }
    if (m.framesLost != framesMissing)
        faults += "frames lost " + std::to_string(framesMissing) + ", said " + std::to_string(m.framesLost) + "; ";
    if (m.itemsLost != itemsMissing)
        faults += "items lost " + std::to_string(itemsMissing) + ", said " + std::to_string(m.itemsLost) + "; ";
    return faults;
}

// One load of a project file's bytes, as the program loads a file, with
// items of `readPartByPartFrom` bytes or more read part by part: every
// item's element as it would be saved, and the message the load showed.
struct Reads {
    std::vector<std::vector<byte>> records;
    std::string message;
    int dropped = 0, mended = 0;
};

// Takes the message boxes of a load and gives the user interface back to
// whoever had it.
class LoadMessages : public UserInterface {
public:
    LoadMessages() : previous_(CurrentUserInterface()) { SetUserInterface(this); }
    ~LoadMessages() override { SetUserInterface(&previous_); }
    int MessageBox(const std::string& text, const std::string&, unsigned) override
    {
        text_ += text;
        return IDOK;
    }
    void ProcessMessages() override {}
    void Progress(int, int) override {}
    const std::string& Text() const { return text_; }

private:
    UserInterface& previous_;
    std::string text_;
};

inline Reads ReadFile(const std::string& file, std::uint32_t readPartByPartFrom)
{
    Reads r;
    LoadMessages messages;
    VProjectDocument document;
    document.ReadPartByPartFrom = readPartByPartFrom;
    const VProjectLoadResult result = document.Load(file);
    for (VProjectItem* i = document.First(); i; i = VProjectDocument::Next(i)) {
        std::vector<byte> element(std::size_t(GetRecordTagSize(i->Record())));
        if (!element.empty()) MakeRecordTag(i->Record(), element.data(), int(element.size()));
        r.records.push_back(std::move(element));
    }
    r.message = messages.Text();
    r.dropped = result.Dropped;
    r.mended = result.Mended;
    return r;
}

inline Reads ReadItems(const std::string& bytes, std::uint32_t readPartByPartFrom)
{
    TempDir dir;
    dir.Write("read.vpr", bytes);
    return ReadFile(dir.File("read.vpr"), readPartByPartFrom);
}

// The differences between the load that reads every item whole and the
// load that reads every thermogram part by part; empty for none.
inline std::string ReadsDiffer(const std::string& bytes)
{
    TempDir dir;
    dir.Write("read.vpr", bytes);
    const Reads whole = ReadFile(dir.File("read.vpr"), UINT32_MAX), parts = ReadFile(dir.File("read.vpr"), 0);
    std::string d;
    if (whole.records != parts.records) {
        d += "records differ (" + std::to_string(whole.records.size()) + "/" + std::to_string(parts.records.size());
        for (std::size_t i = 0; i < std::min(whole.records.size(), parts.records.size()); ++i) {
            const auto& a = whole.records[i];
            const auto& b = parts.records[i];
            if (a == b) continue;
            const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
            d += ", record " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size()) +
                 " bytes from byte " + std::to_string(at.first - a.begin());
            break;
        }
        d += "); ";
    }
    if (whole.dropped != parts.dropped || whole.mended != parts.mended)
        d += "counts differ (dropped " + std::to_string(whole.dropped) + "/" + std::to_string(parts.dropped) +
             ", mended " + std::to_string(whole.mended) + "/" + std::to_string(parts.mended) + "); ";
    if (whole.message != parts.message) d += "messages differ:\n" + whole.message + "\n/\n" + parts.message + "\n";
    return d;
}

}  // namespace LoadAccount
