// The capture into a project window: the step machine on the camera
// simulator's stream, the temporary sequence file and its read-back, and
// the hand-over that never touches a project window closed meanwhile.
// Frame arrival is the scripted clock, which the tests step frame by frame.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QLabel>
#include <QToolButton>

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "camera/QM2ConnectForm.h"
#include "camera/SequenceFile.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "platform/base/Files.h"
#include "platform/base/Stream.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/camera/CaptureFixture.h"
#include "tests/support/CaptionCheck.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LongLanguage.h"
#include "tests/support/SourceDir.h"
#include "tools/camsim/CamSim.h"
#include "view/WindowRegistry.h"

namespace {

using Bytes = std::vector<byte>;

// Builds a frame element without a camera. The samples count up from base, so 3 x 2 with base 100
// holds 100 to 105 and a misplaced sample shows up in a comparison. The buffer is sized by
// GetTagSize before MakeTag fills it.
Bytes FrameElement(int w, int h, std::uint16_t base, std::int32_t sync = 0)
{
    VFrame f;
    f.SetGeometry(w, h, TRect(0, 0, w, h));
    for (std::size_t i = 0; i < f.Samples.size(); ++i) f.Samples[i] = std::uint16_t(base + i);
    f.Sync = sync;
    Bytes bytes(std::size_t(f.GetTagSize()));
    f.MakeTag(bytes.data(), int(bytes.size()));
    return bytes;
}

// A failed read is recorded as a test failure but does not stop the caller, which goes on with
// whatever bytes were read.
Bytes ReadBytes(const std::string& name)
{
    std::string data;
    EXPECT_TRUE(ReadFileToString(name, data));
    return Bytes(data.begin(), data.end());
}

// Adds the two ways a test drives the form: a real connection to the simulator for frames and
// orders, and hand-made ticks for time. Frames arrive in real time, while the clock moves only
// when a test advances it.
class CaptureTest : public CaptureFixture {
protected:
    // The form on the simulator over TCP, ready with the stream running.
    void Connect(VCamSim& sim) { ASSERT_TRUE(ConnectToCamSim(form, sim, services)); }

    // One step of the sequencer after ms of the scripted clock.
    void Tick(std::uint32_t ms = 0)
    {
        // The clock moves before the tick, so the sequencer already sees the new time in this
        // step.
        services.Clock.Advance(ms);
        form->TimerTick();
    }

};

TEST_F(CaptureTest, SequenceOfOneFrameBecomesOneRecord)
{
    VCamSimOptions o;
    o.Width = 32;
    o.Height = 24;
    VCamSim sim(o);
    Connect(sim);
    Preferences.ConnectionPrefs.RecordMode = 0;
    Preferences.ConnectionPrefs.SequenceLength = 1;
    form->StartRecording(false);
    EXPECT_EQ(form->LinkState, lsRecLamp);
    ASSERT_TRUE(FileExists(form->SequenceFileName));
    // The name is copied because the hand-over clears the form's own, and the check that the file
    // is gone still needs it.
    const std::string file = form->SequenceFileName;
    // The lamp state is left by a timer tick, not by an arriving frame; no time has to pass for
    // it.
    Tick();
    EXPECT_EQ(form->LinkState, lsRecFrames);
    ASSERT_TRUE(LinkReaches(form, lsReady));
    EXPECT_EQ(form->StatusId, 5510089);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->Info.Name.Text(), "Sequence 00001");
    EXPECT_EQ(records[0]->Frames.GetCount(), 1);
    EXPECT_EQ(records[0]->GetCurrentFrame()->Width, 32);
    // Handed over: the temporary file is gone.
    EXPECT_FALSE(FileExists(file));
    EXPECT_TRUE(form->SequenceFileName.empty());
}

// Traced on the scripted clock with the first frame at 0: arrival at 40 is on time, 65 is before
// the due time of 80 and is skipped, 95 is taken late, and 125 is taken because the next due time
// is 120, not 95 + 40 = 135.
TEST_F(CaptureTest, SequenceKeepsItsDueTimesAndSkipsAnEarlyFrame)
{
    VCamSimOptions o;
    o.Width = 16;
    o.Height = 12;
    o.Fps = 25;
    VCamSim sim(o);
    Connect(sim);
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    p.RecordMode = 0;
    p.FrameRateIndex = 0;  // 25 frames a second: due every 40 ms
    p.SequenceLength = 4;
    // Arrival after the first frame: on time, early (skipped), late by 15 ms,
    // then 5 ms before where a due time counted from the late arrival would
    // lie but after the due time counted from the previous one.
    const std::uint32_t steps[] = {40, 25, 30, 30};
    std::vector<std::int32_t> arrived;
    // Frames of the live stream that arrive before the recording starts must neither be listed nor
    // use up a step of the clock.
    bool active = false;
    std::size_t step = 0;
    form->AddTagFollower([&](const byte* element, std::uint32_t) {
        if (!active || TagGetId(element) != Tag::FRAME) return;
        // The stopping state counts too: the frame that completes the sequence has already moved
        // the form there when this follower sees it.
        if (form->LinkState != lsRecFrames && form->LinkState != lsRecStopping) return;
        VFrame f;
        ASSERT_TRUE(f.ReadTag(element));
        // Sync serves as the identity of a frame, so the stored ones can be matched with the
        // arrivals later.
        arrived.push_back(f.Sync);
        // The last frame has been noted; those streamed during the hand-over are not part of the
        // sequence.
        if (form->LinkState == lsRecStopping) active = false;
        // The clock is moved after a frame is handled, so each step sets the arrival time of the
        // following frame. Four steps therefore time five arrivals.
        if (step < std::size(steps)) services.Clock.Advance(steps[step++]);
    });
    form->StartRecording(false);
    active = true;
    Tick();
    ASSERT_TRUE(LinkReaches(form, lsReady));
    // Five arrivals for a sequence of four: one was passed over without counting towards the
    // length.
    ASSERT_EQ(arrived.size(), 5u);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    std::vector<std::int32_t> kept;
    for (int i = 0; i < records[0]->Frames.GetCount(); ++i) kept.push_back(records[0]->Frames.GetFrame(i)->Sync);
    EXPECT_EQ(kept, (std::vector<std::int32_t>{arrived[0], arrived[1], arrived[3], arrived[4]}));
    // After the read-back the record stands on its first frame, not on the one added last.
    EXPECT_EQ(records[0]->Frames.GetCurrentIndex(), 0);
}

TEST_F(CaptureTest, StopBeforeTheFirstFrameRecordsNothing)
{
    VCamSim sim(VCamSimOptions{.Width = 16, .Height = 12});
    Connect(sim);
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    p.RecordMode = 0;
    p.TriggerHighOn = 1;
    p.TriggerHigh = 1000;  // never met
    form->StartRecording(false);
    EXPECT_EQ(form->LinkState, lsRecWaitTrigger);
    const std::string file = form->SequenceFileName;
    // Waits for a measured live frame, so that the trigger had values to compare and the state is
    // not merely waiting for data.
    ASSERT_TRUE(WaitUntil([&] { return form->LiveRecord.GetCurrentFrame() && form->Measurement.Valid; }));
    // Stopping only changes the state here; the sequence is wound up afterwards, on the way to
    // lsReady.
    form->StopRecording();
    EXPECT_EQ(form->LinkState, lsRecStopping);
    ASSERT_TRUE(LinkReaches(form, lsReady));
    EXPECT_EQ(form->StatusId, 5511059);
    EXPECT_EQ(form->StatusColour, StatusRed);
    // With no frame taken there is no empty record in the project and no temporary file left
    // behind, and the status is red.
    EXPECT_TRUE(Records().empty());
    EXPECT_FALSE(FileExists(file));
}

TEST_F(CaptureTest, SingleShotEndsReadyWithOneImage)
{
    VCamSim sim(VCamSimOptions{.Width = 16, .Height = 12});
    Connect(sim);
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    p.RecordMode = 0;  // a single shot takes one image in either mode
    p.TriggerLowOn = 1;
    p.TriggerLow = -1000;  // a single shot never waits for it
    form->StartRecording(true);
    // A single shot goes into the project without a temporary sequence file, so no name is set.
    EXPECT_TRUE(form->SequenceFileName.empty());
    EXPECT_EQ(form->LinkState, lsRecLamp);
    Tick();
    ASSERT_TRUE(LinkReaches(form, lsReady));
    EXPECT_EQ(form->StatusId, 5510089);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->Info.Name.Text(), "Image 00001");
    EXPECT_EQ(form->RecImageCount, 1u);
}

TEST_F(CaptureTest, NucOnRawFramesTakesTheDarkFrameBehindTheShutter)
{
    VCamSim sim(VCamSimOptions{.Width = 16, .Height = 12});
    Connect(sim);
    ASSERT_TRUE(form->SendDataMode(2));
    // The data mode of the current live frame decides how the correction is made, so recording
    // must not start until a raw frame has really arrived. With a normal frame still current the
    // form would go to lsRecWaitNuc instead of closing the shutter.
    ASSERT_TRUE(WaitUntil([&] {
        const VFrame* f = form->LiveRecord.GetCurrentFrame();
        return f && f->DataMode == fdmRaw;
    }));
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    p.RecordMode = 1;
    p.MakeNuc = 1;
    p.RecordAtInterval = 0;
    p.LimitImageCount = 1;
    // Two images show that the whole round of closing, dark frame, opening and lamp is repeated
    // for each one.
    p.ImageCount = 2;
    form->StartRecording(false);
    for (int image = 0; image < 2; ++image) {
        SCOPED_TRACE(image);
        ASSERT_EQ(form->LinkState, lsRecShutterClose);
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<std::uint32_t> orders = sim.Orders();
            // The simulator's list keeps growing over the test, so the expected number is one for
            // the first image and two for the second. Waiting for the order here makes sure the
            // shutter is closed before the clock moves on.
            return std::count(orders.begin(), orders.end(), Tag::ORD_SHUTTERCLOSE) == image + 1;
        }));
        // Frames made before the shutter closed pass while the state waits.
        Pump(250);
        // Pumping does not move the scripted clock, so the state held until now. These 1001 ms end
        // the wait for the shutter, and the next frame to arrive becomes the dark frame.
        Tick(1001);
        ASSERT_EQ(form->LinkState, lsRecDarkFrame);
        ASSERT_TRUE(LinkReaches(form, lsRecShutterOpen));
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<std::uint32_t> orders = sim.Orders();
            return std::count(orders.begin(), orders.end(), Tag::ORD_SHUTTEROPEN) == image + 1;
        }));
        // The same pause after opening: frames still showing the shutter drain away before the
        // image is taken.
        Pump(250);
        Tick(1001);
        ASSERT_EQ(form->LinkState, lsRecLamp);
        Tick();
        ASSERT_TRUE(WaitUntil([&] { return form->RecImageCount == std::uint32_t(image + 1); }));
    }
    EXPECT_EQ(form->LinkState, lsReady);
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    for (VQuirnRecord* r : records) {
        const VFrame* f = r->GetCurrentFrame();
        ASSERT_TRUE(f);
        // The dark frame must have one reference value for every sample of the image it belongs
        // to.
        ASSERT_EQ(f->GetRefCount(), f->GetSampleCount());
        // The dark frame is the shutter's even surface; the image is not.
        EXPECT_EQ(*std::min_element(f->RefSamples.begin(), f->RefSamples.end()),
                  *std::max_element(f->RefSamples.begin(), f->RefSamples.end()));
        EXPECT_NE(f->RefSamples, f->Samples);
    }
    const std::vector<std::uint32_t> orders = sim.Orders();
    EXPECT_EQ(std::count(orders.begin(), orders.end(), Tag::ORD_SHUTTEROPEN), 2);
    // On raw frames the form takes its own dark frame, so the camera is never ordered to make a
    // correction itself.
    EXPECT_EQ(std::count(orders.begin(), orders.end(), Tag::ORD_MAKENUC), 0);
}

TEST_F(CaptureTest, SequenceFileHoldsTheFramesAsReceivedAndTheSensorValues)
{
    ASSERT_TRUE(form->CreateSequenceFile());
    const std::string file = form->SequenceFileName;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Only the owner may read or write the temporary file; group and others have no rights.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const Bytes frame = FrameElement(3, 2, 100);
    ASSERT_TRUE(form->AppendSequenceFrame(frame.data()));
    // The marker, the live thermogram's settings without values, then the
    // frame as received and its values.
    const Bytes bytes = ReadBytes(file);
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{0x42, 0x52, 0x41, 0x51, 0x20, 0x54, 0x4D, 0x50}));
    EXPECT_EQ(TagGetId(bytes.data() + 8), Tag::RECORD);
    const std::size_t settings = TagGetLength(bytes.data() + 8);
    // The eight bytes counted after the settings and again after the frame are pairs of four-byte
    // sensor values. Every element in the file is followed by such a pair, including the settings
    // at the front.
    ASSERT_EQ(bytes.size(), 8 + settings + 8 + frame.size() + 8);
    Bytes expected(bytes.begin(), bytes.begin() + std::ptrdiff_t(8 + settings));
    expected.insert(expected.end(), {0xFF, 0xFF, 0x7F, 0x7F, 0xFF, 0xFF, 0x7F, 0x7F});
    expected.insert(expected.end(), frame.begin(), frame.end());
    expected.insert(expected.end(), {0xFF, 0xFF, 0x7F, 0x7F, 0xFF, 0xFF, 0x7F, 0x7F});
    EXPECT_EQ(bytes, expected);

    // Each sensor value is kept only within -32.0 .. 1800.0.
    const struct {
        // Both ends of the range belong to it: 1800.0 and -32.0 are kept, 1800.1 and -32.1 are
        // not. The two values are judged separately, so one of them can be dropped without the
        // other.
        float a, b;
        bool keptA, keptB;
    } cases[] = {{1800.0f, -32.0f, true, true}, {1800.1f, 2000.0f, false, false}, {FLT_MAX, -32.1f, false, false}};
    // The same frame is appended once per case, which gives the file four frames together with the
    // one written above.
    for (const auto& c : cases) {
        form->ExtSensorValues[0] = c.a;
        form->ExtSensorValues[1] = c.b;
        ASSERT_TRUE(form->AppendSequenceFrame(frame.data()));
    }
    TFileStream stream(file, fmOpenRead);
    VFramesList frames;
    ASSERT_TRUE(ReadSequenceFrames(stream, true, frames));
    ASSERT_EQ(frames.GetCount(), 4);
    // A value that is not kept leaves the frame at its default, so the expectation is taken from a
    // fresh frame rather than written as a number.
    const double untouched = VFrame().TExtA;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Frame 0 was appended before any sensor value was set, so case i is found at frame i + 1.
        const VFrame* f = frames.GetFrame(i + 1);
        EXPECT_EQ(f->TExtA, cases[i].keptA ? double(cases[i].a) : untouched);
        EXPECT_EQ(f->TExtB, cases[i].keptB ? double(cases[i].b) : untouched);
        EXPECT_EQ(f->Samples, frames.GetFrame(0)->Samples);
    }
    // Without the external record no value is kept.
    VFramesList plain;
    // The first read left the stream at its end; without going back the second would find nothing.
    stream.SetPosition(0);
    ASSERT_TRUE(ReadSequenceFrames(stream, false, plain));
    EXPECT_EQ(plain.GetFrame(1)->TExtA, untouched);
}

TEST_F(CaptureTest, DamagedSequenceFilesAreRefusedBeforeReading)
{
    const Bytes frame = FrameElement(3, 2, 7);
    const Bytes values(8, 0);
    // Puts the file marker in front of the given parts, so that each case spells out only what
    // follows it.
    auto file = [&](std::initializer_list<Bytes> parts) {
        Bytes out(SequenceFileMarker, SequenceFileMarker + 8);
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // A real frame whose header claims 0x7FFFFFF0 bytes, almost 2 GB, while the data behind it
    // stays small.
    Bytes huge = frame;
    TagPutHeader(huge.data(), 8, Tag::FRAME, 0x7FFFFFF0u);
    // The length field says 4, less than the eight bytes of the header itself; a reader stepping
    // by it would land inside the same header.
    Bytes tiny = {0x81, 0x18, 0, 0, 0, 0, 0, 4};
    // An element with an id that is no frame, cut to 12 bytes below: the eight of the header and a
    // four-byte value. It still needs its pair of sensor values after it, or the reader would lose
    // its place.
    Bytes foreign(16, 0);
    TagPutU32(foreign.data(), 16, 0x01010101u, 5);
    const struct {
        const char* what;
        Bytes bytes;
        bool ok;
        int frames;
    } cases[] = {
        {"marker only", file({}), true, 0},
        {"two frames", file({frame, values, frame, values}), true, 2},
        {"a foreign element is skipped", file({frame, values, Bytes(foreign.begin(), foreign.begin() + 12), values}),
         true, 1},
        {"length beyond the file", file({frame, values, huge, values}), false, 1},
        {"length below the header", file({tiny, values}), false, 0},
        {"values cut short", file({frame, Bytes(4, 0)}), false, 0},
        {"header cut short", file({frame, values, Bytes(frame.begin(), frame.begin() + 5)}), false, 1},
        {"shorter than the marker", Bytes(SequenceFileMarker, SequenceFileMarker + 5), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream stream;
        stream.Write(c.bytes.data(), int(c.bytes.size()));
        VFramesList frames;
        EXPECT_EQ(ReadSequenceFrames(stream, true, frames), c.ok);
        // The frames read before the damage stay in the list even when the result is false, so the
        // caller has to look at the result and not at the count.
        EXPECT_EQ(frames.GetCount(), c.frames);
    }

    // Through the window: the error is told, nothing is handed over and the
    // file stays for a look.
    ASSERT_TRUE(form->CreateSequenceFile());
    const std::string name = form->SequenceFileName;
    ASSERT_TRUE(form->AppendSequenceFrame(frame.data()));
    {
        // Opened for writing without being created anew, the file keeps its good frame; the bad
        // header goes behind it.
        TFileStream f(name, fmOpenWrite);
        f.Seek(0, soFromEnd);
        f.Write(huge.data(), 8);
    }
    // Setting the state directly replaces a running camera: WriteOutput finds a sequence that has
    // just been stopped.
    form->SetLinkState(lsRecStopping);
    form->WriteOutput();
    EXPECT_EQ(form->LinkState, lsReady);
    EXPECT_EQ(form->StatusId, 5511499);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(5511389)});
    // The one good frame is not handed over either: a file that fails to read gives no partial
    // record, unlike the list above.
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(FileExists(name));
}

TEST_F(CaptureTest, LostFilesAndOutputsEndTheCaptureInRed)
{
    // The temporary file gone: the append fails and is never re-created.
    form->SetLinkState(lsRecFrames);
    ASSERT_TRUE(form->CreateSequenceFile());
    const std::string name = form->SequenceFileName;
    // The form still holds the name, so its next append meets a file that no longer exists.
    ASSERT_TRUE(DeleteFile(name));
    const Bytes frame = FrameElement(4, 3, 50);
    form->RecSingleShot = false;
    Preferences.ConnectionPrefs.RecordMode = 0;
    // The element is handed to the form directly, as if it had come over the link, so no simulator
    // is needed here.
    form->ProcessTag(frame.data(), GetTickCount());
    EXPECT_EQ(form->LinkState, lsReady);
    EXPECT_EQ(form->StatusId, 5511059);
    // A frame counts only once it has been stored, so the failed append leaves the counter at
    // zero.
    EXPECT_EQ(form->RecImageCount, 0u);
    EXPECT_FALSE(FileExists(name));

    // Single images without an output are not taken.
    const auto listed = WindowRegistry.Main.ProjectWindows;
    WindowRegistry.Main.ProjectWindows = [] { return std::vector<TMDIChild*>(); };
    // The form learns of the empty list only through this call, which then leaves it without an
    // output window.
    form->UpdateOutputList();
    ASSERT_FALSE(form->OutputWindow);
    Preferences.ConnectionPrefs.RecordMode = 1;
    form->SetLinkState(lsRecFrames);
    form->ProcessTag(frame.data(), GetTickCount());
    EXPECT_EQ(form->LinkState, lsReady);
    EXPECT_EQ(form->StatusId, 5511059);
    EXPECT_EQ(form->RecImageCount, 0u);

    // The output window closed during a sequence: the pointer clears itself,
    // the sequence ends in red and its file stays.
    WindowRegistry.Main.ProjectWindows = listed;
    form->UpdateOutputList();
    ASSERT_TRUE(form->OutputWindow);
    ASSERT_TRUE(form->CreateSequenceFile());
    ASSERT_TRUE(form->AppendSequenceFrame(frame.data()));
    // The fixture and the form both refer to the window by a guarded pointer, so deleting it
    // directly leaves neither dangling.
    delete window.data();
    EXPECT_FALSE(form->OutputWindow);
    form->SetLinkState(lsRecStopping);
    form->WriteOutput();
    EXPECT_EQ(form->StatusId, 5511499);
    // The form keeps the file's name here after the capture has ended; the fixture's TearDown uses
    // it to remove the file.
    EXPECT_TRUE(FileExists(form->KeptSequenceFile));
}

TEST_F(CaptureTest, StepsOfTheStateTables)
{
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    VFrame live;
    live.SetGeometry(2, 2, TRect(0, 0, 2, 2));
    // RecordStep looks at the data mode of the current live frame, so one must exist although no
    // camera is connected.
    form->LiveRecord.Frames.Add(live);
    // The sequence's due times advance by whole milliseconds: 66 at 15 fps.
    p.RecordMode = 0;
    p.FrameRateIndex = 2;
    p.SequenceLength = 10;
    form->LinkState = lsRecFrames;
    form->RecSingleShot = false;
    // A count of 1 means the first frame has just been taken, and the next due time is counted
    // from the time given: 1000 + 66 = 1066.
    form->RecImageCount = 1;
    form->RecordStep(1000);
    EXPECT_EQ(form->RecNextImageTime, 1066u);
    form->RecImageCount = 2;
    // From the second frame on the due time builds on the previous one, 1066 + 66 = 1132, however
    // late the time given is. Counting from 5000 would let every delay stretch the sequence.
    form->RecordStep(5000);
    EXPECT_EQ(form->RecNextImageTime, 1132u);
    EXPECT_EQ(form->LinkState, lsRecFrames);

    // The preparation rule and its successors.
    const struct {
        // Each row gives the state to start from, the three settings that choose the way, and the
        // state after one step. The first two rows differ only in the data mode: normal frames
        // leave the correction to the camera, raw ones begin with the shutter.
        TLinkState from;
        byte makeNuc, dataMode, trigger;
        TLinkState to;
    } rows[] = {
        {lsReady, 1, fdmNormal, 0, lsRecWaitNuc},   {lsReady, 1, fdmRaw, 0, lsRecShutterClose},
        {lsReady, 0, fdmNormal, 0, lsRecLamp},      {lsReady, 0, fdmNormal, 1, lsRecWaitTrigger},
        {lsRecRunning, 0, fdmRaw, 1, lsRecWaitTrigger}, {lsRecWaitTrigger, 1, fdmRaw, 1, lsRecShutterClose},
        {lsRecWaitNuc, 1, fdmNormal, 0, lsRecLamp}, {lsRecShutterClose, 1, fdmRaw, 0, lsRecDarkFrame},
        {lsRecDarkFrame, 1, fdmRaw, 0, lsRecShutterOpen}, {lsRecShutterOpen, 1, fdmRaw, 0, lsRecLamp},
        {lsRecLamp, 0, fdmNormal, 0, lsRecFrames},  {lsWaitCalib, 0, fdmNormal, 0, lsReady},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(int(r.from));
        p.MakeNuc = r.makeNuc;
        p.TriggerHighOn = r.trigger;
        // Changes the frame held by the form, not the local one it was added from.
        form->LiveRecord.GetCurrentFrame()->DataMode = r.dataMode;
        // The state is assigned rather than reached through SetLinkState, so that each row starts
        // on its own, whatever the row before it led to.
        form->LinkState = r.from;
        form->Streaming = true;
        form->RecordStep(0);
        EXPECT_EQ(form->LinkState, r.to);
    }

    // Triggers compare strictly.
    p.TriggerLowOn = 1;
    // Only the low trigger is left on, so the result depends on TMin alone.
    p.TriggerHighOn = 0;
    p.TriggerLow = 10;
    // A minimum equal to the limit of 10 does not fire; 9.9 does.
    form->Measurement.TMin = 10;
    EXPECT_FALSE(form->IsTriggerMet());
    form->Measurement.TMin = 9.9f;
    EXPECT_TRUE(form->IsTriggerMet());
}

// The RAW data mode on the simulator with the trigger "T > 100": the codes,
// thousands of them, are no temperatures, so the trigger waits paused and
// says so beside the Measure group's note; nothing is recorded before Stop.
// Both notes fit in the long language on a screen of 1024 x 768; a picture
// of the waiting window is kept in the build folder.
TEST_F(CaptureTest, RawCodesPauseTheTriggerAndSaySo)
{
    // The screen size is set before the window is shown, so its layout is made for the small
    // screen.
    services.Screen = TPoint(1024, 768);
    VCamSim sim(VCamSimOptions{.Fps = 10, .Width = 64, .Height = 48});
    form->Show();
    Connect(sim);
    form->ConnServiceBtn->click();
    form->ModeRAWBtn->click();
    // The button only asks for the mode. The trigger must not be armed until a raw frame has
    // arrived and been measured, or a normal frame could still be judged as a temperature.
    ASSERT_TRUE(WaitUntil([&] {
        const VFrame* frame = form->LiveRecord.GetCurrentFrame();
        return frame && frame->DataMode == fdmRaw && form->Measurement.Valid;
    }));
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    p.RecordMode = 0;
    p.TriggerHighOn = 1;
    p.TriggerHigh = 100.0f;
    form->StartRecording(false);
    ASSERT_EQ(form->LinkState, lsRecWaitTrigger);
    const std::string file = form->SequenceFileName;

    // Waits for more than count further frames, starting from the counter at the time of the call,
    // so the checks that follow rest on frames received after the language change.
    auto frames = [&](std::uint32_t count) {
        const std::uint32_t seen = form->ReceivedCounter;
        return WaitUntil([&] { return form->ReceivedCounter > seen + count; });
    };
    for (const int language : {0, LongLanguage}) {
        SCOPED_TRACE(language ? "long language" : "English");
        if (language) LoadLongLanguage();
        Preferences.Language = language;
        // The name tables are changed before the form, which then takes its texts in the new
        // language.
        ApplyLanguageToNameTables();
        form->ApplyLanguage();
        ASSERT_TRUE(frames(5));
        // Makes the test meaningful: read as a temperature, this maximum would meet the trigger,
        // so a state that still waits shows that the codes were not compared.
        ASSERT_GT(form->Measurement.TMax, 100.0f) << "codes above the limit's number";
        EXPECT_EQ(form->LinkState, lsRecWaitTrigger);
        EXPECT_EQ(int(form->RecImageCount), 0);
        EXPECT_EQ(form->RecInfo3VLabel->text().toStdString(), LanguageText(5513079));
        EXPECT_EQ(form->MeasureNoteLabel->text().toStdString(), LanguageText(5503115));
        std::vector<std::string> cut;
        for (const QLabel* note : {form->RecInfo3VLabel, form->MeasureNoteLabel}) {
            EXPECT_TRUE(note->isVisibleTo(form));
            // Anything found cut off is collected in the list and reported afterwards, so one run
            // names every label that does not fit.
            CaptionCheck::CheckLabel(note, cut);
        }
        for (const std::string& line : cut) ADD_FAILURE() << line;
    }
    const std::string shot = std::string(QuirnBuildDir()) + "/camera-raw-trigger-paused-long.png";
    // Taken after the loop, while the window still shows the long language.
    EXPECT_TRUE(form->grab().toImage().save(QString::fromStdString(shot)));
    std::printf("trigger paused by RAW codes, long language: %s\n", shot.c_str());
    // Language is a shared setting, so it is put back and the tables and the form are brought in
    // line with it again.
    Preferences.Language = 0;
    ApplyLanguageToNameTables();
    form->ApplyLanguage();

    form->StopRecording();
    ASSERT_TRUE(LinkReaches(form, lsReady));
    // Stopped while still waiting for its trigger, the sequence has no frames, so it ends with
    // neither a record nor a file.
    EXPECT_TRUE(Records().empty());
    EXPECT_FALSE(FileExists(file));
}

}  // namespace
