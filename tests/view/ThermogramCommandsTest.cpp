// The thermogram view's commands in a project window on the sample project,
// run through their menu items and sequence buttons with the record choice
// and the answers scripted.
#include <QApplication>
#include <QMenu>
#include <QToolButton>

#include <cfloat>
#include <cstring>
#include <fstream>
#include <functional>

#include "core/settings/BuiltinPalettes.h"
#include "platform/base/Bmp.h"
#include "platform/base/Files.h"
#include "platform/forms/PaintBox.h"
#include "tests/support/SourceDir.h"
#include "tests/support/ThreadReads.h"
#include "tests/view/ProjectWindowSupport.h"
#include "view/ViewCommands.h"

class ThermogramCommands : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        Preferences.Palettes.clear();
        AddBuiltinPalettes(Preferences);
        file = dir.File("sample.vpr");
        ASSERT_TRUE(SampleProject::Write(file));
        w = Open(file);
        w->resize(900, 600);
        QApplication::processEvents();
        Select("IR000001");
    }
    void TearDown() override
    {
        ProjectWindowTest::TearDown();
        Preferences.Palettes.clear();
    }

    TTreeNode* Node(const std::string& name) const
    {
        for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n))
            if (NodeText(n).toStdString() == name) return n;
        return nullptr;
    }
    VQuirnRecord* Select(const std::string& name)
    {
        TTreeNode* node = Node(name);
        EXPECT_TRUE(node) << name;
        if (node) w->TreeView->setCurrentItem(node);
        return w->GetSelectedRecord();
    }
    void Run(const std::string& item)
    {
        w->Refresh(rfMenu);
        QAction* action = w->MenuItem(item);
        ASSERT_TRUE(action) << item;
        ASSERT_TRUE(action->isEnabled()) << item;
        action->trigger();
    }
    // The record choice answers with the named items.
    void Choose(const std::vector<std::string>& names)
    {
        WindowRegistry.Main.SelectRecords = [this, names](TMDIChild&, RecordChoiceFlags flags) {
            choiceFlags.push_back(flags);
            std::vector<VRecord*> records;
            for (const std::string& name : names) records.push_back(Node(name)->Record());
            return std::optional<std::vector<VRecord*>>(records);
        };
    }

    std::string file;
    TMDIChild* w = nullptr;
    std::vector<RecordChoiceFlags> choiceFlags;
};

TEST_F(ThermogramCommands, ZoomItemsMoveTheWindowsZoom)
{
    Run("VViewZoomInItem");
    EXPECT_EQ(w->ZoomState.Zoom, 125);
    Run("VViewZoomOutItem");
    Run("VViewZoomOutItem");
    EXPECT_EQ(w->ZoomState.Zoom, 80);
    w->ZoomState.XPos = 0;
    Run("VViewZoomCenterItem");
    EXPECT_EQ(w->ZoomState.XPos, 50);
    EXPECT_EQ(w->ZoomState.Zoom, 80);
    Run("VViewZoom100Item");
    EXPECT_EQ(w->ZoomState.Zoom, 100);
    Run("VViewZoomFullItem");
    const VFrame* frame = w->GetSelectedRecord()->GetCurrentFrame();
    EXPECT_EQ(w->ZoomState.Zoom,
              ZoomToFit({}, w->ScanPaintBox->Width(), w->ScanPaintBox->Height(), frame->Width, frame->Height).Zoom);
    // The still image's first area is selected: the zoom goes to its bounds.
    ASSERT_TRUE(w->GetSelectedArea());
    Run("VViewZoomAreaItem");
    EXPECT_GT(w->ZoomState.Zoom, 100);
    EXPECT_FALSE(w->Modified);
}

// The palette and its range are saved with the thermogram: each command that
// changes them is a change that the close asks about, and the answer Yes
// writes it into the file.
TEST_F(ThermogramCommands, PaletteChangesAreKeptOrAskedForAtTheClose)
{
    const struct {
        const char* what;
        std::function<void()> gesture;
    } cases[] = {
        {"a palette chosen", [this] { w->MenuItem("VPaletteSelectItem")->menu()->actions().back()->trigger(); }},
        {"the next palette", [this] { w->MenuItem("VPaletteNextItem")->trigger(); }},
        {"the range adjusted", [this] { Run("VPaletteAutoItem"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(w->Modified);
        const VViewParams before = w->GetSelectedRecord()->ViewParams;
        c.gesture();
        const VViewParams after = w->GetSelectedRecord()->ViewParams;
        ASSERT_TRUE(before.PaletteId != after.PaletteId || before.SubRangeMin != after.SubRangeMin);
        services.Boxes.clear();
        services.Answers.push_back(IDCANCEL);
        const QPointer<TMDIChild> alive(w);
        w->Close();
        Flush();
        ASSERT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920129)});
        ASSERT_TRUE(alive) << "Cancel keeps the window";
        services.Answers.push_back(IDYES);
        w->Close();
        Flush();
        w = Open(file);
        QApplication::processEvents();
        const VViewParams saved = Select("IR000001")->ViewParams;
        EXPECT_EQ(saved.PaletteId, after.PaletteId);
        // The file keeps the range in tenths.
        EXPECT_NEAR(saved.SubRangeMin, after.SubRangeMin, 0.05f);
        EXPECT_NEAR(saved.SubRangeMax, after.SubRangeMax, 0.05f);
    }
}

TEST_F(ThermogramCommands, PalettesSelectStepAndAdjust)
{
    VQuirnRecord* record = w->GetSelectedRecord();
    const int first = Preferences.Palettes.front().Id, last = Preferences.Palettes.back().Id;
    QMenu* select = w->MenuItem("VPaletteSelectItem")->menu();
    select->actions().front()->trigger();
    EXPECT_EQ(record->ViewParams.PaletteId, first);
    // The hidden items of the main window's keys.
    w->MenuItem("VPalettePreviousItem")->trigger();
    EXPECT_EQ(record->ViewParams.PaletteId, last);
    w->MenuItem("VPaletteNextItem")->trigger();
    EXPECT_EQ(record->ViewParams.PaletteId, first);

    // Adjust fits the range to the statistics, widened by 2 % each side.
    ASSERT_TRUE(w->Statistics.Valid);
    const float lo = w->Statistics.Min, hi = w->Statistics.Max;
    Run("VPaletteAutoItem");
    EXPECT_NEAR(record->ViewParams.SubRangeMin, lo - 0.02f * (hi - lo), 1e-3);
    EXPECT_NEAR(record->ViewParams.SubRangeMax, hi + 0.02f * (hi - lo), 1e-3);
    // Statistics without a value leave the range alone.
    record->ViewParams.SubRangeMin = 1;
    w->Statistics.Valid = false;
    w->VPaletteAutoItemClick();
    EXPECT_EQ(record->ViewParams.SubRangeMin, 1);
    // The palette and its range are saved with the thermogram.
    EXPECT_TRUE(w->Modified);
}

TEST_F(ThermogramCommands, PaletteGroupCommandsAskAndClampToEachCalibration)
{
    VQuirnRecord* still = w->GetSelectedRecord();
    VQuirnRecord* sequence = static_cast<VQuirnRecord*>(Node("IR000002")->Record());
    w->Refresh(rfMenu);
    // Both need the record choice.
    EXPECT_FALSE(w->MenuItem("VPaletteCopyItem")->isEnabled());
    Choose({"IR000001", "IR000002"});

    // Declined: nothing changes.
    still->ViewParams.PaletteId = Preferences.Palettes[2].Id;
    still->ViewParams.SubRangeMin = still->Calib.TMin - 50;
    still->ViewParams.SubRangeMax = FLT_MAX;
    // The set-up's own change of the shown thermogram is not the commands'.
    w->Refresh(rfMenu);
    w->Modified = false;
    services.Answers = {IDCANCEL};
    Run("VPaletteCopyItem");
    EXPECT_NE(sequence->ViewParams.PaletteId, Preferences.Palettes[2].Id);
    EXPECT_FALSE(w->Modified);
    services.ProgressSeen.clear();
    Run("VPaletteCopyItem");
    EXPECT_EQ(BoxTexts().back(), LanguageText(9920259));
    EXPECT_EQ(sequence->ViewParams.PaletteId, Preferences.Palettes[2].Id);
    EXPECT_EQ(sequence->ViewParams.SubRangeMin, sequence->Calib.TMin);
    // No value stays no value.
    EXPECT_EQ(sequence->ViewParams.SubRangeMax, FLT_MAX);
    EXPECT_EQ(services.ProgressSeen, (std::vector<int>{0, 0, 50, -1}));
    EXPECT_TRUE(w->Modified);

    // Adjust group: the range of both images' whole statistics.
    VStatistics a, b;
    ASSERT_TRUE(w->CalcStatistics(still, nullptr, a));
    ASSERT_TRUE(w->CalcStatistics(sequence, nullptr, b));
    Run("VPaletteAutoGroupItem");
    EXPECT_EQ(BoxTexts().back(), LanguageText(9920269));
    for (VQuirnRecord* r : {still, sequence}) {
        EXPECT_FLOAT_EQ(r->ViewParams.SubRangeMin, std::max(std::min(a.Min, b.Min), r->Calib.TMin));
        EXPECT_FLOAT_EQ(r->ViewParams.SubRangeMax, std::min(std::max(a.Max, b.Max), r->Calib.TMax));
    }
    for (const RecordChoiceFlags& f : choiceFlags) EXPECT_TRUE(f.First);
}

TEST_F(ThermogramCommands, MeasureParamsCopyRefreshesEveryWindow)
{
    VQuirnRecord* still = w->GetSelectedRecord();
    VQuirnRecord* sequence = static_cast<VQuirnRecord*>(Node("IR000002")->Record());
    still->MeasureParams.Emis = 0.61f;
    still->MeasureParams.Dist = 7.5f;
    int refreshes = 0;
    WindowRegistry.Main.RefreshAll = [&] { ++refreshes; };
    Choose({"IR000002"});
    services.ProgressSeen.clear();
    Run("VImageMeasureParamsCopyItem");
    EXPECT_FALSE(choiceFlags.at(0).First);
    EXPECT_FLOAT_EQ(sequence->MeasureParams.Emis, 0.61f);
    EXPECT_FLOAT_EQ(sequence->MeasureParams.Dist, 7.5f);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(services.ProgressSeen, (std::vector<int>{0, -1}));
    EXPECT_TRUE(w->Modified);
    EXPECT_TRUE(services.Boxes.empty());
}

TEST_F(ThermogramCommands, FramesStepCopyAndGo)
{
    VQuirnRecord* sequence = Select("IR000002");
    ASSERT_EQ(sequence->Frames.GetCount(), SampleProject::SequenceFrames);
    for (int i = 0; i < 11; ++i) w->SeqNextBtn->click();
    EXPECT_EQ(sequence->Frames.GetCurrentIndex(), 11);
    Run("VImageSequencePreviousItem");
    Run("VImageSequenceNextItem");
    EXPECT_EQ(sequence->Frames.GetCurrentIndex(), 11);

    // The copy goes in beside the sequence, unselected.
    w->SeqCopyBtn->click();
    TTreeNode* copy = Node("IR000002 (0012)");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Parent(), Node("IR000002")->Parent());
    EXPECT_EQ(w->GetSelectedRecord(), sequence);
    auto* copied = static_cast<VQuirnRecord*>(copy->Record());
    EXPECT_EQ(copied->Frames.GetCount(), 1);
    EXPECT_DOUBLE_EQ(copied->Info.DateTime, sequence->Frames.GetFrame(11)->DateTime);
    EXPECT_TRUE(w->Modified);

    // Copy all: declined, then every frame.
    services.Answers = {IDCANCEL};
    Run("VImageSequenceCopyAllItem");
    EXPECT_FALSE(Node("IR000002 (0001)"));
    Run("VImageSequenceCopyAllItem");
    EXPECT_EQ(BoxTexts().back(), LanguageText(9920629));
    EXPECT_TRUE(Node("IR000002 (0001)"));
    EXPECT_TRUE(Node("IR000002 (0036)"));

    // Remove frame down to two, then one: the sequence bar goes.
    while (sequence->Frames.GetCount() > 2) w->SeqDeleteBtn->click();
    EXPECT_TRUE(w->SeqButtonsPanel->isVisibleTo(w->Panel2));
    services.Answers = {IDCANCEL};
    w->SeqDeleteBtn->click();
    EXPECT_EQ(sequence->Frames.GetCount(), 2);
    EXPECT_EQ(BoxTexts().back(), LanguageText(9920339));
    w->SeqDeleteBtn->click();
    EXPECT_EQ(sequence->Frames.GetCount(), 1);
    EXPECT_FALSE(w->SeqButtonsPanel->isVisibleTo(w->Panel2));
    // One frame is never removed.
    const std::size_t boxes = services.Boxes.size();
    w->VImageSequenceRemoveItemClick();
    EXPECT_EQ(sequence->Frames.GetCount(), 1);
    EXPECT_EQ(services.Boxes.size(), boxes);
}

TEST_F(ThermogramCommands, PhotoLoadSaveRemoveAndMemo)
{
    VQuirnRecord* record = w->GetSelectedRecord();
    ASSERT_TRUE(record->Foto.HasData());
    const std::vector<std::uint8_t> before = record->Foto.Data;

    // Saved as a bitmap file.
    services.FileAnswers.push_back({{dir.File("photo.bmp")}});
    Run("VImageFotoSaveItem");
    EXPECT_EQ(services.FileDialogsAsked.back().Title, LanguageText(122407));
    TBmpImage saved;
    ASSERT_TRUE(LoadBmpFile(dir.File("photo.bmp"), saved));
    EXPECT_EQ(saved.Width, record->Foto.Width);

    // A file that is no bitmap: the photo stays, and so does Modified.
    dir.Write("broken.bmp", "BM not really");
    services.FileAnswers.push_back({{dir.File("broken.bmp")}});
    Run("VImageFotoLoadItem");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(9920369), LanguageText(9920379)}));
    EXPECT_EQ(services.FileDialogsAsked.back().Filter,
              "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
              "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
    EXPECT_EQ(record->Foto.Data, before);
    EXPECT_FALSE(w->Modified);

    // Declining the replacement asks for no file.
    services.Answers = {IDCANCEL};
    const std::size_t dialogs = services.FileDialogsAsked.size();
    Run("VImageFotoLoadItem");
    EXPECT_EQ(services.FileDialogsAsked.size(), dialogs);

    TBmpImage image;
    image.SetSize(4, 3);
    image.SetPixel(1, 2, 0x00FF8000);
    ASSERT_TRUE(SaveBmpFile(dir.File("new.bmp"), image, 24));
    services.FileAnswers.push_back({{dir.File("new.bmp")}});
    Run("VImageFotoLoadItem");
    EXPECT_EQ(record->Foto.Width, 4);
    EXPECT_EQ(record->Foto.GetPixel(1, 2), 0x00FF8000u);
    EXPECT_TRUE(w->Modified);

    services.Answers = {IDCANCEL};
    Run("VImageFotoRemoveItem");
    EXPECT_TRUE(record->Foto.HasData());
    Run("VImageFotoRemoveItem");
    EXPECT_FALSE(record->Foto.HasData());
    w->Refresh(rfMenu);
    EXPECT_FALSE(w->MenuItem("VImageFotoSaveItem")->isEnabled());

    ASSERT_TRUE(record->Audio.HasSamples());
    Run("VImageAudioRemoveItem");
    EXPECT_EQ(BoxTexts().back(), LanguageText(9920319));
    EXPECT_FALSE(record->Audio.HasSamples());
}

namespace {

std::string PhotoFixture(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileToString(std::string(QuirnSourceDir()) + "/" + path, bytes)) << path;
    return bytes;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
std::uint64_t StatusKb(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1));
    return 0;
}

}  // namespace

// Metafile photos through Image > Photo > Load: a bitmap in a WMF comes
// through; a picture whose header bounds are empty gets its frame's size or
// is refused, never a photo of a pixel; and a drawing of 340,000 lines (its
// reader takes far longer than the program waits) neither holds the window
// thread busy nor grows the program: the reader process draws, the program
// only waits for a bounded bitmap.
TEST_F(ThermogramCommands, MetafilePhotosKeepBitmapsAndAHugeOneStaysInItsReader)
{
    VQuirnRecord* record = w->GetSelectedRecord();
    ASSERT_TRUE(record->Foto.HasData());
    services.FileAnswers.push_back({{std::string(QuirnSourceDir()) + "/tests/fixtures/photo/raster.wmf"}});
    Run("VImageFotoLoadItem");
    ASSERT_EQ(record->Foto.Width, 64);
    ASSERT_EQ(record->Foto.Height, 48);
    EXPECT_EQ(record->Foto.GetPixel(12, 10), 0xFF0000u);
    EXPECT_EQ(record->Foto.GetPixel(52, 38), 0xFFFF00u);

    // The bounds (offset 8) empty: the frame (offset 24, 0.01 mm) sizes it.
    std::string empty = PhotoFixture("tests/fixtures/photo/photo.emf");
    const std::int32_t none[4] = {0, 0, -1, -1};
    std::memcpy(empty.data() + 8, none, sizeof none);
    dir.Write("empty-bounds.emf", empty);
    services.FileAnswers.push_back({{dir.File("empty-bounds.emf")}});
    Run("VImageFotoLoadItem");
    EXPECT_NEAR(record->Foto.Width, 64, 2);
    EXPECT_NEAR(record->Foto.Height, 48, 2);
    // With the frame empty as well: refused, the photo stays.
    std::memcpy(empty.data() + 24, none, sizeof none);
    dir.Write("empty-frame.emf", empty);
    const std::vector<std::uint8_t> before = record->Foto.Data;
    services.FileAnswers.push_back({{dir.File("empty-frame.emf")}});
    Run("VImageFotoLoadItem");
    EXPECT_EQ(BoxTexts().back(), LanguageText(9920379));
    EXPECT_EQ(record->Foto.Data, before);
    const std::size_t boxes = BoxTexts().size();

    // The window thread hands the file over and waits: of its 10 MiB it
    // reads no more than the check of its first bytes, and draws nothing.
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const std::uint64_t resident = StatusKb("VmRSS");
    const long long read = ThreadBytesRead();
    ASSERT_GE(read, 0) << "the thread's reads are not told";
    services.FileAnswers.push_back({{std::string(QuirnSourceDir()) + "/fuzz/corpus/metafile/lines-340000.emf"}});
    Run("VImageFotoLoadItem");
    EXPECT_LE(ThreadBytesRead() - read, 1 << 20);
    // Signed: the counts lag a little behind each other.
    EXPECT_LE(std::int64_t(StatusKb("VmHWM")) - std::int64_t(resident), 100 * 1024);
    // Ended either way: a photo of its own size, or the message and the
    // photo there was.
    if (BoxTexts().size() == boxes + 2) {
        EXPECT_EQ(BoxTexts().back(), LanguageText(9920379));
        EXPECT_EQ(record->Foto.Data, before);
    } else {
        EXPECT_EQ(record->Foto.Width, 2000);
        EXPECT_EQ(record->Foto.Height, 1500);
    }
}

TEST_F(ThermogramCommands, FlipsAndRotationsNeedAFrame)
{
    VQuirnRecord* record = w->GetSelectedRecord();
    const VFrame original = *record->GetCurrentFrame();
    bool ok = false;
    Run("VImageTransformFlipHItem");
    EXPECT_EQ(record->GetCurrentFrame()->GetPixel(original.Width - 1, 0, ok), original.GetPixel(0, 0, ok));
    EXPECT_TRUE(w->Modified);
    Run("VImageTransformRotateLItem");
    EXPECT_EQ(record->GetCurrentFrame()->Width, original.Height);
    Run("VImageTransformRotateRItem");
    Run("VImageTransformFlipVItem");
    Run("VImageTransformFlipVItem");
    Run("VImageTransformFlipHItem");
    EXPECT_EQ(record->GetCurrentFrame()->Samples, original.Samples);

    // A thermogram without frames is left alone.
    auto empty = std::make_unique<VQuirnRecord>();
    empty->Info.Name.Set("Empty");
    std::unique_ptr<VRecord> item = std::move(empty);
    ASSERT_TRUE(w->AddItem(item, true));
    w->Modified = false;
    w->VImageTransformRotateLItemClick();
    EXPECT_FALSE(w->Modified);
}

TEST_F(ThermogramCommands, AveragingAddsTheMeanOfTheChosenFrames)
{
    w->Refresh(rfMenu);
    EXPECT_FALSE(w->MenuItem("VImageDataAverageItem")->isEnabled());
    services.Clock.now = EncodeDateTime(2026, 5, 1, 12, 0, 0, 0);
    Choose({"IR000001"});
    Run("VImageDataAverageItem");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(9920519)}));

    // The still and a copy of it, shifted by 100 counts.
    VQuirnRecord* still = w->GetSelectedRecord();
    auto shifted = std::make_unique<VQuirnRecord>(*still);
    shifted->Info.Name.Set("Shifted");
    ShiftRawSamples(*shifted, 100);
    std::unique_ptr<VRecord> item = std::move(shifted);
    ASSERT_TRUE(w->AddItem(item, false));
    Choose({"IR000001", "Shifted", "Inspection notes"});
    services.Boxes.clear();
    services.ProgressSeen.clear();
    Run("VImageDataAverageItem");
    EXPECT_TRUE(services.Boxes.empty());
    VQuirnRecord* average = w->GetSelectedRecord();
    ASSERT_NE(average, still);
    EXPECT_EQ(average->Info.Name.Text(), LanguageText(9920549));
    EXPECT_DOUBLE_EQ(average->Info.DateTime, services.Clock.now);
    bool ok = false;
    const VFrame& frame = *still->GetCurrentFrame();
    EXPECT_EQ(average->GetCurrentFrame()->GetPixel(5, 7, ok), frame.GetPixel(5, 7, ok) + 50);
    EXPECT_EQ(services.ProgressSeen, (std::vector<int>{0, 0, 50, -1}));

    // Different calibrations: said, and nothing added.
    static_cast<VQuirnRecord*>(Node("Shifted")->Record())->Calib.TMin -= 1;
    const int nodes = w->TreeView->NodeCount();
    services.ProgressSeen.clear();
    Run("VImageDataAverageItem");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(9920529)}));
    EXPECT_EQ(w->TreeView->NodeCount(), nodes);
    EXPECT_EQ(services.ProgressSeen.back(), -1);
}

TEST_F(ThermogramCommands, RawCorrectionWaitsForItsDialog)
{
    VQuirnRecord* sequence = static_cast<VQuirnRecord*>(Node("IR000002")->Record());
    const VFramesList before = sequence->Frames;
    // The hidden item runs from the main window's menu; without the dialog
    // it asks nothing and changes nothing.
    Choose({"IR000002"});
    w->VImageRawCorrectionItemClick();
    EXPECT_TRUE(choiceFlags.empty());
    EXPECT_TRUE(services.Boxes.empty());
    WindowRegistry.Main.UserCorrection = [] {
        UserCorrectionChoice choice;
        choice.RawCodes = -100;
        return std::optional<UserCorrectionChoice>(choice);
    };
    w->Refresh(rfMenu);

    services.Answers = {IDCANCEL};
    w->MenuItem("VImageRawCorrectionItem")->trigger();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(9920579) + "\n" + LanguageText(9920581) + " -100\n\n" +
                                                    LanguageText(9920587)}));
    EXPECT_EQ(sequence->Frames.GetFrame(5)->Samples, before.GetFrame(5)->Samples);
    EXPECT_FALSE(w->Modified);
    w->MenuItem("VImageRawCorrectionItem")->trigger();
    for (int i : {0, 35}) {
        const VSamplePlane& was = before.GetFrame(i)->Samples;
        const VSamplePlane& now = sequence->Frames.GetFrame(i)->Samples;
        ASSERT_EQ(now.size(), was.size());
        for (std::size_t k = 0; k < was.size(); k += 97) EXPECT_EQ(now[k], std::max(0, was[k] - 100));
    }
    EXPECT_TRUE(w->Modified);
}

TEST_F(ThermogramCommands, ZoomedFlippedAndNewPhotoSurviveSaveAndReopen)
{
    VQuirnRecord* record = w->GetSelectedRecord();
    Run("VViewZoomInItem");
    Run("VImageTransformFlipHItem");
    const VSamplePlane flipped = record->GetCurrentFrame()->Samples;
    TBmpImage image;
    image.SetSize(6, 5);
    image.SetPixel(5, 4, 0x0000FF00);
    ASSERT_TRUE(SaveBmpFile(dir.File("new.bmp"), image, 24));
    services.FileAnswers.push_back({{dir.File("new.bmp")}});
    Run("VImageFotoLoadItem");
    ASSERT_TRUE(w->SaveProject(file));

    TMDIChild* again = Open(file);
    VQuirnRecord* reopened = nullptr;
    for (TTreeNode* n = again->TreeView->First(); n; n = TProjectTree::Next(n))
        if (NodeText(n) == "IR000001") reopened = static_cast<VQuirnRecord*>(n->Record());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetCurrentFrame()->Samples, flipped);
    EXPECT_EQ(reopened->Foto.Width, 6);
    EXPECT_EQ(reopened->Foto.GetPixel(5, 4), 0x0000FF00u);
}
