#pragma once
// What the file structure viewer shows of a file of tagged elements: the
// element tree of a loaded copy, the labels of an element and the texts of
// the word dump of its payload. No window here: the viewer draws what these
// functions return.
//
// The file's bytes are hostile. Children are found only through the bounded
// walkers; the tree is built with an explicit stack and stops descending at
// TagFileMaxDepth; a top element longer than the file shows and dumps only
// the bytes loaded; a word cut by the end of a payload shows the bytes there;
// the tree holds at most TagFileMaxNodes elements.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/tags/TagElement.h"

// Files larger than this are not loaded: the viewer's sizes and the element
// walkers count in signed 32-bit lengths.
constexpr std::int64_t TagFileMaxSize = 0x7FFFFFFF;
// Elements nested deeper than this below the top element are left out.
constexpr int TagFileMaxDepth = 256;
// The tree ends after this many elements: a file of millions of tiny
// elements would otherwise cost a window node each.
constexpr std::size_t TagFileMaxNodes = std::size_t(1) << 20;

struct TagFileNode {
    std::size_t Offset;  // of the element in the loaded copy
    int Level;           // 0 for the top element
};

class TagFileView {
public:
    // Takes the file's bytes. A copy that begins with "BRAQ" (the signature
    // of project, camera and sequence files) gets a FILE container header of
    // the file's length in its first 8 bytes, so the stored items become its
    // children; the file itself is never touched. Fewer than 8 bytes, or
    // more than TagFileMaxSize, give an empty tree.
    void Load(std::string bytes);
    void Clear();

    // The elements in tree order (an element before its children).
    const std::vector<TagFileNode>& Nodes() const { return nodes_; }
    std::size_t Size() const { return bytes_.size(); }
    const byte* Element(std::size_t offset) const;

    std::uint32_t Tag(std::size_t offset) const;
    // The total length as the header holds it (for a top element longer
    // than the file, the length it claims).
    std::uint32_t Length(std::size_t offset) const;
    // The payload bytes that are loaded: the stated payload, cut at the end
    // of the copy; 0 for a length below 8.
    std::size_t PayloadShown(std::size_t offset) const;

    // One line per element: its tag name, indented by one tab per level.
    std::string TreeText() const;

private:
    std::string bytes_;
    // The top element's length as stored; the copy's header holds it cut to
    // the bytes loaded, so the walkers stay inside the copy.
    std::uint32_t topLength_ = 0;
    std::vector<TagFileNode> nodes_;
};

// The value labels of an element.
struct TagFileLabels {
    std::string TagName, TagId, SizeHex, SizeDec, OffsetHex, OffsetDec;
};
TagFileLabels TagFileElementLabels(const TagFileView& view, std::size_t offset);

// The dump: word size 0 = 8-bit, 1 = 16-bit, 2 = 32-bit; number base 0 =
// hexadecimal, 1 = unsigned decimal, 2 = signed decimal. A row shows 16
// payload bytes between the offset column and the text column.
int TagFileWordBytes(int wordSize);
int TagFileColumnCount(int wordSize);
int TagFileColumnWidth(int wordSize, int column);
// 1 header row + one per 16 payload bytes, at least 2.
std::int64_t TagFileRowCount(std::size_t payloadShown);

enum class TagFileAlign {
    Centre,
    Right
};

struct TagFileCell {
    std::string Text;
    TagFileAlign Align = TagFileAlign::Centre;
    bool Grey = false;    // past the payload: filled light grey, no text
    bool Narrow = false;  // an 8-bit decimal word, drawn in the narrow face
};

// The cell at column, row of the dump of n payload bytes at payload.
TagFileCell TagFileDumpCell(const byte* payload, std::size_t n, int wordSize, int base, int column, std::int64_t row);
