// The capture against the camera simulator as a user runs it: with the
// photo of the models that have a photo camera, with a photo camera that
// answers badly, and with the link dying in the middle of a sequence.
#include <gtest/gtest.h>

#include <QMouseEvent>

#include <algorithm>

#include "core/device/CameraModels.h"
#include "core/project/ProjectDocument.h"
#include "core/records/QuirnRecord.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "platform/base/Files.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/camera/CaptureFixture.h"
#include "tests/support/EventLoop.h"
#include "tools/camsim/CamSim.h"
#include "view/WindowRegistry.h"

namespace {

std::vector<byte> TagBytes(const VTagObject& part)
{
    std::vector<byte> bytes(std::size_t(part.GetTagSize()));
    part.MakeTag(bytes.data(), int(bytes.size()));
    return bytes;
}

class CaptureOnCamSimTest : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        Preferences.ConnectionPrefs.AddPhoto = 1;
        // The scripted clock moves a frame period with every frame, so a
        // sequence finds each frame due and no time-out runs out early.
        form->AddTagFollower([this](const byte* element, std::uint32_t) {
            if (TagGetId(element) == Tag::FRAME) services.Clock.Advance(100);
        });
    }
    // Runs the sequencer until the link state is reached.
    bool RunUntil(TLinkState state)
    {
        return WaitUntil(
            [&] {
                form->TimerTick();
                return form->LinkState == state;
            },
            kEventWaitMs);
    }
    // Starts a sequence of up to 100 frames at 10 frames a second on the
    // connected camera and runs it until it holds `frames`; the name of the
    // file that keeps them.
    std::string RecordSequence(std::uint32_t frames)
    {
        ConnectionPrefs& p = Preferences.ConnectionPrefs;
        p.RecordMode = 0;
        p.SequenceLength = 100;
        p.FrameRateIndex = 4;
        form->StartRecording(false);
        const std::string file = form->SequenceFileName;
        EXPECT_TRUE(RunFrames(frames)) << "link state " << int(form->LinkState) << ", status " << form->StatusId;
        return file;
    }
    // Runs the sequencer until the sequence holds frames.
    bool RunFrames(std::uint32_t frames)
    {
        return WaitUntil(
            [&] {
                form->TimerTick();
                return form->RecImageCount >= frames;
            },
            kEventWaitMs);
    }
};

// The simulator's drawn scene: sky above, ground below, a yellow sun.
void ExpectTheSimulatorsPhoto(const VFoto& foto)
{
    ASSERT_TRUE(foto.HasData());
    EXPECT_EQ(foto.Width, VCamCamera::PhotoWidth);
    EXPECT_EQ(foto.Height, VCamCamera::PhotoHeight);
    const std::uint32_t sky = foto.GetPixel(2, 2), ground = foto.GetPixel(2, foto.Height - 2),
                        sun = foto.GetPixel(foto.Width * 4 / 5, foto.Height / 5);
    EXPECT_GT(sky & 0xFF, (sky >> 16) & 0xFF) << std::hex << sky;
    EXPECT_GT((ground >> 8) & 0xFF, ground & 0xFF) << std::hex << ground;
    EXPECT_GT((sun >> 16) & 0xFF, 0xF0u) << std::hex << sun;
    EXPECT_GT((sun >> 8) & 0xFF, 0xD0u) << std::hex << sun;
}

TEST_F(CaptureOnCamSimTest, SingleAndSequenceCarryThePhotoOfEveryModelWithAPhotoCamera)
{
    int checked = 0;
    for (const int model : {0, 5, 50, 60, 71}) {
        if (!HasPhotoCamera(byte(model))) continue;
        for (const bool single : {true, false}) {
            SCOPED_TRACE(testing::Message() << "model " << model << (single ? " single" : " sequence"));
            VCamSim sim(VCamSimOptions{.Model = model, .Fps = 10, .Width = 32, .Height = 24});
            ASSERT_TRUE(ConnectToCamSim(form, sim, services));
            ConnectionPrefs& p = Preferences.ConnectionPrefs;
            p.RecordMode = 0;
            p.SequenceLength = 3;
            const std::size_t before = Records().size();
            form->StartRecording(single);
            EXPECT_EQ(form->LinkState, lsRecWaitPhoto);
            ASSERT_TRUE(RunUntil(lsReady));
            EXPECT_EQ(form->StatusId, 5510089);
            const auto records = Records();
            ASSERT_EQ(records.size(), before + 1);
            const VQuirnRecord* r = records.back();
            EXPECT_EQ(r->Frames.GetCount(), single ? 1 : 3);
            ExpectTheSimulatorsPhoto(r->Foto);
            EXPECT_TRUE(sim.WaitForOrder(Tag::ORD_GETPHOTO, 1));
            form->CloseLink();
            ++checked;
        }
    }
    EXPECT_EQ(checked, 6);
}

TEST_F(CaptureOnCamSimTest, AnUnreadablePhotoStoresTheImageWithoutOne)
{
    VCamSim sim(VCamSimOptions{.Model = 60, .Fps = 10, .Width = 32, .Height = 24});
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    for (const CamPhotoFault fault : {CamPhotoFault::Empty, CamPhotoFault::Damaged}) {
        SCOPED_TRACE(int(fault));
        sim.WithCamera([&](VCamCamera& camera) { camera.PhotoFault = fault; });
        const std::size_t before = Records().size();
        form->StartRecording(true);
        ASSERT_TRUE(RunUntil(lsReady));
        // The link stays and the status says what is missing.
        EXPECT_EQ(form->StatusId, 5511439);
        EXPECT_EQ(form->StatusColour, StatusGreen);
        const auto records = Records();
        ASSERT_EQ(records.size(), before + 1);
        EXPECT_FALSE(records.back()->Foto.HasData());
        EXPECT_EQ(records.back()->Frames.GetCount(), 1);
    }
    // A good photo again: the note goes with the capture that had it.
    sim.WithCamera([](VCamCamera& camera) { camera.PhotoFault = CamPhotoFault::None; });
    form->StartRecording(true);
    ASSERT_TRUE(RunUntil(lsReady));
    EXPECT_EQ(form->StatusId, 5510089);
    ExpectTheSimulatorsPhoto(Records().back()->Foto);
}

TEST_F(CaptureOnCamSimTest, LinkDyingMidSequenceLeavesTheFramesInTheProject)
{
    VCamSim sim(VCamSimOptions{.Model = 71, .Fps = 10, .Width = 32, .Height = 24});
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    const std::string file = RecordSequence(4);
    ASSERT_FALSE(HasFailure());
    // The camera goes away: the frames taken so far become a record.
    sim.CloseConnection();
    ASSERT_TRUE(WaitUntil([&] { return form->LinkState == lsClosed; }, kEventWaitMs));
    EXPECT_EQ(form->StatusId, 5511039);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->Frames.GetCount(), int(form->RecImageCount));
    EXPECT_EQ(records[0]->Info.Name.Text(), "Sequence 00001 (cut short)");
    EXPECT_EQ(records[0]->GetCurrentFrame()->Width, 32);
    EXPECT_FALSE(FileExists(file));
    EXPECT_TRUE(window->Modified);
    Pump(50);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(CaptureOnCamSimTest, FramesWithoutAProjectAreKeptAndTheUserIsToldWhere)
{
    VCamSim sim(VCamSimOptions{.Model = 71, .Fps = 10, .Width = 32, .Height = 24});
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    const std::string file = RecordSequence(2);
    ASSERT_FALSE(HasFailure());
    const std::vector<byte> calib = TagBytes(form->LiveRecord.Calib), params = TagBytes(form->LiveRecord.MeasureParams);
    // The project closes, then the simulator stops altogether.
    delete window.data();
    sim.Stop();
    ASSERT_TRUE(WaitUntil([&] { return form->LinkState == lsClosed; }, kEventWaitMs));
    ASSERT_TRUE(WaitUntil([&] { return !services.Boxes.empty(); }, kEventWaitMs));
    kept = form->KeptSequenceFile;
    EXPECT_EQ(kept, file);
    EXPECT_TRUE(FileExists(file));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(5511449) + "\n" + file});
    EXPECT_TRUE(form->SequenceFileName.empty());

    // Opened, the kept file has its frames with the calibration the camera
    // had, so they show temperatures, and nothing more is told.
    VProjectDocument opened;
    ASSERT_TRUE(opened.Load(file, true).Ok);
    ASSERT_EQ(opened.TopCount(), 1);
    ASSERT_EQ(opened.Top(0)->ChildCount(), 1);
    const auto* sequence = dynamic_cast<const VQuirnRecord*>(opened.Top(0)->Child(0)->Record());
    ASSERT_TRUE(sequence);
    EXPECT_GE(sequence->Frames.GetCount(), 2);
    EXPECT_NE(sequence->Calib.Table[128], 0.0f);
    EXPECT_EQ(TagBytes(sequence->Calib), calib);
    EXPECT_EQ(TagBytes(sequence->MeasureParams), params);
    EXPECT_EQ(services.Boxes.size(), 1u);
}

// The project closed while a sequence records, then Stop: the status line
// says the frames are kept in a file, the box names it, and it opens as a
// project of those frames.
TEST_F(CaptureOnCamSimTest, StoppedWithItsProjectClosedTheSequenceTellsWhereItsFramesAreKept)
{
    VCamSim sim(VCamSimOptions{.Model = 71, .Fps = 10, .Width = 32, .Height = 24});
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    Preferences.ConnectionPrefs.AddPhoto = 0;
    const std::string file = RecordSequence(3);
    ASSERT_FALSE(HasFailure());
    delete window.data();
    form->RecStopBtn->click();
    ASSERT_TRUE(RunUntil(lsReady));
    ASSERT_TRUE(WaitUntil([&] { return !services.Boxes.empty(); }, kEventWaitMs));
    EXPECT_EQ(form->StatusLabel->text().toStdString(), LanguageText(5511499));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(5511449) + "\n" + file});
    kept = form->KeptSequenceFile;
    ASSERT_EQ(kept, file);
    VProjectDocument opened;
    ASSERT_TRUE(opened.Load(kept, true).Ok);
    ASSERT_EQ(opened.TopCount(), 1);
    ASSERT_EQ(opened.Top(0)->ChildCount(), 1);
    const auto* sequence = dynamic_cast<const VQuirnRecord*>(opened.Top(0)->Child(0)->Record());
    ASSERT_TRUE(sequence);
    EXPECT_GE(sequence->Frames.GetCount(), 3);
}

TEST_F(CaptureOnCamSimTest, WindowTellsOnlyWhatHappened)
{
    VCamSim sim(VCamSimOptions{.Model = 71, .Fps = 10, .Width = 32, .Height = 24});
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    // No cursor readout before the mouse has been over the image.
    EXPECT_TRUE(form->MeasureXCursPanel->text().isEmpty());
    EXPECT_TRUE(form->MeasureYCursPanel->text().isEmpty());
    EXPECT_TRUE(form->MeasureTCursPanel->text().isEmpty());
    TPaintBox* image = form->PreviewPaintBox;
    const QPointF centre(image->width() / 2.0, image->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, centre, image->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(image, &move);
    EXPECT_FALSE(form->MeasureXCursPanel->text().isEmpty());
    EXPECT_FALSE(form->MeasureTCursPanel->text().isEmpty());

    // A single image marks the project modified in its caption.
    Preferences.ConnectionPrefs.AddPhoto = 0;
    EXPECT_FALSE(window->windowTitle().endsWith("*"));
    form->RecSingleBtn->click();
    ASSERT_TRUE(RunUntil(lsReady));
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_TRUE(window->Modified);
    EXPECT_TRUE(window->windowTitle().endsWith(" *")) << window->windowTitle().toStdString();

    // The in-camera recording dialog says "recording" only while the camera records.
    int shown = 0;
    form->HandOvers.ShowRecording = [&] { shown = form->StatusId; };
    form->DeviceAutosaveBtnClick();
    ASSERT_TRUE(WaitUntil([&] { return shown != 0; }, kEventWaitMs));
    EXPECT_EQ(shown, 5511479);
}

}  // namespace
