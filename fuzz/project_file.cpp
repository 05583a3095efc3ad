// Project files as the program opens them: the document's load of whatever
// is read, its save, and the saved file loaded and saved again to the same
// bytes.
#include <cstdint>
#include <cstdlib>

#include "core/project/ProjectDocument.h"
#include "fuzz/FuzzFiles.h"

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
    fuzzfiles::Check(totals.ItemCount >= 0 && totals.ThermogramCount <= totals.ItemCount);
    const std::string first = fuzzfiles::Path("first.vpr"), second = fuzzfiles::Path("second.vpr");
    fuzzfiles::Check(document.Save(first));

    // What the program wrote it reads whole, and writes the same again.
    VProjectDocument again;
    const VProjectLoadResult reloaded = again.Load(first);
    fuzzfiles::Check(reloaded.Ok && reloaded.Dropped == 0 && reloaded.Mended == 0 && reloaded.Unplaced == 0);
    fuzzfiles::Check(again.Totals().ItemCount == totals.ItemCount);
    fuzzfiles::Check(again.Save(second));
    fuzzfiles::Check(fuzzfiles::ReadBack(first) == fuzzfiles::ReadBack(second));
    return 0;
}
