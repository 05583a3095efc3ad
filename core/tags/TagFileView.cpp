/*
 * Turns the bytes of a tagged-element file into a flat list of offsets and nesting levels, then
 * answers label and dump queries from it. Load does all the walking once; later calls take an
 * offset, check that a header fits there and read the held copy directly. The top element's length
 * lives in two places: topLength_ keeps the value found, while the copy's header is cut to the
 * loaded bytes so that walks stay inside. The dump functions hold no state and work out each cell
 * from the payload, word size, base, column and row.
 */
#include "core/tags/TagFileView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/tags/Tags.h"

namespace {

std::string Hex(std::uint64_t value, int digits)
{
    char text[24];
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

void TagFileView::Clear()
{
    bytes_.clear();
    bytes_.shrink_to_fit();
    nodes_.clear();
    topLength_ = 0;
}

void TagFileView::Load(std::string bytes)
{
    Clear();
    // Clear has already run, so rejected bytes leave an empty view rather than the previous file.
    // The upper limit also makes the narrowing to 32 bits below lossless.
    if (bytes.size() < std::size_t(TagHeaderSize) || std::int64_t(bytes.size()) > TagFileMaxSize) return;
    bytes_ = std::move(bytes);
    byte* top = reinterpret_cast<byte*>(bytes_.data());
    const auto size = std::uint32_t(bytes_.size());
    if (std::memcmp(top, "BRAQ", 4) == 0) {
        TagStoreU32(top, Tag::FILE);
        TagStoreU32(top + 4, size);
    }
    // The stored length must be taken before the header is cut. A 100-byte file claiming 4096
    // keeps 4096 here, and its header then says 100.
    topLength_ = TagGetLength(top);
    if (topLength_ > size) TagStoreU32(top + 4, size);

    // An explicit stack: hostile nesting cannot exhaust the call stack, and
    // every step moves forward or one level down, so the walk ends.
    struct Level {
        const byte* parent;
        const byte* next;
    };
    std::vector<Level> levels;
    nodes_.push_back({0, 0});
    if (const byte* first = TagFirstChild(top)) levels.push_back({top, first});
    while (!levels.empty() && nodes_.size() < TagFileMaxNodes) {
        Level& level = levels.back();
        const byte* child = level.next;
        if (!child) {
            levels.pop_back();
            continue;
        }
        // Advance before descending: the push_back further down may reallocate the vector and
        // leave the level reference dangling.
        level.next = TagNextChild(level.parent, child);
        // With only the top element's level on the stack this gives 1, the depth of its direct
        // children.
        const int depth = int(levels.size());
        nodes_.push_back({std::size_t(child - top), depth});
        // An element at the depth limit is still listed; only its children are left out.
        if (depth < TagFileMaxDepth)
            if (const byte* first = TagFirstChild(child)) levels.push_back({child, first});
    }
}

const byte* TagFileView::Element(std::size_t offset) const
{
    // The size test comes first because the subtraction would wrap for a copy under 8 bytes. In a
    // 20-byte copy the last accepted offset is 12.
    if (bytes_.size() < std::size_t(TagHeaderSize) || offset > bytes_.size() - TagHeaderSize) return nullptr;
    return reinterpret_cast<const byte*>(bytes_.data()) + offset;
}

std::uint32_t TagFileView::Tag(std::size_t offset) const
{
    const byte* element = Element(offset);
    return element ? TagGetId(element) : 0;
}

std::uint32_t TagFileView::Length(std::size_t offset) const
{
    const byte* element = Element(offset);
    if (!element) return 0;
    return offset == 0 ? topLength_ : TagGetLength(element);
}

std::size_t TagFileView::PayloadShown(std::size_t offset) const
{
    const std::uint32_t length = Length(offset);
    if (!Element(offset) || length < std::uint32_t(TagHeaderSize)) return 0;
    // Element returned non-null, so offset + 8 is within the copy and this cannot wrap. A 100-byte
    // copy whose top claims 4096 has 92 bytes loaded, and 92 is the result.
    const std::size_t loaded = bytes_.size() - offset - TagHeaderSize;
    return std::min<std::size_t>(length - TagHeaderSize, loaded);
}

std::string TagFileView::TreeText() const
{
    std::string text;
    for (const TagFileNode& node : nodes_) {
        text.append(std::size_t(node.Level), '\t');
        text += TagName(Tag(node.Offset));
        text += '\n';
    }
    return text;
}

TagFileLabels TagFileElementLabels(const TagFileView& view, std::size_t offset)
{
    if (!view.Element(offset)) return {};
    const std::uint32_t tag = view.Tag(offset), length = view.Length(offset);
    return {TagName(tag),           "0x" + Hex(tag, 8),    "0x" + Hex(length, 8),
            std::to_string(length), "0x" + Hex(offset, 8), std::to_string(offset)};
}

int TagFileWordBytes(int wordSize) { return wordSize == 1 ? 2 : wordSize == 2 ? 4 : 1; }

int TagFileColumnCount(int wordSize) { return 2 + 16 / TagFileWordBytes(wordSize); }

// The word columns add up to 384, 392 or 396 for the three sizes, so the dump stays about equally
// wide.
int TagFileColumnWidth(int wordSize, int column)
{
    if (column == 0) return 64;
    if (column == TagFileColumnCount(wordSize) - 1) return 128;
    return wordSize == 1 ? 49 : wordSize == 2 ? 99 : 24;
}

std::int64_t TagFileRowCount(std::size_t payloadShown)
{
    // Payloads of 0 and 16 bytes both give 2 rows; 17 bytes give 3.
    return std::max<std::int64_t>(2, 1 + std::int64_t((payloadShown + 15) / 16));
}

TagFileCell TagFileDumpCell(const byte* payload, std::size_t n, int wordSize, int base, int column, std::int64_t row)
{
    if (!payload) n = 0;
    const int k = TagFileWordBytes(wordSize);
    const int last = TagFileColumnCount(wordSize) - 1;
    TagFileCell cell;
    if (column < 0 || column > last || row < 0) return cell;
    if (row == 0) {
        if (column == last)
            cell.Text = "text";
        else if (column > 0)
            cell.Text = Hex(std::uint64_t((column - 1) * k), 2);
        return cell;
    }
    const std::uint64_t start = std::uint64_t(row - 1) * 16;
    if (column == 0) {
        cell.Text = Hex(start, 8);
        return cell;
    }
    if (column == last) {
        for (std::uint64_t i = start; i < start + 16; ++i) {
            // Positions past the payload become spaces, not dots, so the text is 16 characters
            // long in every data row.
            const byte b = i < n ? payload[i] : byte(' ');
            cell.Text += b >= 0x20 && b <= 0x7E ? char(b) : '.';
        }
        return cell;
    }
    const std::uint64_t offset = start + std::uint64_t((column - 1) * k);
    if (offset >= n) {
        cell.Grey = true;
        return cell;
    }
    // A word cut by the end of the payload is as wide as the bytes there.
    const int present = int(std::min<std::uint64_t>(std::uint64_t(k), n - offset));
    std::uint64_t value = 0;
    for (int i = 0; i < present; ++i) value = value << 8 | payload[offset + i];
    const int bits = present * 8;
    // Sign extension by the bits present: one byte 0xFF is 255 - 256 = -1. The 64-bit type leaves
    // room for the shift by 32.
    const std::int64_t extended =
        value >> (bits - 1) ? std::int64_t(value) - (std::int64_t(1) << bits) : std::int64_t(value);
    if (base == 1 || base == 2) {
        cell.Align = TagFileAlign::Right;
        cell.Narrow = wordSize == 0;
        // Whole 32-bit words are signed in the unsigned base as well.
        const bool isSigned = base == 2 || present == 4;
        cell.Text = isSigned ? std::to_string(extended) : std::to_string(value);
    } else {
        // Two digits per byte present: with 5 payload bytes, the second 32-bit word holds one byte
        // and shows two digits.
        cell.Text = Hex(value, 2 * present);
    }
    return cell;
}
