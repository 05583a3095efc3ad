// A load stopped from one of the events it lets through (a close of its
// window): it reads nothing more, whichever walk it was in, keeps and tells
// nothing, and the same document loads whole afterwards.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/project/ProjectDocument.h"
#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "platform/base/Files.h"
#include "tests/support/EnglishLanguage.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TempDir.h"
#include "tools/SampleProject.h"

namespace {

// A file that cannot be loaded comes back as an empty string.
std::string FileBytes(const std::string& name)
{
    TMemoryStream stream;
    if (!stream.LoadFromFile(name)) return {};
    return std::string(reinterpret_cast<const char*>(stream.Memory()), std::size_t(stream.Size()));
}

}  // namespace

TEST(ProjectLoadStop, AStopFromAnEventEndsTheLoadAtItsNextRead)
{
    LanguageList.Clear();
    LoadEnglishLanguage();
    TempDir dir;
    constexpr int kFrames = 120, kDamaged = 80;
    using Damage = SampleProject::SequenceDamage;
    // The damage value counts only where damaged is true; the sound case carries InfoLengthZero
    // just to fill the field.
    const struct {
        const char* what;
        bool damaged;
        Damage damage;
    } cases[] = {
        {"a sound sequence, read part by part", false, Damage::InfoLengthZero},
        {"info length 0", true, Damage::InfoLengthZero},
        {"calibration 8 bytes long", true, Damage::CalibLengthLong},
        {"4 KiB zeroed across two frames", true, Damage::ZeroedAcrossFrames},
        {"a frame's length 64 KiB long", true, Damage::FrameLengthLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir.File("long.vpr");
        ASSERT_TRUE(SampleProject::WriteLongSequence(name, kFrames, 160, 120));
        if (c.damaged) {
            ASSERT_TRUE(SampleProject::DamageLongSequence(name, c.damage, kDamaged));
        }
        // Taken after the damage is done, so the later comparison shows whether the stopped load
        // changed the file.
        const std::string bytes = FileBytes(name);

        ScriptedUi ui;
        VProjectDocument document;
        // Stopped at the load's first pass of events, where the progress
        // shown last tells how far it had read.
        int shownAtStop = -1;
        std::size_t progressAtStop = 0;
        // Runs inside Load. The first call sets shownAtStop to 0 or more, so later calls return at
        // once and StopLoad is asked for a single time.
        ui.onPump = [&] {
            if (shownAtStop >= 0) return;
            // Entries with a max of 0 carry no position: the pair (0, 0) is how the progress is
            // ended.
            for (const auto& [position, max] : ui.progress)
                if (max > 0) shownAtStop = std::max(shownAtStop, position);
            // If no position was shown before the first event, the -1 is raised to 0; otherwise
            // the assertion after the load would take it for an event that did not come.
            shownAtStop = std::max(shownAtStop, 0);
            progressAtStop = ui.progress.size();
            document.StopLoad();
        };
        const VProjectLoadResult stopped = document.Load(name);
        ASSERT_GE(shownAtStop, 0) << "the load gave way to no event";
        EXPECT_TRUE(stopped.Stopped);
        EXPECT_FALSE(stopped.Ok);
        EXPECT_EQ(stopped.FailText, 0);
        EXPECT_TRUE(document.Empty());
        EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
        EXPECT_LT(shownAtStop, 100);
        // Looks just at the progress added after the stop. A repeat of the same position is
        // allowed, a higher one means that more was read.
        for (std::size_t i = progressAtStop; i < ui.progress.size(); ++i) {
            if (ui.progress[i].second > 0) {
                EXPECT_LE(ui.progress[i].first, shownAtStop) << "read on after the stop";
            }
        }
        EXPECT_EQ(ui.progress.back(), std::make_pair(0, 0)) << "the progress is not ended";
        EXPECT_EQ(FileBytes(name), bytes);

        // The next load of the same document is not stopped.
        ui.onPump = nullptr;
        // Boxes are counted again after the second load, so the count must start from none.
        ui.boxes.clear();
        const VProjectLoadResult whole = document.Load(name);
        EXPECT_TRUE(whole.Ok);
        EXPECT_FALSE(whole.Stopped);
        ASSERT_EQ(document.TopCount(), 1);
        ASSERT_EQ(document.Top(0)->ChildCount(), 1);
        const auto* sequence = dynamic_cast<const VQuirnRecord*>(document.Top(0)->Child(0)->Record());
        ASSERT_TRUE(sequence);
        // Damage may cost up to two of the 120 frames, so 118 are enough.
        EXPECT_GE(sequence->Frames.GetCount(), kFrames - 2);
        // A damaged document is told of in one box, a sound one in none. The stopped load before
        // it showed no box in either case.
        EXPECT_EQ(ui.boxes.size(), c.damaged ? 1u : 0u);
    }
    LanguageList.Clear();
}
