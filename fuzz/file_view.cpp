// Arbitrary bytes as a file in the file structure viewer: the tree, the
// labels of every element and the cells of its dump in every word size and
// number base (all of the top element's, which holds every byte of a file
// of up to 4 KB; the edge rows of the others). Every element and every dumped byte
// lie inside the loaded copy, and the cells keep their shapes.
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

// Every cell of every row when whole, else the header, the first and the
// last two rows, where the payload's edges are.
void CheckDump(const byte* payload, std::size_t n, bool whole)
{
    for (int wordSize = 0; wordSize < 3; ++wordSize) {
        const int k = TagFileWordBytes(wordSize), columns = TagFileColumnCount(wordSize);
        const std::int64_t rows = TagFileRowCount(n);
        for (int base = 0; base < 3; ++base)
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TagFileView view;
    view.Load(std::string(reinterpret_cast<const char*>(data), size));
    Check(view.Nodes().empty() == (size < 8));
    int previous = -1;
    for (const TagFileNode& node : view.Nodes()) {
        Check(node.Level >= 0 && node.Level <= TagFileMaxDepth && node.Level <= previous + 1);
        previous = node.Level;
        const byte* element = view.Element(node.Offset);
        Check(element != nullptr);
        const std::size_t n = view.PayloadShown(node.Offset);
        Check(node.Offset + 8 + n <= view.Size());
        const TagFileLabels labels = TagFileElementLabels(view, node.Offset);
        Check(labels.TagId.size() == 10 && labels.SizeHex.size() == 10 && labels.OffsetHex.size() == 10);
        CheckDump(TagGetPayload(element), n, node.Offset == 0 && n <= 4096);
    }
    const std::string text = view.TreeText();
    Check(view.Nodes().empty() == text.empty());
    return 0;
}
