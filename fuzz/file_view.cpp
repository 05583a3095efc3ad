// Arbitrary bytes as a file in the file structure viewer: the tree, the
// labels of every element and its dump in one word size and number base,
// taken in turn from element to element and from input to input: the edge
// rows, and all rows of the top element's (which holds every byte of a file
// of up to 4 KB). Every element and every dumped byte lie inside the loaded
// copy, and the cells keep their shapes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/tags/TagFileView.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

// The header, the first and the last two rows, where the payload's edges
// are, or every row when whole; in word size and base numbered view (0..8).
void CheckDump(const byte* payload, std::size_t n, int view, bool whole)
{
    const int wordSize = view / 3, base = view % 3;
    const int k = TagFileWordBytes(wordSize), columns = TagFileColumnCount(wordSize);
    const std::int64_t rows = TagFileRowCount(n);
    for (std::int64_t r = 0; r < rows; ++r) {
        if (!whole && r > 1 && r < rows - 2) r = rows - 2;
        for (int c = 0; c < columns; ++c) {
            const TagFileCell cell = TagFileDumpCell(payload, n, wordSize, base, c, r);
            if (r == 0 || c == 0) continue;
            if (c == columns - 1) {
                Check(cell.Text.size() == 16);
                continue;
            }
            const std::uint64_t offset = std::uint64_t(r - 1) * 16 + std::uint64_t(c - 1) * k;
            Check(cell.Grey == (offset >= n));
            if (!cell.Grey && base == 0) Check(cell.Text.size() == 2 * std::min<std::uint64_t>(k, n - offset));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TagFileView view;
    view.Load(std::string(reinterpret_cast<const char*>(data), size));
    Check(view.Nodes().empty() == (size < 8));
    int previous = -1;
    std::size_t turn = size;
    for (const TagFileNode& node : view.Nodes()) {
        Check(node.Level >= 0 && node.Level <= TagFileMaxDepth && node.Level <= previous + 1);
        previous = node.Level;
        const byte* element = view.Element(node.Offset);
        Check(element != nullptr);
        const std::size_t n = view.PayloadShown(node.Offset);
        Check(node.Offset + 8 + n <= view.Size());
        const TagFileLabels labels = TagFileElementLabels(view, node.Offset);
        Check(labels.TagId.size() == 10 && labels.SizeHex.size() == 10 && labels.OffsetHex.size() == 10);
        CheckDump(TagGetPayload(element), n, int(turn++ % 9), node.Offset == 0 && n <= 4096);
    }
    const std::string text = view.TreeText();
    Check(view.Nodes().empty() == text.empty());
    return 0;
}
