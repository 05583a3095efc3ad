// Writes the seed corpora of the fuzz targets that read whole files and
// blocks as the program meets them: quirn_fuzz_seeds <corpus folder>
// (fuzz/corpus). Small on purpose: the sample project's items with tiny
// frames and no photo or memo, so that every seed runs fast.
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/project/ClipboardBlock.h"
#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "platform/base/Files.h"
#include "tools/DamagedProjects.h"
#include "tools/SampleProject.h"

namespace {

std::vector<std::unique_ptr<VRecord>> SmallRecords()
{
    auto records = SampleProject::MakeRecords("checklist.txt");
    for (auto& record : records) {
        auto* thermogram = dynamic_cast<VQuirnRecord*>(record.get());
        if (!thermogram) continue;
        thermogram->Foto.Clear();
        thermogram->Audio.Clear();
        while (thermogram->Frames.GetCount() > 2) thermogram->Frames.Delete(thermogram->Frames.GetCount() - 1);
        for (int i = 0; i < thermogram->Frames.GetCount(); ++i) {
            VFrame* frame = thermogram->Frames.GetFrame(i);
            frame->SetGeometry(6, 4, TRect(1, 1, 5, 3));
            for (std::size_t k = 0; k < frame->Samples.size(); ++k) frame->Samples[k] = std::uint16_t(8000 + 100 * k);
        }
    }
    return records;
}

std::string Bytes(const std::vector<byte>& v) { return std::string(v.begin(), v.end()); }

// A tagged object, or an object written as one (a record's info).
template <typename Written>
std::string Element(const Written& object)
{
    std::vector<byte> bytes(std::size_t(object.GetTagSize()));
    object.MakeTag(bytes.data(), int(bytes.size()));
    return Bytes(bytes);
}

// Two little-endian floats, as a recorded sequence keeps its external values.
std::string ExternalValues(float a, float b)
{
    std::string out(8, '\0');
    std::memcpy(out.data(), &a, 4);
    std::memcpy(out.data() + 4, &b, 4);
    return out;
}

bool Put(const std::string& folder, const std::string& name, const std::string& bytes)
{
    ForceDirectories(folder);
    if (WriteFileReplacing(folder + "/" + name, bytes)) return true;
    std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string corpus = argv[1];
    const auto records = SmallRecords();
    bool ok = true;

    // The project: every kind of item, also under the older signature.
    std::string project(ProjectSignature, 8);
    for (const auto& record : records) project += Bytes(MakeClipboardBlock(record.get()));
    ok &= Put(corpus + "/project_file", "small.vpr", project);
    ok &= Put(corpus + "/project_file", "older.vpr", "BRAQ QM2" + project.substr(8));
    ok &= Put(corpus + "/record_loader", "small.vpr", project);
    // Damaged lengths: a frame list that ends at its header, leaving its
    // frames in the record, and a root that swallows the items after it.
    std::string shortList = project;
    std::string listTag(4, '\0');
    TagStoreU32(reinterpret_cast<byte*>(listTag.data()), Tag::FRAMESLIST);
    if (const std::size_t list = shortList.find(listTag); list != std::string::npos)
        TagStoreU32(reinterpret_cast<byte*>(shortList.data()) + list + 4, 8);
    std::string swallowing = project;
    TagStoreU32(reinterpret_cast<byte*>(swallowing.data()) + 12, std::uint32_t(swallowing.size() - 8));
    for (const char* target : {"/project_file", "/record_loader"}) {
        ok &= Put(corpus + target, "short_frame_list.vpr", shortList);
        ok &= Put(corpus + target, "swallowing_root.vpr", swallowing);
    }
    // The other damage that puts frames and items out of their place, and a
    // file cut inside the sequence's second frame.
    DamagedProjects::SampleOffsets at;
    if (!DamagedProjects::FindOffsets(project, at)) {
        std::fprintf(stderr, "unexpected project bytes\n");
        return 1;
    }
    using DamagedProjects::Damage;
    const struct {
        const char* name;
        Damage damage;
        std::uint32_t amount;
    } damaged[] = {
        {"frame_list_below_header.vpr", Damage::ListLength, 5},
        {"frame_list_past_record.vpr", Damage::ListPastRecord, 40},
        {"record_frame_short.vpr", Damage::RecordShort, 1},
        {"record_and_list_frame_short.vpr", Damage::RecordAndListShort, 1},
        {"record_and_list_over_note.vpr", Damage::RecordAndListOverNote, 12},
        {"record_short_in_frame.vpr", Damage::RecordShortInFrame, 1},
        {"record_and_list_short_in_frame.vpr", Damage::RecordAndListShortInFrame, 0},
        {"record_short_and_cut.vpr", Damage::RecordShortAndCut, 1},
        {"frame_over_next.vpr", Damage::FrameOverNext, 0},
        {"record_short_in_broken_frame.vpr", Damage::RecordShortInBrokenFrame, 0},
        {"level_length_bit.vpr", Damage::LevelLengthBit, 0},
        {"type_length_bit.vpr", Damage::TypeLengthBit, 3},
    };
    for (const char* target : {"/project_file", "/record_loader"}) {
        for (const auto& d : damaged)
            ok &= Put(corpus + target, d.name, DamagedProjects::Damaged(project, at, d.damage, d.amount));
        ok &= Put(corpus + target, "cut_in_frame.vpr",
                  project.substr(0, at.SequenceList + 8 + at.FrameLength + at.FrameLength / 2));
    }

    // Camera data files: the header, then one thermogram.
    for (const auto& record : records)
        if (record->Info.Type == rtQuirn) {
            const std::string file = std::string("BRAQ\0\0\0\0", 8) + Bytes(MakeClipboardBlock(record.get()));
            ok &= Put(corpus + "/camera_file", record->Info.Name.Text() + ".qm3", file);
            ok &= Put(corpus + "/file_sync", record->Info.Name.Text() + ".qm3", file);
        }

    // Clipboard blocks: one per kind of item.
    for (const auto& record : records)
        ok &= Put(corpus + "/clipboard_block", "type" + std::to_string(record->Info.Type),
                  Bytes(MakeClipboardBlock(record.get())));

    // Hand-over texts.
    ok &= Put(corpus + "/hand_over", "two", "QUIRNQM1OpenFileList\r/home/u/a.vpr\r/home/u/b c.vpr");
    ok &= Put(corpus + "/hand_over", "empty", "QUIRNQM1OpenFileList\r\r\r\r");
    ok &= Put(corpus + "/hand_over", "other", "QUIRNQM1Something\r/x");

    // Settings files: the defaults, and one with a palette and a layout.
    TPreferences settings;
    ok &= Put(corpus + "/settings_file", "default.cfg", settings.SaveToBytes());
    TColor colours[PaletteEntry::ColourCount] = {};
    for (int i = 0; i < PaletteEntry::ColourCount; ++i) colours[i] = TColor(i * 0x010101);
    settings.AddPalette(colours, "Grey", 1000);
    settings.WindowLayoutPrefs[0] = {-40, 30, 5000, 700, 0, 1};
    ok &= Put(corpus + "/settings_file", "palette.cfg", settings.SaveToBytes());
    // Recorded sequences: two small frames with external values in and out
    // of range, and one with a non-frame element between frames.
    VFrame frame;
    frame.SetGeometry(6, 4, TRect(0, 0, 6, 4));
    for (std::size_t k = 0; k < frame.Samples.size(); ++k) frame.Samples[k] = std::uint16_t(7000 + 50 * k);
    const std::string marker = "BRAQ TMP";
    const std::string frameBytes = Element(frame);
    ok &= Put(corpus + "/sequence_file", "two_frames",
              marker + frameBytes + ExternalValues(21.5f, FLT_MAX) + frameBytes + ExternalValues(2000.0f, -32.0f));
    ok &= Put(corpus + "/sequence_file", "foreign_element",
              marker + frameBytes + ExternalValues(1.0f, 2.0f) + Element(VRecordInfo()) + ExternalValues(3.0f, 4.0f));
    // A kept sequence opens as a project.
    ok &= Put(corpus + "/project_file", "kept_sequence",
              marker + frameBytes + ExternalValues(21.5f, FLT_MAX) + frameBytes + ExternalValues(3.0f, 4.0f));
    return ok ? 0 : 1;
}
