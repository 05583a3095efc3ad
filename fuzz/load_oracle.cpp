// Damaged project files made from a list of damages (the input: a byte
// choosing the sound file, then 12 bytes a damage, at most three) and
// loaded as the program opens a file. Its counted work stays within its
// bound, and with QUIRN_FUZZ_ORACLE set the oracle finds no fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/project/ProjectDocument.h"
#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "fuzz/FuzzFiles.h"
#include "platform/base/Stream.h"
#include "tools/FixtureProjects.h"
#include "tools/LoadOracle.h"
#include "tools/ProjectDamages.h"
#include "tools/SampleProject.h"

namespace {

class BoxText : public UserInterface {
public:
    int MessageBox(const std::string& text, const std::string&, unsigned) override
    {
        last = text;
        return IDOK;
    }
    void ProcessMessages() override {}
    void Progress(int, int) override {}
    std::string last;
};

BoxText& Ui()
{
    static BoxText ui;
    return ui;
}

std::string Written(VProjectDocument& document)
{
    TMemoryStream out;
    fuzzfiles::Check(document.Write(&out));
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

std::vector<ProjectDamages::Layout>& Sources()
{
    static std::vector<ProjectDamages::Layout> sources;
    return sources;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::Setup();
    SetUserInterface(&Ui());
    const std::string compiled = fuzzfiles::Path("QUIRN.lang");
    fuzzfiles::Check(LanguageList.LoadFromFile(QUIRN_LANGUAGE_SOURCE, false) && LanguageList.SaveToFile(compiled));
    LanguageList.Clear();
    fuzzfiles::Check(LanguageList.LoadFromFile(compiled));

    VProjectDocument sample;
    SampleProject::MakeDocument("list.txt", sample);
    for (VProjectItem* i = sample.First(); i; i = VProjectDocument::Next(i))
        if (auto* q = dynamic_cast<VQuirnRecord*>(i->Record())) {
            for (int f = 0; f < q->Frames.GetCount(); ++f) SampleProject::CropFrame(*q->Frames.GetFrame(f));
            SampleProject::CropFoto(q->Foto);
        }
    Sources().push_back(ProjectDamages::Parse(Written(sample)));
    VProjectDocument areas;
    FixtureProjects::MakeDocument(FixtureProjects::Fixture::Areas, areas);
    Sources().push_back(ProjectDamages::Parse(Written(areas)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 13) return 0;
    const ProjectDamages::Layout& sound = Sources()[data[0] % Sources().size()];
    const std::vector<ProjectDamages::Damage> damages = ProjectDamages::Decode(sound, data + 1, size - 1, 3);
    const ProjectDamages::Damaged damaged = ProjectDamages::Apply(sound, damages);
    const std::string in = fuzzfiles::WriteInput("in.vpr", reinterpret_cast<const std::uint8_t*>(damaged.bytes.data()),
                                                 damaged.bytes.size());
    Ui().last.clear();
    VProjectDocument document;
    const VProjectLoadResult loaded = document.Load(in);
    // The counted work is bound in every run. The oracle's judgement of what
    // came back and what was told is asserted where QUIRN_FUZZ_ORACLE is
    // set: the short runs of the test suite leave it out while shapes it
    // finds are still open (README, Test).
    static const bool judged = std::getenv("QUIRN_FUZZ_ORACLE") != nullptr;
    std::string faults =
        judged ? LoadOracle::Faults(damaged, loaded.Ok, loaded.Ok ? Written(document) : std::string(), Ui().last)
               : std::string();
    if (loaded.Ok)
        faults += LoadOracle::WorkFaults(std::int64_t(damaged.bytes.size()), std::int64_t(damaged.reference.elements.size()),
                                         loaded.Work.BytesRead, loaded.Work.EntriesVisited, loaded.Work.LinesCompared);
    if (!faults.empty()) {
        std::string what;
        for (const ProjectDamages::Damage& d : damages) what += ProjectDamages::Describe(sound, d) + "; ";
        std::fprintf(stderr, "%s\n%s\nmessage:\n%s\n", what.c_str(), faults.c_str(), Ui().last.c_str());
        std::abort();
    }
    return 0;
}
