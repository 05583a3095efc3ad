// The automatic black-body calibration with the calibrator and protector
// simulators on pseudo-terminals (their thermal model on the test's manual
// clock) and the camera window on the camera simulator.
#include <gtest/gtest.h>

#include <atomic>

#include "camera/AlarmMessageForm.h"
#include "camera/ChooseOutputForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/tags/Tags.h"
#include "device/AutoCalibForm.h"
#include "device/BlackBodyProtocol.h"
#include "device/CalibPointForm.h"
#include "device/MeasurePoints.h"
#include "platform/base/Files.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/device/BlackBodyTestSupport.h"
#include "tests/support/WhenModal.h"
#include "tests/support/EventLoop.h"
#include "tests/view/ProjectWindowSupport.h"
#include "tools/bbsim/BlackBodySimulator.h"
#include "tools/camsim/CamSim.h"

namespace {

using Bytes = std::vector<byte>;

// Serialises an 8 by 8 frame in which just the correction level and the time stamp are chosen, so
// a test can recognise it later. ProcessTag gets a bare pointer into the returned vector, so the
// caller keeps the vector in a variable across that call.
Bytes FrameElement(std::int32_t nucLevel = 1, TDateTime stamp = 0)
{
    VFrame f;
    f.SetGeometry(8, 8, TRect(0, 0, 8, 8));
    f.NucLevel = nucLevel;
    f.DateTime = stamp;
    Bytes bytes(std::size_t(f.GetTagSize()));
    f.MakeTag(bytes.data(), int(bytes.size()));
    return bytes;
}

// A radiator that begins at the given temperature. Noise is off so that its readings follow from
// the clock alone and a run gives the same temperatures every time.
TThermalModel::TParams Radiator(double start)
{
    TThermalModel::TParams p;
    p.Start = start;
    p.TimeConstant = 1.0;
    p.Noise = 0;
    return p;
}

// Drives the form by hand: Tick() moves the manual clock and the form together, while answers from
// the simulators arrive in real time and have to be waited for.
class AutoCalibTest : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        Application->CreateForm(CalibPointForm);
        Application->CreateForm(ChooseOutputForm);
        Application->CreateForm(AutoCalibForm);
        Application->CreateForm(ChooseUsbDeviceForm);
        Application->CreateForm(QM2ConnectForm);
        Application->CreateForm(AlarmMessageForm);
        // Copied after CreateForm has filled the global form pointers. Both copies are dead once
        // TearDown calls DestroyForms.
        form = AutoCalibForm;
        camera = QM2ConnectForm;
        window = Open(dir.File("calib.vpr"), true);
        // Stands in for the main window's list of projects. Once a test deletes the window, the
        // QPointer is null and the list comes back empty.
        WindowRegistry.Main.ProjectWindows = [this] {
            std::vector<TMDIChild*> list;
            if (window) list.push_back(window.data());
            return list;
        };
        // Names the test's project as the output beforehand, so Start() has just OK to press in
        // the dialog.
        ChooseOutputForm->OutputName = window->FileName;
    }
    void TearDown() override
    {
        // Stops the run first: the form refuses to close while one is going on.
        form->BreakBtnClick();
        form->Hide();
        camera->CloseLink();
        // Lets queued events run while the forms they may refer to still exist.
        Pump(20);
        Application->DestroyForms();
        ProjectWindowTest::TearDown();
    }

    // The window shown and connected to a calibrator simulator as COM11.
    void ConnectCalibrator(TBlackBodySimulator& sim, int type)
    {
        // A failed ASSERT in a helper leaves the helper, not the test. The caller carries on, so
        // the first failure reported is the one to read.
        ASSERT_TRUE(sim.Start());
        // Held in a member because the port name must stay valid for the polls that follow, long
        // after this helper has returned.
        calibratorName_ = std::make_unique<ComName>(11, sim.Path());
        form->Show();
        form->CalibratorType = type;
        form->CalibratorPort = calibratorName_->Name();
        form->ConnectButtonClick();
        ASSERT_TRUE(form->Connected);
        // With the questions asked at connecting answered, callers can read CalibratorSetpoint
        // straight away, as the tests below do.
        Answered();
    }

    // The limit of 5000 ms is real time; the manual clock stands still during the wait, so a slow
    // answer does not age the run.
    void Answered() { ASSERT_TRUE(WaitUntil([&] { return form->Unanswered() == 0; }, 5000)); }

    // One tick of the global timer; a poll waits for its answer.
    void Tick()
    {
        services.Clock.Advance(50);
        // Ticks are milliseconds: 1500 becomes 1.5. The simulator's time is set before the form's
        // tick, so a poll sent in that tick is answered for the new moment.
        seconds = services.Clock.ticks / 1000.0;
        // Has to be worked out before TimerTick, which moves the counter on; afterwards it would
        // no longer tell whether this tick sent a poll.
        const bool polls = form->PollCounter == 0 && form->Connected;
        form->TimerTick();
        if (polls) Answered();
    }

    void Start()
    {
        // Arranged before the click, because StartBtnClick does not return until the modal dialog
        // has been closed.
        WhenModal(ChooseOutputForm, [] { ChooseOutputForm->OkBtn->click(); });
        form->StartBtnClick();
    }

    // Collects the image records in tree order, passing over nodes that hold other kinds of
    // record. The run test relies on this order matching the order of the points.
    std::vector<VQuirnRecord*> Records() const
    {
        std::vector<VQuirnRecord*> list;
        for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
            if (auto* r = dynamic_cast<VQuirnRecord*>(n->Record())) list.push_back(r);
        return list;
    }

    // The returned function reads the fixture, so a simulator holding it must go first. Simulators
    // declared inside a test body do, as the fixture outlives the body.
    std::function<double()> SimClock()
    {
        return [this] { return seconds.load(); };
    }

    TAutoCalibForm* form = nullptr;
    TQM2ConnectForm* camera = nullptr;
    // Becomes null by itself when the window is deleted, which one test does on purpose.
    QPointer<TMDIChild> window;
    // The simulator's copy of the time, written by Tick() alone. Where a test advances
    // services.Clock directly, the simulated temperature stands still.
    std::atomic<double> seconds{0};

private:
    std::unique_ptr<ComName> calibratorName_;
};

// The parameter is the calibrator type, which selects both the simulator's behaviour and the
// tolerance the form applies.
class AutoCalibRunTest : public AutoCalibTest, public testing::WithParamInterface<int> {};

TEST_P(AutoCalibRunTest, TakesOneImageAfterTheCorrectionAtEachStablePoint)
{
    const int type = GetParam();
    TBlackBodySimulator calibrator(type, Radiator(23.0), SimClock());
    TProtectorSimulator protector;
    ASSERT_TRUE(protector.Start());
    ComName protectorName(12, protector.Path());
    VCamSimOptions o;
    o.Width = 32;
    o.Height = 24;
    VCamSim sim(o);
    ASSERT_TRUE(ConnectToCamSim(camera, sim, services));
    ConnectCalibrator(calibrator, type);
    // Seconds: at 50 ms a tick, the temperature has to hold for 40 ticks at each point.
    form->TimeToStabilize = 2;
    form->Points = {35.0f, 50.0f, 65.0f};
    form->UseProtector = true;
    form->ProtectorPort = protectorName.Name();

    Start();
    ASSERT_EQ(form->State, 1);
    ASSERT_TRUE(form->Output);
    // At most 2000 passes, or 100 s of manual time, so a run that gets stuck ends in the State
    // check below instead of looping for ever.
    for (int tick = 0; tick < 2000 && form->State != 0; ++tick) {
        // From state 3 on the run waits for the camera, which does not follow the manual clock. It
        // drops back to 1 for the next point or to 0 after the last.
        if (form->State >= 3) {
            // The camera's correction and the frame after it, in its own time.
            ASSERT_TRUE(WaitUntil([&] { return form->State < 3; }));
            continue;
        }
        Tick();
        // Only a temperature held within tolerance lets the run go on.
        if (form->State == 3) {
            // The extra 0.001 is the margin the form itself grants; without it a reading accepted
            // at the very edge would fail here.
            EXPECT_LE(std::fabs(form->MeasuredTemp - form->CalibratorSetpoint), BlackBodyTolerance(type) + 0.001f);
        }
    }
    ASSERT_EQ(form->State, 0);
    // A point leaves the list when its image has been taken, so a finished run leaves nothing
    // behind.
    EXPECT_TRUE(form->Points.empty());
    EXPECT_EQ(form->PointsListBox->count(), 0);

    const auto records = Records();
    ASSERT_EQ(records.size(), 3u);
    const char* names[] = {"35.0", "50.0", "65.0"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[std::size_t(i)]->Info.Name.Text(), names[i]);
        const VFrame* frame = records[std::size_t(i)]->GetCurrentFrame();
        // The expected levels are 2, 3 and 4. A frame taken before its point's correction would
        // show one less, for example 1 at the first point.
        ASSERT_TRUE(frame);
        // camsim counts its corrections in every frame: this one came after the (i+1)-th.
        EXPECT_EQ(frame->NucLevel, 2 + i);
        EXPECT_EQ(records[std::size_t(i)]->Frames.GetCount(), 1);
    }
    // One "c" at the start, then an "o" and a "c" for each of three points: 1 + 3 * 2 = 7. The
    // last may still be on its way when the state reaches 0, hence the wait.
    ASSERT_TRUE(protector.WaitForCommands(7, kEventWaitMs));
    EXPECT_EQ(protector.Commands(), (std::vector<std::string>{"c", "o", "c", "o", "c", "o", "c"}));
    const auto orders = sim.Orders();
    // One correction per point. Other orders sent to the camera are left out of the count.
    EXPECT_EQ(std::count(orders.begin(), orders.end(), Tag::ORD_MAKENUC), 3);
}

INSTANTIATE_TEST_SUITE_P(Calibrators, AutoCalibRunTest, testing::Values(int(bbFluke9132), int(bbOmegaBB701)));

// Needs no calibrator: the readings are set by hand and RefreshStability is called directly. With
// a tolerance of 0.2 the limit is 0.201, so 35.2005 is within 35.0 and 35.202 is not.
TEST_F(AutoCalibTest, StabilityToleranceCountsOneThousandthMore)
{
    form->Show();
    form->CalibratorType = bbFluke9132;  // 0.2 °C
    form->CalibratorSetpoint = 35.0f;
    for (auto [measured, within] : {std::pair{35.2005f, true}, std::pair{34.7995f, true}, std::pair{35.202f, false},
                                    std::pair{34.798f, false}}) {
        SCOPED_TRACE(measured);
        form->MeasuredTemp = measured;
        form->RefreshStability();
        EXPECT_EQ(form->StabilityRunning, within);
    }
    // FLT_MAX means that there is no reading yet, which must not count as a stable one.
    form->MeasuredTemp = FLT_MAX;
    form->RefreshStability();
    EXPECT_FALSE(form->StabilityRunning);
}

TEST_F(AutoCalibTest, WaitsTheChosenTimeFromTheFirstReadingWithin)
{
    // The radiator starts at the point's own temperature, so no heating precedes the wait being
    // measured.
    TBlackBodySimulator calibrator(bbFluke9133, Radiator(35.0), SimClock());
    ConnectCalibrator(calibrator, bbFluke9133);
    EXPECT_EQ(form->CalibratorSetpoint, 35.0f);
    form->TimeToStabilize = 2;
    form->Points = {35.0f};
    Start();
    std::uint32_t firstWithin = 0;
    bool seen = false;
    for (int tick = 0; tick < 200 && form->State < 3; ++tick) {
        Tick();
        // Keeps the first moment within tolerance; later ticks must not move it, or the measured
        // wait would come out too short.
        if (!seen && form->StabilityRunning) {
            seen = true;
            firstWithin = services.Clock.ticks;
            EXPECT_EQ(form->State, 2);
        }
    }
    ASSERT_TRUE(seen);
    ASSERT_EQ(form->State, 3);
    const std::uint32_t waited = services.Clock.ticks - firstWithin;
    // The state can change on ticks alone, 50 ms apart, so the wait may overshoot the 2000 ms by
    // up to two ticks but must not fall short.
    EXPECT_GE(waited, 2000u);
    EXPECT_LE(waited, 2100u);
    EXPECT_EQ(form->StableColour, 0x00FF00u);
}

// The calibrator falls silent while a run waits for its temperature: once it
// has left a question open for longer than it may take, the Current reading
// shows as stale, the status says so, nothing counts as stable, and the user
// is asked whether to wait again. Yes waits, and the mark goes once the
// calibrator answers again; No stops the run.
TEST_F(AutoCalibTest, ASilentCalibratorIsToldAndTheRunWaitsAgainOrStops)
{
    TBlackBodySimulator calibrator(bbFluke9132, Radiator(23.0), SimClock());
    ConnectCalibrator(calibrator, bbFluke9132);
    // Both rounds share one connection, so the first has to leave the calibrator answering and the
    // run stopped.
    for (const bool again : {true, false}) {
        SCOPED_TRACE(again ? "wait again" : "stop");
        services.Boxes.clear();
        form->Points = {35.0f};
        Start();
        ASSERT_EQ(form->State, 1);
        // Two seconds of polling, so that a real reading is on show before the silence begins.
        for (int tick = 0; tick < 40; ++tick) Tick();
        ASSERT_NE(form->MeasuredTemp, FLT_MAX);
        // Kept to prove that the stale mark is added to the last reading and does not replace it.
        const std::string last = form->CurrentEdit->text().toStdString();
        const int state = form->State;

        calibrator.SetFault(TBlackBodySimulator::TFault::Silence);
        // Queued before the question can appear, since the message box takes its answer from this
        // list.
        services.Answers.push_back(again ? IDYES : IDNO);
        // The program's ticks go on; no answer comes to wait for.
        const std::uint32_t silentFrom = services.Clock.ticks;
        // Tick() would fail here, because it insists on an answer to every poll. The loop gives up
        // one second after the silence limit if no question has come.
        while (services.Clock.ticks - silentFrom <= form->SilenceLimitMs() + 1000 && services.Boxes.empty()) {
            services.Clock.Advance(50);
            form->TimerTick();
            Pump(1);
        }
        // Exactly one box: the ticks that go on must not ask the same question again.
        ASSERT_EQ(BoxTexts().size(), 1u);
        // rfind with position 0 tests for a prefix, leaving the length of the silence that follows
        // unchecked.
        EXPECT_EQ(BoxTexts()[0].rfind("The calibrator has not answered for ", 0), 0u) << BoxTexts()[0];
        EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_YESNO | MB_ICONEXCLAMATION));
        EXPECT_EQ(form->CalibratorSilent, !again) << "Yes waits the whole time again";
        EXPECT_FALSE(form->Stable);
        if (!again) {
            EXPECT_EQ(form->State, 0);
            EXPECT_EQ(form->CurrentEdit->text().toStdString(), last + " (stale)");
            EXPECT_NE(form->StatusPanel->text().toStdString().find("the calibrator does not answer"),
                      std::string::npos);
        } else {
            // After Yes the run stays in the state it was in and does not begin the point anew.
            EXPECT_EQ(form->State, state);
            // Silent still: marked again once the time has passed once more,
            // and asked again.
            while (!form->CalibratorSilent) {
                services.Clock.Advance(50);
                form->TimerTick();
            }
            EXPECT_EQ(form->CurrentEdit->text().toStdString(), last + " (stale)");
            EXPECT_NE(form->StatusPanel->text().toStdString().find("the calibrator does not answer"),
                      std::string::npos);
            // The answer is in place before the event loop runs again, where the second question
            // is awaited.
            services.Answers.push_back(IDYES);
            ASSERT_TRUE(WaitUntil([&] { return services.Boxes.size() == 2; }));
            // It answers again: the mark goes and the run goes on.
            calibrator.SetFault(TBlackBodySimulator::TFault::None);
            // The condition itself advances the clock and ticks the form, so polls keep going out
            // while the answer is awaited in real time.
            ASSERT_TRUE(WaitUntil([&] {
                services.Clock.Advance(50);
                form->TimerTick();
                return !form->CalibratorSilent;
            }));
            EXPECT_EQ(form->CurrentEdit->text().toStdString().find("stale"), std::string::npos);
            EXPECT_EQ(form->StatusPanel->text().toStdString().find("does not answer"), std::string::npos);
            EXPECT_EQ(BoxTexts().size(), 2u);
            // Back to state 0, so that the second round can start a run of its own.
            form->BreakBtnClick();
        }
        // Needed after either answer. Once a run has been stopped the polls still go on, and they
        // alone clear the mark.
        calibrator.SetFault(TBlackBodySimulator::TFault::None);
        ASSERT_TRUE(WaitUntil([&] {
            services.Clock.Advance(50);
            form->TimerTick();
            return !form->CalibratorSilent;
        }));
    }
}

TEST_F(AutoCalibTest, OnlyTheAnswerToASetCommandReplacesTheRequest)
{
    TBlackBodySimulator calibrator(bbFluke9132, Radiator(23.0), SimClock());
    ConnectCalibrator(calibrator, bbFluke9132);
    ASSERT_EQ(form->CalibratorSetpoint, 23.0f);
    // Ten ticks, 500 ms, give the form time to send what is pending and take the answer.
    const auto poll = [&] {
        for (int i = 0; i < 10; ++i) Tick();
    };

    // The instrument answers the set command late, still with the old
    // set-point: the request stands and is sent again.
    calibrator.SetFault(TBlackBodySimulator::TFault::StaleSetpoint);
    form->SetpointEdit->setText("35");
    // Setting the text alone does nothing; the exit handler is what turns it into a request, as
    // when the user leaves the field.
    form->AnyEditExit(form->SetpointEdit);
    // The field is locked while a request is open and unlocked once the read-back agrees with it.
    EXPECT_TRUE(form->SetpointEdit->isReadOnly());
    poll();
    // The two values differ as long as the request is open: one is what the instrument reports,
    // the other what was asked of it.
    EXPECT_EQ(form->CalibratorSetpoint, 23.0f);
    EXPECT_EQ(form->RequestedSetpoint, 35.0f);
    calibrator.SetFault(TBlackBodySimulator::TFault::None);
    poll();
    EXPECT_EQ(form->CalibratorSetpoint, 35.0f);
    EXPECT_EQ(form->RequestedSetpoint, 35.0f);
    EXPECT_FALSE(form->SetpointEdit->isReadOnly());

    // A set-point the instrument holds with fewer decimals: its read-back
    // becomes the request, and the polls ask for the temperature again.
    form->SetpointEdit->setText("40.26");
    form->AnyEditExit(form->SetpointEdit);
    poll();
    // 40.26 is held as 40.3. If the request stayed at 40.26 the two would never agree and the set
    // command would be repeated without end.
    EXPECT_EQ(form->CalibratorSetpoint, 40.3f);
    EXPECT_EQ(form->RequestedSetpoint, 40.3f);
    poll();
    // The latest command asks for the temperature, which shows that the set command is no longer
    // being repeated.
    EXPECT_EQ(calibrator.Commands().back(), "t");

    // Typed set-points stay within the point range.
    form->SetpointEdit->setText("2500");
    form->AnyEditExit(form->SetpointEdit);
    EXPECT_EQ(form->RequestedSetpoint, kMaxPointTemp);
}

TEST_F(AutoCalibTest, ClosingIsRefusedDuringARun)
{
    form->Show();
    // The state is set by hand, so the refusal is tested without a calibrator or a dialog.
    form->State = 2;
    form->Close();
    EXPECT_TRUE(form->Visible());
    form->BreakBtnClick();
    EXPECT_EQ(form->State, 0);
    EXPECT_EQ(form->StatusPanel->text().toStdString(), "READY");
    form->Close();
    EXPECT_FALSE(form->Visible());
}

TEST_F(AutoCalibTest, ImageIsTheFrameHandedOverNamedAfterTheSetpoint)
{
    form->Show();
    form->Points = {35.0f, 50.0f};
    form->SelectedPoint = 0;
    // Names carry one decimal, so 35.04 gives "35.0".
    form->CalibratorSetpoint = 35.04f;
    form->Output = window.data();
    // State 4 is the one in which the next frame handed to ProcessTag becomes the image.
    form->State = 4;
    // The camera window's live record holds no frame at all.
    const TDateTime stamp = EncodeDateTime(2026, 12, 13, 9, 30, 0, 0);
    const Bytes frame = FrameElement(77, stamp);
    form->ProcessTag(frame.data());
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->Info.Name.Text(), "35.0");
    // A TDateTime counts days, so 1e-7 allows about 9 ms. The fixed stamp tells the frame's own
    // time from the time of the test.
    EXPECT_NEAR(records[0]->Info.DateTime, stamp, 1e-7);
    ASSERT_TRUE(records[0]->GetCurrentFrame());
    EXPECT_EQ(records[0]->GetCurrentFrame()->NucLevel, 77);
    // Taking the image removes point 0 and at once asks for the next one, which puts the run back
    // in state 1.
    EXPECT_EQ(form->Points, std::vector<float>{50.0f});
    EXPECT_EQ(form->RequestedSetpoint, 50.0f);
    EXPECT_EQ(form->State, 1);
}

TEST_F(AutoCalibTest, ImageNobodyTakesStopsTheRunAndKeepsThePoint)
{
    form->Show();
    form->Points = {35.0f, 50.0f};
    form->SelectedPoint = 0;
    form->CalibratorSetpoint = 35.0f;
    form->Output = window.data();
    form->State = 4;
    // The output window goes away between the correction and the frame, so the image has nowhere
    // to go.
    delete window.data();
    const Bytes frame = FrameElement();
    form->ProcessTag(frame.data());
    EXPECT_EQ(form->State, 0);
    // The point whose image was lost stays in the list, so a new run can take it again.
    EXPECT_EQ(form->Points.size(), 2u);
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_NE(services.Boxes[0].text.find("stopped"), std::string::npos);
}

TEST_F(AutoCalibTest, MeasurePointsSavedAndLoadedBack)
{
    form->Show();
    form->Points = {35.0f, 50.3f, -5.0f};
    const std::string saved = dir.File("points.txt");
    services.FileAnswers.push_back(FileDialogResult{{saved}});
    form->PointsSaveButtonClick();
    std::string text;
    ASSERT_TRUE(ReadFileToString(saved, text));
    // One decimal, a carriage return and line feed after each number, and no unit, unlike the list
    // on screen.
    EXPECT_EQ(text, "35.0\r\n50.3\r\n-5.0\r\n");

    // Emptied so that the points compared below can have come from the file alone.
    form->Points.clear();
    services.FileAnswers.push_back(FileDialogResult{{saved}});
    form->PointsLoadButtonClick();
    EXPECT_EQ(form->Points, (std::vector<float>{35.0f, 50.3f, -5.0f}));

    // Lines that are not numbers are skipped; numbers are limited to the
    // point range; the list shows each with its unit.
    const std::string odd = dir.File("odd.txt");
    // Kept: 12.5, 7 without its blanks, 1e3 as 1000, 3000 cut to 2000 and -273 raised to -100.
    // Dropped: "abc", the empty line, "35,5" with its comma and "12.5x" with its tail. One line
    // ends in a bare line feed.
    ASSERT_TRUE(WriteFileReplacing(odd, "abc\r\n\r\n12.5\r\n  7 \r\n1e3\n3000\r\n35,5\r\n-273\r\n12.5x\r\n"));
    services.FileAnswers.push_back(FileDialogResult{{odd}});
    form->PointsLoadButtonClick();
    EXPECT_EQ(form->Points, (std::vector<float>{12.5f, 7.0f, 1000.0f, 2000.0f, -100.0f}));
    ASSERT_EQ(form->PointsListBox->count(), 5);
    EXPECT_EQ(form->PointsListBox->item(0)->text().toStdString(), "12.5 °C");
    // Skipped and limited lines are passed over without a message.
    EXPECT_TRUE(services.Boxes.empty());

    // A list longer than the window holds: the first 1024 and a message;
    // Add at a full list says so and shows no dialog.
    std::string many;
    // The numbers run from 0 to 1029, so the 1024 that are kept end at 1023.
    for (int i = 0; i < 1030; ++i) many += std::to_string(i) + "\n";
    const std::string big = dir.File("big.txt");
    ASSERT_TRUE(WriteFileReplacing(big, many));
    services.FileAnswers.push_back(FileDialogResult{{big}});
    form->PointsLoadButtonClick();
    EXPECT_EQ(form->Points.size(), 1024u);
    EXPECT_EQ(form->Points.back(), 1023.0f);
    EXPECT_EQ(services.Boxes.size(), 1u);
    form->PointsAddButtonClick();
    EXPECT_EQ(form->Points.size(), 1024u);
    EXPECT_EQ(services.Boxes.size(), 2u);

    // A file that cannot be read leaves the list.
    services.FileAnswers.push_back(FileDialogResult{{dir.File("missing.txt")}});
    form->PointsLoadButtonClick();
    EXPECT_EQ(form->Points.size(), 1024u);
    EXPECT_EQ(services.Boxes.size(), 3u);
}

TEST_F(AutoCalibTest, PointListEditing)
{
    form->Show();
    form->Points = {35.0f, 50.0f};
    form->SelectedPoint = 0;
    // The points were set directly, so the list box has to be brought into line before the buttons
    // work on it.
    form->RefreshPoints();
    WhenModal(CalibPointForm, [] {
        CalibPointForm->TempEdit->setText("40");
        CalibPointForm->AnyEditExit(CalibPointForm->TempEdit);
        CalibPointForm->OkBtn->click();
    });
    form->PointsAddButtonClick();
    // The new point lands right behind the selected 35 and takes over the selection, in the form
    // and in the list box alike.
    EXPECT_EQ(form->Points, (std::vector<float>{35.0f, 40.0f, 50.0f}));
    EXPECT_EQ(form->SelectedPoint, 1);
    EXPECT_EQ(form->PointsListBox->currentRow(), 1);
    form->PointsUpButtonClick();
    EXPECT_EQ(form->Points, (std::vector<float>{40.0f, 35.0f, 50.0f}));
    EXPECT_EQ(form->SelectedPoint, 0);
    // The selection travels with the point, so two presses carry 40 from index 0 to 2.
    form->PointsDownButtonClick();
    form->PointsDownButtonClick();
    EXPECT_EQ(form->Points, (std::vector<float>{35.0f, 50.0f, 40.0f}));
    EXPECT_EQ(form->SelectedPoint, 2);
    form->PointsRemoveButtonClick();
    EXPECT_EQ(form->Points, (std::vector<float>{35.0f, 50.0f}));
    // With the last row gone the selection falls back to the new last one; an index of 2 would
    // point past the end.
    EXPECT_EQ(form->SelectedPoint, 1);
    form->PointsClearButtonClick();
    EXPECT_TRUE(form->Points.empty());
    EXPECT_EQ(form->SelectedPoint, -1);
}

}  // namespace
