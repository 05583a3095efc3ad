// What the project window hands to the histogram, trend and line-profile
// holders: the values of the sample thermograms, the trend's value range
// and the sequence's current frame kept.
#include <QApplication>

#include <cfloat>

#include "core/settings/BuiltinPalettes.h"
#include "core/text/LanguageList.h"
#include "tests/view/ProjectWindowSupport.h"
#include "view/GraphData.h"

namespace {

// Opens the sample project in a real project window and checks what ShowHistogram, ShowLine and
// ShowTrend place in the three holders. SetUp registers the fixture's own holders in the global
// WindowRegistry, where the window looks for its targets. A test then picks a record with Select
// and, where an area matters, an area with SelectArea, before it asks for a graph. The expected
// values come from the same window and record (CalcStatistics, GetTemperature, Calib), so the
// tests check the hand-over and not the arithmetic behind it.
class GraphData : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        AddBuiltinPalettes(Preferences);
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs with w still null.
        ASSERT_TRUE(SampleProject::Write(dir.File("sample.vpr")));
        w = Open(dir.File("sample.vpr"));
        QApplication::processEvents();
        // Set again for each test, so a test may clear these pointers to try the case without
        // holders and leave the next one unaffected.
        WindowRegistry.Histogram = &histogram;
        WindowRegistry.Trend = &trend;
        WindowRegistry.LineProfile = &line;
        // Drops whatever was reported while the project opened: the trend test checks the first
        // report and the exact number of them.
        services.ProgressSeen.clear();
    }
    void TearDown() override
    {
        ProjectWindowTest::TearDown();
        // Preferences is shared by the whole test program, so the palettes added in SetUp are
        // taken out again.
        Preferences.Palettes.clear();
    }

    // Walks the whole tree and makes the node with exactly this text current. The loop does not
    // stop at a match, so of several equal names the last one wins. With no match the selection
    // stays as it was, and the record returned is the one selected before.
    VQuirnRecord* Select(const std::string& name)
    {
        for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n))
            if (NodeText(n).toStdString() == name) w->TreeView->setCurrentItem(n);
        return w->GetSelectedRecord();
    }
    // Writes the choice straight into the record, which is why the window needs the full refresh
    // afterwards. An index of -1 means that no area is selected.
    void SelectArea(VQuirnRecord* record, int index)
    {
        record->Areas.Selected = index;
        w->Refresh(rfAll);
    }

    TMDIChild* w = nullptr;
    VHistogramHolder histogram;
    VTrendHolder trend;
    VLineHolder line;
};

}  // namespace

TEST_F(GraphData, HistogramAndProfileHandOverTheValuesAndReplaceWhatWasHeld)
{
    VQuirnRecord* still = Select("IR000001");
    ASSERT_TRUE(still);
    SelectArea(still, -1);
    // The argument chooses the source: true counts the whole image, false the selected area, which
    // does not exist yet.
    EXPECT_FALSE(w->ShowHistogram(false)) << "no area";
    EXPECT_FALSE(w->ShowLine());
    ASSERT_TRUE(w->ShowHistogram(true));
    ASSERT_TRUE(histogram.Record);
    VStatistics whole;
    ASSERT_TRUE(w->CalcStatistics(nullptr, nullptr, whole));
    EXPECT_EQ(histogram.Record->Count, whole.ValidPoints);
    EXPECT_EQ(histogram.Title, still->Info.GetTitle());
    EXPECT_EQ(histogram.Record->Settings.RangeLow, still->Calib.TMin);
    EXPECT_EQ(histogram.Record->Settings.RangeHigh, still->Calib.TMax);
    EXPECT_EQ(histogram.Record->Settings.PaletteId, still->ViewParams.PaletteId);

    // The box area: its pixels only; the record held before is replaced.
    SelectArea(still, 0);
    ASSERT_TRUE(w->ShowHistogram(false));
    VStatistics box;
    ASSERT_TRUE(w->CalcStatistics(nullptr, still->Areas.GetArea(0), box));
    EXPECT_EQ(histogram.Record->Count, box.ValidPoints);
    EXPECT_EQ(histogram.Title,
              still->Areas.GetArea(0)->GetDescription() + " " + LanguageText(9909139) + " " + still->Info.GetTitle());
    // Equal counts alone could come from the wrong pixels, so the smallest value held is also
    // compared with the area's minimum.
    float lowest = FLT_MAX;
    for (float v : histogram.Record->Values) lowest = std::min(lowest, v);
    EXPECT_EQ(lowest, box.Min);

    // The line: every pixel along it in order, the value range from the
    // calibration; a second profile replaces the first.
    EXPECT_FALSE(w->ShowLine()) << "the box is no line";
    SelectArea(still, 2);
    ASSERT_TRUE(w->ShowLine());
    ASSERT_TRUE(line.Profile);
    // Kept only to compare addresses after the second ShowLine. It must not be dereferenced there,
    // as the holder has let go of that profile by then.
    const VLineGraphRecord* first = line.Profile.get();
    // Both ends of the line belong to the profile: x from 40 to 360 gives 321 points, and
    // LastIndex is 320.
    EXPECT_EQ(line.Profile->Count, 360 - 40 + 1);
    EXPECT_EQ(line.Profile->Points.front().Pos, TPoint(40, SampleProject::ObjectCentreY));
    EXPECT_EQ(line.Profile->Points.back().Pos, TPoint(360, SampleProject::ObjectCentreY));
    // The line is horizontal and starts at x = 40, so the point for column x has the index x - 40.
    EXPECT_EQ(line.Profile->Points[std::size_t(SampleProject::ObjectCentreX - 40)].Temp,
              w->GetTemperature(SampleProject::ObjectCentreX, SampleProject::ObjectCentreY));
    EXPECT_EQ(line.Profile->Settings.LastIndex, line.Profile->Count - 1);
    EXPECT_EQ(line.Profile->Settings.ChartHigh, still->Calib.TMax);
    // Moves the line's right end from x = 360 to x = 200, so the new profile must have 161 points.
    still->Areas.GetArea(2)->Values[2] = 200;
    ASSERT_TRUE(w->ShowLine());
    EXPECT_NE(line.Profile.get(), first);
    EXPECT_EQ(line.Profile->Count, 200 - 40 + 1);

    // Without the holders nothing is handed over.
    WindowRegistry.Histogram = nullptr;
    WindowRegistry.LineProfile = nullptr;
    EXPECT_FALSE(w->ShowHistogram(true));
    EXPECT_FALSE(w->ShowLine());
}

TEST_F(GraphData, SequenceTrendHandsOnePointPerFrameAndKeepsTheCurrentFrame)
{
    VQuirnRecord* sequence = Select("IR000002");
    ASSERT_TRUE(sequence);
    // Reading the trend has to visit each frame. Starting from frame 5, and not from the first,
    // shows that the position is put back and not merely reset.
    sequence->Frames.SetCurrentIndex(5);
    ASSERT_TRUE(w->ShowTrend(true, nullptr));
    EXPECT_EQ(sequence->Frames.GetCurrentIndex(), 5);
    // Fatal on a mismatch, because the checks below index the entries and take the first and last
    // of them.
    ASSERT_EQ(int(trend.Entries.size()), SampleProject::SequenceFrames);
    ASSERT_EQ(trend.Titles.size(), trend.Entries.size());
    for (std::size_t i = 0; i < trend.Entries.size(); ++i) {
        EXPECT_TRUE(trend.Entries[i].Valid);
        // A sequence has no camera temperatures of its own: none are drawn.
        EXPECT_EQ(trend.Entries[i].TFpa, FLT_MAX);
        EXPECT_EQ(trend.Titles[i], sequence->Info.GetTitle());
    }
    // The object heats up: the hottest pixel of the last frame is warmer.
    EXPECT_GT(trend.Entries.back().Maximum, trend.Entries.front().Maximum + 30);
    EXPECT_EQ(trend.FirstTime, trend.Entries.front().Time);
    EXPECT_EQ(trend.LastTime, trend.Entries.back().Time);
    EXPECT_EQ(trend.Title, LanguageText(9909229));
    EXPECT_EQ(trend.RangeLow, sequence->Calib.TMin);
    EXPECT_EQ(trend.RangeHigh, sequence->Calib.TMax);
    // There are two reports more than frames: the first is 0, the one at index SequenceFrames is
    // 97, and the closing one is -1.
    ASSERT_EQ(services.ProgressSeen.size(), std::size_t(SampleProject::SequenceFrames + 2));
    EXPECT_EQ(services.ProgressSeen.front(), 0);
    EXPECT_EQ(services.ProgressSeen[std::size_t(SampleProject::SequenceFrames)], 97);
    EXPECT_EQ(services.ProgressSeen.back(), -1);

    // One frame, or one record in a list, is no trend.
    VQuirnRecord* still = Select("IR000001");
    EXPECT_FALSE(w->ShowTrend(true, nullptr));
    std::vector<VQuirnRecord*> one{still};
    EXPECT_FALSE(w->ShowTrend(true, &one));

    // Over a list: each record's current frame, with the camera temperatures.
    std::vector<VQuirnRecord*> two{still, sequence};
    ASSERT_TRUE(w->ShowTrend(true, &two));
    ASSERT_EQ(trend.Entries.size(), 2u);
    EXPECT_EQ(trend.Titles[1], sequence->Info.GetTitle());
    // The sequence stands second in the list, so entry 1 is compared with its current frame. The
    // cast matters because the entry holds the temperature as a float.
    EXPECT_EQ(trend.Entries[1].TFpa, float(sequence->Frames.GetCurrentFrame()->TFpa));
    EXPECT_EQ(trend.Entries[1].TRmt, trend.Entries[1].TSht - trend.Entries[1].TCas);
}

TEST_F(GraphData, ATrendBelowZeroIsWidenedByATenthOfItsSpanEachSide)
{
    VQuirnRecord* sequence = Select("IR000002");
    ASSERT_TRUE(sequence);
    // Uniform frames from -9 to -6 degrees.
    const int n = sequence->Frames.GetCount();
    for (int i = 0; i < n; ++i) {
        VFrame* frame = sequence->Frames.GetFrame(i);
        // Runs evenly from -9 at the first frame to -6 at the last. Dividing by n - 1 needs at
        // least two frames.
        const float t = -9.0f + 3.0f * float(i) / float(n - 1);
        // Samples are whole raw numbers, so the temperatures read back can differ slightly from t.
        // The extremes are therefore taken from the entries below instead of being assumed to be
        // -9 and -6.
        for (std::uint16_t& s : frame->Samples) s = std::uint16_t(sequence->TempToRaw(t));
    }
    ASSERT_TRUE(w->ShowTrend(true, nullptr));
    float lowest = FLT_MAX, highest = -FLT_MAX;
    for (const TrendSample& p : trend.Entries) {
        lowest = std::min(lowest, p.Minimum);
        highest = std::max(highest, p.Maximum);
    }
    EXPECT_LT(highest, 0.0f);
    // Makes sure the ramp survived the conversion to raw samples; with a span near zero the
    // widening checked next would prove little.
    EXPECT_GT(highest - lowest, 2.0f);
    const float span = highest - lowest;
    // With exact extremes of -9 and -6 the span is 3, so the range shown would run from -9.3 to
    // -5.7.
    EXPECT_FLOAT_EQ(trend.View.SubRangeMin, lowest - 0.1f * span);
    EXPECT_FLOAT_EQ(trend.View.SubRangeMax, highest + 0.1f * span);
    EXPECT_EQ(trend.View.PaletteId, sequence->ViewParams.PaletteId);
}
