// The windows that follow the camera window's elements see only elements of
// an open link: not the one during which the link closed, and nothing that
// was still on its way when it closed.
#include <gtest/gtest.h>

#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/camera/ConnectFormFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"
#include "tools/camsim/CamSim.h"
#include "tools/camsim/CamUsb.h"

namespace {

class LinkFollowersTest : public ConnectFormFixture {
protected:
    // Connects with the live stream and lets it run until the window is ready.
    void WalkToLive()
    {
        Preferences.ConnectionPrefs.LiveAfterConnect = 1;
        form->ConnOpenBtnClick();
        ASSERT_TRUE(WaitUntil([&] {
            return form->LinkState == lsWaitFirstFrame && form->LiveRecord.GetCurrentFrame();
        })) << int(form->LinkState);
        services.Ticks.TickNow();
        ASSERT_TRUE(LinkReaches(form, lsReady)) << int(form->LinkState);
    }
};

TEST_F(LinkFollowersTest, NothingOfAClosedLinkReachesTheFollowers)
{
    for (const bool usb : {false, true}) {
        SCOPED_TRACE(usb ? "USB" : "TCP");
        VCamSimOptions o;
        o.Model = 71;
        o.Width = 160;
        o.Height = 120;
        o.Fps = 50;
        VCamSim camera(o);
        VCamUsbBackend cameras;
        ConnectionPrefs& c = Preferences.ConnectionPrefs;
        if (usb) {
            cameras.AddCamera(0x3630, 60, 50.0);
            c.LinkType = 0;
        } else {
            ASSERT_TRUE(camera.Start());
            UseCamSim(camera.Port());
        }
        WalkToLive();
        // The first follower closes the link on the third live frame; the
        // second must not get that frame, nor any frame still queued.
        int liveFrames = 0;
        int closedAt = -1;
        std::vector<std::uint32_t> afterClose;
        const int closer = form->AddTagFollower([&](const byte* e, std::uint32_t) {
            if (closedAt >= 0) afterClose.push_back(TagGetId(e));
            if (TagGetId(e) == Tag::FRAME && ++liveFrames == 3) {
                form->CloseLink();
                form->SetLinkState(lsClosed, 5510019, StatusBlack);
                closedAt = liveFrames;
            }
        });
        int secondFrames = 0;
        const int second = form->AddTagFollower([&](const byte* e, std::uint32_t) {
            if (TagGetId(e) == Tag::FRAME) ++secondFrames;
            if (closedAt >= 0) afterClose.push_back(TagGetId(e));
        });
        ASSERT_TRUE(WaitUntil([&] { return closedAt >= 0; }));
        Pump(200);
        EXPECT_EQ(secondFrames, 2);
        EXPECT_TRUE(afterClose.empty()) << afterClose.size() << " elements, first " << TagName(afterClose[0]);
        form->RemoveTagFollower(closer);
        form->RemoveTagFollower(second);
    }
}

TEST_F(LinkFollowersTest, TheStopThatClosesTheLinkStaysWithTheCameraWindow)
{
    VCamSimOptions o;
    o.Model = 71;
    o.Width = 160;
    o.Height = 120;
    VCamSim camera(o);
    ASSERT_TRUE(camera.Start());
    UseCamSim(camera.Port());
    WalkToLive();
    std::vector<std::uint32_t> seen;
    bool closedSeen = false;
    form->AddTagFollower([&](const byte* e, std::uint32_t) {
        seen.push_back(TagGetId(e));
        closedSeen |= form->LinkState == lsClosed;
    });
    form->ConnCloseBtnClick();
    ASSERT_TRUE(LinkReaches(form, lsClosed));
    Pump(100);
    EXPECT_FALSE(closedSeen);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), Tag::ACK_TCPSTOP), 0);
}

}  // namespace
