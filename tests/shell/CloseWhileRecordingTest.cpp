// The main window closed while the camera window records a sequence from
// the camera simulator: the close asks before it stops the recording; the
// frames taken so far are in the project when the program asks whether to
// save it, and nothing stays behind in the temporary folder.
#include "tests/shell/ShellFixture.h"

#include "camera/QM2ConnectForm.h"
#include "core/project/ProjectDocument.h"
#include "core/records/QuirnRecord.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WhenModal.h"
#include "tools/camsim/CamFirmware.h"
#include "tools/camsim/CamSim.h"

namespace {

// The records of a saved project that are thermograms.
std::vector<const VQuirnRecord*> SavedThermograms(const VProjectDocument& project)
{
    std::vector<const VQuirnRecord*> list;
    for (VProjectItem* item = project.First(); item; item = VProjectDocument::Next(item))
        if (auto* r = dynamic_cast<const VQuirnRecord*>(item->Record())) list.push_back(r);
    return list;
}

}  // namespace

// The project window that records, with the camera window recording a
// sequence from the simulator into it (at least three frames taken).
class CloseWhileRecording : public ShellTest {
protected:
    void StartRecording()
    {
        Start(12);
        file = ProjectFile("out.vpr");
        MainForm->OpenFile(file, false);
        window = MainForm->ActiveProjectWindow();
        ASSERT_TRUE(window);
        ASSERT_TRUE(WaitUntil([&] { return window->WindowState == wsIdle; }));

        MainForm->DeviceQM2WindowItem->trigger();
        camera = QM2ConnectForm;
        ASSERT_TRUE(camera->Visible());
        ASSERT_EQ(camera->OutputWindow.data(), window);
        // Firmware files beside the program that match the simulator's.
        ASSERT_TRUE(CamWriteFirmwareFolder(program.Path()));
        ASSERT_TRUE(ConnectToCamSim(camera, sim, services));
        // The scripted clock moves a frame period with every frame, so each
        // frame is due for the sequence.
        camera->AddTagFollower([this](const byte* element, std::uint32_t) {
            if (TagGetId(element) == Tag::FRAME) services.Clock.Advance(100);
        });
        ConnectionPrefs& p = Preferences.ConnectionPrefs;
        p.RecordMode = 0;
        p.SequenceLength = 500;
        p.FrameRateIndex = 4;  // 10 frames a second
        p.MakeNuc = p.AddPhoto = 0;
        p.TriggerLowOn = p.TriggerHighOn = 0;
        camera->RecStartBtn->click();
        sequenceFile = camera->SequenceFileName;
        ASSERT_FALSE(sequenceFile.empty());
        RunFrames(3);
    }

    // The program's timer steps the capture on.
    void RunFrames(int count)
    {
        const int until = int(camera->RecImageCount) + count;
        ASSERT_TRUE(WaitUntil([&] {
            services.Ticks.TickNow();
            return int(camera->RecImageCount) >= until;
        }))
            << "link state " << int(camera->LinkState) << ", status " << camera->StatusId;
    }

    VCamSim sim{VCamSimOptions{.Model = 71, .Fps = 10, .Width = 32, .Height = 24}};
    std::string file, sequenceFile;
    TMDIChild* window = nullptr;
    TQM2ConnectForm* camera = nullptr;
};

// A close asks before it stops a recording: No keeps the program and the
// recording going; after Yes a Cancel at the project's question keeps the
// program, the recording stopped and its frames in the project.
TEST_F(CloseWhileRecording, TheCloseAsksBeforeItStopsTheRecording)
{
    StartRecording();
    services.Answers.push_back(IDNO);
    // Ticks for an exit splash, should the close go through.
    services.Ticks.Allow(11);
    MainForm->Close();
    EXPECT_TRUE(MainForm->Visible());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(123239)});
    EXPECT_EQ(services.Boxes.back().flags, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_TRUE(camera->IsRecording());
    EXPECT_TRUE(FileExists(sequenceFile));
    EXPECT_FALSE(window->Modified);
    RunFrames(2);

    services.Boxes.clear();
    services.Answers.push_back(IDYES);
    services.Answers.push_back(IDCANCEL);
    MainForm->Close();
    EXPECT_TRUE(MainForm->Visible());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(123239), LanguageText(9920129)}));
    EXPECT_FALSE(camera->IsRecording());
    EXPECT_FALSE(FileExists(sequenceFile));
    EXPECT_TRUE(window->Modified);
    ASSERT_EQ(window->Document.TopCount(), 1);
    ASSERT_EQ(window->Document.Top(0)->ChildCount(), 1);
    auto* sequence = dynamic_cast<VQuirnRecord*>(window->Document.Top(0)->Child(0)->Record());
    ASSERT_TRUE(sequence);
    EXPECT_GE(sequence->Frames.GetCount(), 5);
}

TEST_F(CloseWhileRecording, ClosingWhileASequenceRecordsSavesItsFramesWithTheProject)
{
    StartRecording();

    // Close: the project is asked about (and saved with) the frames taken.
    services.Answers.push_back(IDYES);
    services.Answers.push_back(IDYES);
    // The exit splash's ticks, once it shows: the hand-over's event passes
    // take whatever ticks are allowed before.
    WhenModal(AboutForm, [this] { services.Ticks.Allow(11); });
    MainForm->Close();
    EXPECT_FALSE(MainForm->Visible());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(123239), LanguageText(9920129)}));
    EXPECT_FALSE(FileExists(sequenceFile));
    EXPECT_EQ(camera->LinkState, lsClosed);

    VProjectDocument saved;
    ASSERT_TRUE(saved.Load(file, false).Ok);
    const auto records = SavedThermograms(saved);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->Info.Name.Text(), "Sequence 00001 (cut short)");
    EXPECT_GE(records[0]->Frames.GetCount(), 3);
    EXPECT_EQ(records[0]->GetCurrentFrame()->Width, 32);
}
