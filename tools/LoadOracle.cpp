#include "tools/LoadOracle.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/project/DamagedParts.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"

namespace LoadOracle {

namespace {

using ProjectDamages::Element;
using ProjectDamages::Item;
using ProjectDamages::Layout;

// A leaf's path without the counts among its siblings: a sibling renamed
// or lost moves the counts of those after it.
std::string Shape(const std::string& path)
{
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '[') {
            out += path[i];
            continue;
        }
        while (i < path.size() && path[i] != ']') ++i;
    }
    return out;
}

struct SavedItem {
    std::multiset<std::pair<std::string, std::string>> leaves;  // shape, bytes
    std::vector<std::string> frames;
};

struct Lines {
    std::vector<std::string> all;
    std::map<std::string, int> framesLost;
    int itemsLost = 0;
    std::string itemsLostNames;
    bool nothingLost = false, cut = false;
};

Lines Read(const std::string& box)
{
    Lines m;
    const std::string frames = LanguageText(9920709), items = LanguageText(9920719);
    for (std::size_t from = 0; from <= box.size();) {
        std::size_t to = box.find('\n', from);
        if (to == std::string::npos) to = box.size();
        const std::string l = box.substr(from, to - from);
        m.all.push_back(l);
        const auto named = [&](std::size_t after) {
            const std::size_t open = l.find(" (", after);
            if (open == std::string::npos || l.back() != ')') return std::string();
            std::string of = l.substr(open + 2, l.size() - open - 3);
            // One name is given in quotes, a list as it is.
            return of.size() >= 2 && of.front() == '"' && of.back() == '"' && of.find("\", \"") == std::string::npos
                       ? of.substr(1, of.size() - 2)
                       : of;
        };
        if (l.rfind(frames, 0) == 0) m.framesLost[named(frames.size())] += std::atoi(l.c_str() + frames.size());
        if (l.rfind(items, 0) == 0) {
            m.itemsLost += std::atoi(l.c_str() + items.size());
            m.itemsLostNames = named(items.size());
        }
        m.nothingLost = m.nothingLost || l == LanguageText(9920739);
        m.cut = m.cut || l == LanguageText(9920749);
        from = to + 1;
    }
    return m;
}

// Whether a line of the item (by either name, or by its place) tells the
// part with the element's tag or one it lies in as left out.
bool Told(const Lines& m, const Layout& f, const Element& e, const std::string& name, const std::string& savedName)
{
    for (const Element* p = &e; p; p = p->parent < 0 ? nullptr : &f.elements[std::size_t(p->parent)]) {
        const std::string part = ": " + DamagedPartName(p->tag) + " ";
        for (const std::string& l : m.all) {
            const bool ofItem = (!name.empty() && l.rfind("\"" + name + "\"" + part, 0) == 0) ||
                                (!savedName.empty() && l.rfind("\"" + savedName + "\"" + part, 0) == 0) ||
                                (l.rfind(LanguageText(9924009), 0) == 0 && l.find(part) != std::string::npos);
            if (ofItem) return true;
        }
    }
    return false;
}

}  // namespace

std::string Faults(const ProjectDamages::Damaged& d, bool loaded, const std::string& saved, const std::string& message)
{
    if (!loaded) {
        // A file whose signature is hit, or cut inside its first item, may
        // be no project.
        for (const auto& [from, to] : d.touched)
            if (from < 8) return {};
        const bool inFirst = d.cut && !d.reference.items.empty() && d.cutAt < d.reference.items[0].end;
        return inFirst ? std::string() : "not loaded; ";
    }
    const Layout& r = d.reference;
    const Layout s = ProjectDamages::Parse(saved);
    const Lines m = Read(message);
    std::string faults;

    std::vector<SavedItem> kept(s.items.size());
    for (const Element& e : s.elements)
        if (!e.container && e.frame < 0) kept[e.item].leaves.insert({Shape(e.path), s.bytes.substr(e.at, e.length)});
    for (std::size_t j = 0; j < s.items.size(); ++j)
        for (int samples : s.items[j].samples) kept[j].frames.push_back(ProjectDamages::Pixels(s, samples));

    // The reference's whole leaves (outside frames) and frames, by item.
    std::vector<std::vector<const Element*>> leaves(r.items.size());
    std::vector<std::vector<std::string>> whole(r.items.size()), touched(r.items.size());
    for (const Element& e : r.elements)
        if (!e.container && e.frame < 0 && d.Whole(e)) leaves[e.item].push_back(&e);
    for (std::size_t i = 0; i < r.items.size(); ++i)
        for (int samples : r.items[i].samples) {
            if (samples >= 0 && d.Whole(r.elements[std::size_t(samples)])) {
                whole[i].push_back(ProjectDamages::Pixels(r, samples));
            } else if (samples >= 0) {
                // What the damage left of the pixels, as a load may keep them.
                const Element& e = r.elements[std::size_t(samples)];
                touched[i].push_back(e.at + 8 < d.bytes.size()
                                         ? d.bytes.substr(e.at + 8, std::min(e.length - 8, d.bytes.size() - e.at - 8))
                                         : std::string());
            }
        }
    const auto keptLeaf = [&](std::size_t j, const Element& e) {
        return kept[j].leaves.count({Shape(e.path), r.bytes.substr(e.at, e.length)}) > 0;
    };
    const auto score = [&](std::size_t i, std::size_t j) {
        int n = 0;
        // Every item at its level has the same level leaf.
        for (const Element* e : leaves[i]) n += e->tag != Tag::RI_LEVEL && keptLeaf(j, *e) ? 1 : 0;
        for (const std::string& f : whole[i])
            n += std::find(kept[j].frames.begin(), kept[j].frames.end(), f) != kept[j].frames.end() ? 1 : 0;
        return n;
    };

    // Items matched first to the saved item holding most of what they were
    // written with where each is the other's best (the first of equals):
    // the tree may place an item elsewhere than the file did, and items of
    // one kind share many leaves. The rest in file order.
    const std::size_t nr = r.items.size(), ns = s.items.size();
    std::vector<std::vector<int>> scores(nr, std::vector<int>(ns, 0));
    for (std::size_t i = 0; i < nr; ++i)
        for (std::size_t j = 0; j < ns; ++j) scores[i][j] = score(i, j);
    std::vector<int> match(nr, -1), bestSaved(nr, -1), bestRef(ns, -1);
    for (std::size_t i = 0; i < nr; ++i)
        for (std::size_t j = 0; j < ns; ++j) {
            if (scores[i][j] > 0 && (bestSaved[i] < 0 || scores[i][j] > scores[i][std::size_t(bestSaved[i])]))
                bestSaved[i] = int(j);
            if (scores[i][j] > 0 && (bestRef[j] < 0 || scores[i][j] > scores[std::size_t(bestRef[j])][j]))
                bestRef[j] = int(i);
        }
    std::vector<bool> taken(ns, false);
    for (std::size_t i = 0; i < nr; ++i)
        if (bestSaved[i] >= 0 && bestRef[std::size_t(bestSaved[i])] == int(i)) {
            match[i] = bestSaved[i];
            taken[std::size_t(match[i])] = true;
        }
    std::vector<std::vector<int>> best(nr + 1, std::vector<int>(ns + 1, 0));
    const auto open = [&](std::size_t i, std::size_t j) { return match[i] < 0 && !taken[j] ? scores[i][j] : 0; };
    for (std::size_t i = nr; i-- > 0;)
        for (std::size_t j = ns; j-- > 0;)
            best[i][j] = std::max({best[i + 1][j], best[i][j + 1], open(i, j) > 0 ? open(i, j) + best[i + 1][j + 1] : 0});
    for (std::size_t i = 0, j = 0; i < nr && j < ns;) {
        if (open(i, j) > 0 && best[i][j] == open(i, j) + best[i + 1][j + 1]) {
            match[i] = int(j);
            ++i, ++j;
        } else if (best[i][j] == best[i + 1][j]) {
            ++i;
        } else {
            ++j;
        }
    }

    // An item the tree placed at another place than the file's (a copy put
    // in took its parent's place) is matched out of order to the saved item
    // holding most of it.
    for (int j : match)
        if (j >= 0) taken[std::size_t(j)] = true;
    for (std::size_t i = 0; i < nr; ++i) {
        if (match[i] >= 0) continue;
        int most = 0;
        for (std::size_t j = 0; j < ns; ++j)
            if (!taken[j] && scores[i][j] > most) {
                most = scores[i][j];
                match[i] = int(j);
            }
        if (match[i] >= 0) taken[std::size_t(match[i])] = true;
    }

    // An item the damage left nothing whole of but its level cannot be told
    // from none: it may be counted lost or not.
    int itemsMissing = 0, itemsUnknown = 0;
    for (std::size_t i = 0; i < nr; ++i)
        if (match[i] < 0) {
            const bool any = whole[i].size() > 0 || std::any_of(leaves[i].begin(), leaves[i].end(), [](const Element* e) {
                                 return e->tag != Tag::RI_LEVEL;
                             });
            (any ? itemsMissing : itemsUnknown) += 1;
        }
    std::map<std::string, std::pair<int, int>> framesLost;  // by name: at least, at most
    int unnamedLost = 0;
    bool allBack = itemsMissing + itemsUnknown == 0;
    for (std::size_t i = 0; i < nr; ++i) {
        const Item& item = r.items[i];
        // Where its name leaf is not whole, the load can only name the
        // item as it kept it.
        const bool nameWhole = std::any_of(leaves[i].begin(), leaves[i].end(), [](const Element* e) {
            return e->tag == Tag::RI_NAME && e->parent >= 0;
        });
        if (match[i] < 0) {
            if (nameWhole) framesLost[item.name].second += int(whole[i].size() + touched[i].size());
            else unnamedLost += int(whole[i].size() + touched[i].size());
            if (nameWhole && m.itemsLost == itemsMissing + itemsUnknown && m.itemsLost <= 8 &&
                m.itemsLostNames.find(item.name) == std::string::npos)
                faults += "item " + std::to_string(i) + " \"" + item.name + "\" lost, not named; ";
            continue;
        }
        const std::size_t j = std::size_t(match[i]);
        const std::string& savedName = s.items[j].name;
        for (const Element* e : leaves[i]) {
            // An item lost moves those below it in the tree.
            if (e->tag == Tag::RI_LEVEL && itemsMissing + itemsUnknown > 0) continue;
            if (keptLeaf(j, *e)) continue;
            allBack = false;
            if (!Told(m, r, *e, item.name, savedName))
                faults += "untold: item " + std::to_string(i) + " \"" + item.name + "\" " + TagName(e->tag) + " at " +
                          std::to_string(e->at) + "; ";
        }
        // Frames in order; those left over in the saved item must be the
        // item's own (damaged or copied).
        std::vector<std::string> rest = kept[j].frames;
        int missing = 0;
        std::size_t next = 0;
        for (const std::string& f : whole[i]) {
            std::size_t k = next;
            while (k < rest.size() && rest[k] != f) ++k;
            if (k == rest.size()) {
                ++missing;
                continue;
            }
            rest.erase(rest.begin() + std::ptrdiff_t(k));
            next = k;
        }
        int touchedMissing = int(touched[i].size());
        std::vector<std::string> allowed = d.extraPixels;
        allowed.insert(allowed.end(), touched[i].begin(), touched[i].end());
        int foreign = 0;
        for (const std::string& f : rest) {
            const auto a = std::find(allowed.begin(), allowed.end(), f);
            if (a == allowed.end()) {
                ++foreign;
                continue;
            }
            if (std::distance(allowed.begin(), a) >= std::ptrdiff_t(d.extraPixels.size())) --touchedMissing;
            allowed.erase(a);
        }
        if (foreign > 0) {
            faults += std::to_string(foreign) + " frames not written in item " + std::to_string(i) + " \"" + item.name +
                      "\" kept in it; ";
            allBack = false;
        }
        if (missing > 0) allBack = false;
        const std::string& named = nameWhole ? item.name : savedName;
        framesLost[named].first += missing;
        framesLost[named].second += missing + std::max(0, touchedMissing);
    }
    int extras = int(d.extraPixels.size()) + unnamedLost;
    for (const auto& t : touched) extras += int(t.size());
    for (const auto& [name, told] : m.framesLost)
        if (!framesLost.count(name) && !(name.empty() && told <= extras))
            faults += "frames lost " + std::to_string(told) + " told under \"" + name + "\", of no such item; ";
    for (const auto& [name, truth] : framesLost) {
        const auto found = m.framesLost.find(name);
        const int told = found == m.framesLost.end() ? 0 : found->second;
        if (told < truth.first || told > truth.second)
            faults += "frames lost under \"" + name + "\" " + std::to_string(truth.first) +
                      (truth.second > truth.first ? " to " + std::to_string(truth.second) : std::string()) + ", told " +
                      std::to_string(told) + "; ";
    }
    if (m.itemsLost < itemsMissing || m.itemsLost > itemsMissing + itemsUnknown)
        faults += "items lost " + std::to_string(itemsMissing) +
                  (itemsUnknown ? " to " + std::to_string(itemsMissing + itemsUnknown) : std::string()) + ", told " +
                  std::to_string(m.itemsLost) + "; ";
    if (m.nothingLost && !allBack) faults += "told nothing was lost; ";
    if (m.cut != d.cutInItem) faults += d.cutInItem ? "the cut untold; " : "a cut told where the file has none; ";
    return faults;
}

std::string WorkFaults(std::int64_t fileSize, std::int64_t elements, std::int64_t bytesRead,
                       std::int64_t entriesVisited, std::int64_t linesCompared)
{
    std::string faults;
    const std::int64_t log = std::int64_t(std::log2(double(std::max<std::int64_t>(elements, 1)))) + 1;
    if (bytesRead > 8 * fileSize + 512 * elements) faults += "bytes read " + std::to_string(bytesRead) + "; ";
    if (entriesVisited > 4 * elements) faults += "entries visited " + std::to_string(entriesVisited) + "; ";
    if (linesCompared > 4 * elements * log) faults += "lines compared " + std::to_string(linesCompared) + "; ";
    return faults;
}

}  // namespace LoadOracle
