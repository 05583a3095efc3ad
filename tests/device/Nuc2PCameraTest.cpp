// The two-point correction editor with the camera window on the camera
// simulator's flat fields: opened by NUC2P on live raw frames, buffers
// captured, gains made, bad pixels generated, the correction sent as the
// camera receives it, and the data mode put back on closing.
#include <gtest/gtest.h>

#include <QTimer>

#include "camera/AlarmMessageForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "device/AddBadLineForm.h"
#include "device/BadPixelEditForm.h"
#include "device/Nuc2PDataForm.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/WhenModal.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"
#include "tools/camsim/CamSim.h"

namespace {

// The frame size given to the simulator and used for the expected frames. Pixels are numbered row
// by row, y * kW + x, so the last one is 76799.
constexpr int kW = 320, kH = 240;

class Nuc2PCameraTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        Application->CreateForm(NUC2PDataForm);
        Application->CreateForm(BadPixelEditForm);
        Application->CreateForm(ChooseUsbDeviceForm);
        Application->CreateForm(AddBadLineForm);
        Application->CreateForm(QM2ConnectForm);
        Application->CreateForm(AlarmMessageForm);
        camera = QM2ConnectForm;
        editor = NUC2PDataForm;
    }
    void TearDown() override
    {
        // The link is closed and the pending events are handled while the forms still exist.
        camera->CloseLink();
        Pump(20);
        Application->DestroyForms();
    }

    void Connect(VCamSim& sim, const VCamFlatField& field)
    {
        ASSERT_TRUE(sim.Start());
        // The field is set before the camera connects, so that the stream shows it from the start.
        sim.SetFlatField(field);
        ASSERT_TRUE(ConnectToRunningCamSim(camera, sim, services));
        ASSERT_TRUE(WaitUntil([&] { return camera->LinkState == lsReady && camera->Streaming; }));
    }
    static VCamSimOptions Options()
    {
        VCamSimOptions o;
        o.Width = kW;
        o.Height = kH;
        o.Fps = 40;
        return o;
    }
    // NUC2P: the editor opens modally once the camera has sent a raw frame
    // and its correction data, act runs in it and ends it, and the link is
    // ready again.
    void OpenEditor(std::function<void()> act)
    {
        bool done = false;
        // The action is arranged before the click, because the modal editor holds up the caller
        // until it is closed.
        WhenModal(
            editor,
            [&] {
                act();
                done = true;
            },
            20000);
        camera->MakeNUC2PBtnClick();
        // The flag alone is not enough: it is set while the editor is still open. The test goes on
        // once the window is gone and the link is ready again, so that orders sent on closing are
        // not cut off.
        EXPECT_TRUE(WaitUntil([&] { return done && !editor->Visible() && camera->LinkState == lsReady; }, 60000));
    }
    // The whole history holds frames of this flat field.
    bool HistoryHolds(const VFrame& flat) const
    {
        return WaitUntil(
            [&] {
                // After a change of field, older frames stay in the history until new ones push
                // them out. One differing slot is enough to keep waiting, so a buffer captured
                // afterwards can be compared sample for sample.
                for (int k = 0; k < VFrameHistory::Depth; ++k)
                    if (editor->History[k].Samples != flat.Samples) return false;
                return true;
            },
            30000);
    }

    ScriptedServices services;
    TQM2ConnectForm* camera = nullptr;
    TNUC2PDataForm* editor = nullptr;
};

TEST_F(Nuc2PCameraTest, CorrectionMadeOnFlatFieldsAndSentToTheCamera)
{
    VCamSim sim(Options());
    VCamFlatField field;
    Connect(sim, field);
    // Worked out before Level is raised below, so lower and upper are the two different fields the
    // correction is made from.
    const VFrame lower = CamFlatFieldFrame(kW, kH, field, false);
    field.Level = 1;
    const VFrame upper = CamFlatFieldFrame(kW, kH, field, false);

    // Both start at the value that fails the test, so an action that never runs cannot pass.
    // Checks inside the editor are gathered in ok instead of asserted, so that the action always
    // goes on to Close.
    bool ok = false, programmedWhileStreaming = true;
    VNucData sent;
    OpenEditor([&] {
        // Index kW + 1 is 321, the pixel at x 1, y 1.
        ok = editor->NucData.GetPixelCount() == kW * kH && editor->BufferA.DataMode == fdmRaw &&
             editor->PixelClass(kW + 1) == pcListed && !editor->SendNUCBtn->isEnabled() &&
             editor->Raw2BufferABtn->isEnabled();
        // Once ok is false, the && skips the later waits, so one failure does not cost 30 seconds
        // at each step.
        ok = ok && HistoryHolds(lower);
        editor->Raw2BufferABtnClick();
        ok = ok && editor->BufferA.Samples == lower.Samples && editor->View == 1;
        // Only now does the simulator get the raised level; buffer A already holds the lower
        // field.
        sim.SetFlatField(field);
        ok = ok && HistoryHolds(upper);
        editor->Raw2BufferBBtnClick();
        // The answers are queued before the clicks, as the questions are answered while the
        // buttons' handlers run. Two boxes are expected in all, which is checked after closing.
        services.Answers = {IDYES, IDYES};
        editor->MakeGainBtnClick();
        editor->GenerateBtnClick();
        for (const VCamDefect& d : CamFlatFieldDefects(kW, kH)) ok = ok && editor->PixelClass(d.Y * kW + d.X) == d.Class;
        ok = ok && editor->NucData.GetBadPixelCount() == 6;

        // Programming waits for the stream to stop.
        programmedWhileStreaming = editor->SendNUCBtn->isEnabled();
        // The button's state was read above while frames were still coming; it has to turn enabled
        // once the stream has stopped.
        editor->LiveStopBtnClick();
        ok = ok && WaitUntil([&] { return !camera->Streaming; }) && editor->SendNUCBtn->isEnabled();
        editor->SendNUCBtnClick();
        // A copy is kept of the data as sent, to compare with the order after the editor has
        // closed.
        sent = editor->NucData;
        editor->SaveNucBtnClick();
        // The order must have reached the simulator before the editor closes.
        ok = ok && sim.WaitForOrder(Tag::ORD_SAVENUCINFO);
        editor->Close();
    });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(programmedWhileStreaming);
    EXPECT_TRUE(services.Boxes.size() == 2) << services.Boxes.size();
    EXPECT_FALSE(camera->HandOvers.Nuc2PProcessFrame);

    // The order as the camera received it: header, length, the data's element.
    ASSERT_TRUE(sim.WaitForOrder(Tag::ORD_SETNUC2P));
    const auto orders = sim.OrderElements(Tag::ORD_SETNUC2P);
    ASSERT_EQ(orders.size(), 1u);
    const CamBytes& order = orders[0];
    CamBytes body(std::size_t(sent.GetTagSize()));
    ASSERT_EQ(sent.MakeTag(body.data(), int(body.size())), int(body.size()));
    // The order is the element with an 8-byte header in front, and the length in that header
    // counts both.
    ASSERT_EQ(order.size(), body.size() + 8);
    EXPECT_EQ(CamBytes(order.begin(), order.begin() + 4), (CamBytes{0x8F, 0x08, 0xB0, 0x00}));
    EXPECT_EQ(TagGetLength(order.data()), body.size() + 8);
    EXPECT_TRUE(std::equal(body.begin(), body.end(), order.begin() + 8));

    // Closing put the camera back into data mode 0.
    const CamBytes dataMode = {0x8F, 0x08, 0x20, 0x00, 0x00, 0x00, 0x00, 0x14, 0x81, 0x09,
                               0x80, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00};
    ASSERT_TRUE(OrdersArrive(sim, Tag::ORD_SETDATAMODE, 2));
    // The last order is the one compared, since an earlier one came before closing.
    EXPECT_EQ(sim.OrderElements(Tag::ORD_SETDATAMODE).back(), dataMode);
    EXPECT_EQ(camera->LinkState, lsReady);
}

TEST_F(Nuc2PCameraTest, OddPixelCountFromTheCameraDoesNotCrash)
{
    VCamSim sim(Options());
    VCamFlatField field;
    // The correction data then holds one pixel more than the frame: 76801 against 76800.
    field.OddPixelCount = true;
    Connect(sim, field);
    int frames = 0;
    OpenEditor([&] {
        // The wait's result is kept as a number: 1 when a full frame reached that slot, 0 when the
        // time ran out.
        frames = WaitUntil([&] { return editor->History[VFrameHistory::Depth - 4].GetPixelCount() == kW * kH; }, 30000);
        // The last pixel of the frame, where a wrong count would first lead past the end.
        editor->AnyImageMouseMove(kW - 1, kH - 1);
        editor->Close();
    });
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(editor->NucData.GetPixelCount(), kW * kH + 1);
    // Data whose count does not match the frame is kept but not applied: the corrected frame
    // equals the raw one.
    EXPECT_EQ(editor->CorrectedFrame.Samples, editor->RawFrame.Samples);
    EXPECT_EQ(editor->GainPanel->text().toStdString(), "16384  (0.0%)");
    EXPECT_EQ(camera->LinkState, lsReady);
}

}  // namespace
