// Project files as the program opens them: the document's load of whatever
// is read, its save, and the saved file loaded and saved again to the same
// bytes.
#include <cstdint>
#include <cstdlib>

#include "core/project/ProjectDocument.h"
#include "fuzz/FuzzFiles.h"

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string in = fuzzfiles::WriteInput("in.vpr", data, size);
    VProjectDocument document;
    const VProjectLoadResult loaded = document.Load(in);
    if (!loaded.Ok) return 0;
    const VProjectTotals totals = document.Totals();
    Check(totals.ItemCount >= 0 && totals.ThermogramCount <= totals.ItemCount);
    const std::string first = fuzzfiles::Path("first.vpr"), second = fuzzfiles::Path("second.vpr");
    Check(document.Save(first));

    // What the program wrote it reads whole, and writes the same again.
    VProjectDocument again;
    const VProjectLoadResult reloaded = again.Load(first);
    Check(reloaded.Ok && reloaded.Dropped == 0 && reloaded.Unplaced == 0);
    Check(again.Totals().ItemCount == totals.ItemCount);
    Check(again.Save(second));
    Check(fuzzfiles::ReadBack(first) == fuzzfiles::ReadBack(second));
    return 0;
}
