// The firmware check of every link and the upgrade over the link, on the
// camera simulator with firmware folders made by the tests; the answers to
// the questions are scripted.
#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

#include "camera/AlarmMessageForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/Tags.h"
#include "core/text/Globals.h"
#include "platform/base/Files.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"
#include "tests/view/ProjectWindowSupport.h"
#include "tools/camsim/CamFirmware.h"
#include "tools/camsim/CamSim.h"

namespace {

using namespace Tag;
using Bytes = std::vector<std::uint8_t>;

// Version files of the simulator's firmware folder: 2.29.0 (QM2), 3.12.0
// (QM3 and QM6), 4.5.0 (QM4).
constexpr int kQM2 = 2029000, kQM3 = 3012000, kQM4 = 4005000;

class FirmwareUpgradeTest : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        savedFolder_ = ProgramFolder;
        Application->CreateForm(ChooseUsbDeviceForm);
        Application->CreateForm(QM2ConnectForm);
        Application->CreateForm(AlarmMessageForm);
        form = QM2ConnectForm;
    }
    void TearDown() override
    {
        form->CloseLink();
        Pump(20);
        Application->DestroyForms();
        ProgramFolder = savedFolder_;
        ProjectWindowTest::TearDown();
    }

    // Opens a link to sim and waits until the firmware step has led to
    // state with boxes message boxes shown.
    testing::AssertionResult Connect(VCamSim& sim, TLinkState state, std::size_t boxes)
    {
        if (!sim.Start()) return testing::AssertionFailure() << sim.Error();
        UseCamSim(sim.Port());
        form->ConnOpenBtnClick();
        if (!WaitUntil([&] { return form->LinkState == state && services.Boxes.size() >= boxes; }))
            return testing::AssertionFailure() << "link state " << int(form->LinkState) << ", " << services.Boxes.size()
                                               << " boxes";
        return testing::AssertionSuccess();
    }

    std::vector<int> BoxIds() const
    {
        std::vector<int> ids;
        for (const auto& b : services.Boxes)
            for (int id : {5511319, 5511329, 5511339, 5511349, 5511359, 5511369, 5511379})
                if (b.text.rfind(LanguageText(id), 0) == 0) ids.push_back(id);
        return ids;
    }

    // A firmware folder of its own: the version file and the image of one
    // model's row.
    void UseFolder(const std::string& version, const std::string& image, const std::string& versionText,
                   const std::string& imageBytes)
    {
        ForceDirectories(folder_.File("Firmware"));
        folder_.Write("Firmware/" + version, versionText);
        folder_.Write("Firmware/" + image, imageBytes);
        ProgramFolder = folder_.Path();
    }

    TQM2ConnectForm* form = nullptr;
    TempDir folder_;

private:
    std::string savedFolder_;
};

TEST_F(FirmwareUpgradeTest, VersionBranches)
{
    struct Case {
        int model, version;
        std::vector<int> answers;
        TLinkState state;
        std::vector<int> boxes;
        int status;  // 0: the status line is not looked at
    };
    const Case cases[] = {
        // Equal: no question; QM4 asks for its recording settings, the others for the calibration.
        {71, kQM4, {}, lsWaitRecordSettings, {}, 0},
        {60, kQM3, {}, lsWaitCalib, {}, 0},
        {50, kQM2, {}, lsWaitCalib, {}, 0},
        // Newer camera: refused.
        {71, kQM4 + 1, {}, lsClosed, {5511329}, 5511069},
        // Older, declined: Cancel ends the link in red, OK goes on; a QM2
        // without an SD card is not asked for recording settings.
        {71, kQM4 - 1000, {IDNO, IDCANCEL}, lsClosed, {5511339, 5511379}, 5511069},
        {71, kQM4 - 1000, {IDNO, IDOK}, lsWaitRecordSettings, {5511339, 5511379}, 0},
        {50, kQM2 - 1000, {IDNO, IDOK}, lsWaitCalib, {5511339, 5511379}, 0},
        // A QM6 goes by FTP, which fails without an account.
        {5, kQM3 - 1000, {IDYES}, lsClosed, {5511339, 5511369}, 5510019},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("model " + std::to_string(c.model) + " version " + std::to_string(c.version));
        services.Boxes.clear();
        services.Answers.assign(c.answers.begin(), c.answers.end());
        VCamSim sim(VCamSimOptions{.Model = c.model, .Fps = 5, .FirmwareVersion = c.version});
        VCamFaults quiet;
        quiet.SilentOrders = {ORD_GETRECORDSETTINGS, ORD_GETCALIB};
        ASSERT_TRUE(sim.Start());
        sim.SetFaults(quiet);
        UseCamSim(sim.Port());
        form->ConnOpenBtnClick();
        ASSERT_TRUE(WaitUntil([&] {
            return form->LinkState == c.state && services.Boxes.size() == c.boxes.size() &&
                   (c.state != lsClosed || !sim.Connected());
        })) << int(form->LinkState);
        EXPECT_EQ(BoxIds(), c.boxes);
        if (c.status != 0) {
            EXPECT_EQ(form->StatusId, c.status);
        }
        if (c.status == 5511069) {
            EXPECT_EQ(form->StatusColour, StatusRed);
        }
        form->CloseLink();
        form->SetLinkState(lsClosed);
    }
}

TEST_F(FirmwareUpgradeTest, MissingOrTooOldFirmwareRefusesTheLink)
{
    // No firmware files at all.
    ProgramFolder = folder_.Path();
    VCamSim any(VCamSimOptions{.Model = 71, .Fps = 5});
    ASSERT_TRUE(Connect(any, lsClosed, 1));
    EXPECT_EQ(BoxIds(), std::vector<int>{5511359});
    // The message names the file it missed, in the folder where it looked.
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{LanguageText(5511359) + "\n" + folder_.File("Firmware/braqcamqm4.ver")});
    any.Stop();
    // With its version file and without its image: the image is named.
    services.Boxes.clear();
    UseFolder("braqcamqm4.ver", "braqcamqm4.ldr", "9.0.0", "x");
    ASSERT_EQ(::unlink(folder_.File("Firmware/braqcamqm4.ldr").c_str()), 0);
    VCamSim noImage(VCamSimOptions{.Model = 71, .Fps = 5});
    ASSERT_TRUE(Connect(noImage, lsClosed, 1));
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{LanguageText(5511359) + "\n" + folder_.File("Firmware/braqcamqm4.ldr")});
    noImage.Stop();
    // A QM2 below 1.6.0 cannot be upgraded from 2.0.0.
    services.Boxes.clear();
    UseFolder("image.ver", "image.bin", "2.0.0", "image");
    VCamSim old(VCamSimOptions{.Model = 50, .Fps = 5, .FirmwareVersion = 1005999});
    ASSERT_TRUE(Connect(old, lsClosed, 1));
    EXPECT_EQ(BoxIds(), std::vector<int>{5511319});
    EXPECT_EQ(form->StatusId, 5511069);
}

TEST_F(FirmwareUpgradeTest, ProtocolUploadCarriesThePaddedImage)
{
    Bytes image(1001);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = std::uint8_t(i * 7 + 1);
    const std::string imageText(image.begin(), image.end());
    struct Case {
        int model;
        Bytes header;
    };
    const Case cases[] = {
        {60, {0xF0, 0x10, 0, 0, 0, 0, 0x03, 0xFC, 0x70, 0x30, 0, 0, 0, 0, 0x03, 0xF4}},
        {71, {0xFF, 0x01, 0, 0, 0, 0, 0x04, 0x04, 0xF0, 0xE8, 0, 0, 0, 0, 0x03, 0xFC,
              0x70, 0xE8, 0x01, 0, 0, 0, 0x03, 0xF4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const std::string name = c.model == 60 ? "braqcamqm3" : "braqcamqm4";
        UseFolder(name + ".ver", name + ".ldr", "9.0.0", imageText);
        services.Boxes.clear();
        services.Answers = {IDYES};
        VCamSim sim(VCamSimOptions{.Model = c.model, .Fps = 5});
        ASSERT_TRUE(Connect(sim, lsClosed, 2));
        EXPECT_EQ(BoxIds(), (std::vector<int>{5511339, 5511349}));
        EXPECT_EQ(form->StatusId, 5510019);
        EXPECT_EQ(form->StatusColour, StatusNavy);
        Bytes element;
        sim.WithCamera([&](VCamCamera& camera) { element = camera.Firmware.Element; });
        ASSERT_EQ(element.size(), c.header.size() + 1004);
        EXPECT_EQ(Bytes(element.begin(), element.begin() + std::ptrdiff_t(c.header.size())), c.header);
        Bytes data = image;
        data.resize(1004, 0);
        EXPECT_EQ(Bytes(element.begin() + std::ptrdiff_t(c.header.size()), element.end()), data);
        if (c.model == 71) {
            const auto upgrade = sim.OrderElements(QM4_ORD_UPGRADEFIRMWARE);
            ASSERT_EQ(upgrade.size(), 1u);
            EXPECT_EQ(upgrade[0], (Bytes{0xFF, 0x08, 0, 0, 0, 0, 0, 0x08}));
        }
    }
}

TEST_F(FirmwareUpgradeTest, UnansweredQM4UploadClosesAfterThirtySeconds)
{
    services.Answers = {IDYES};
    VCamSim sim(VCamSimOptions{.Model = 71, .Fps = 5, .FirmwareVersion = kQM4 - 1});
    ASSERT_TRUE(sim.Start());
    sim.WithCamera([](VCamCamera& camera) { camera.Firmware.RefuseQM4 = true; });
    UseCamSim(sim.Port());
    form->ConnOpenBtnClick();
    ASSERT_TRUE(WaitUntil([&] { return form->LinkState == lsQM4FirmwareSet && form->StatusId == 5511089; }));
    ASSERT_TRUE(sim.WaitForOrder(QM4_ORD_SETFIRMWARE));
    Pump(50);  // the camera's refusal arrives and changes nothing
    services.Clock.Advance(30000);
    form->TimerTick();
    EXPECT_EQ(form->LinkState, lsQM4FirmwareSet);
    services.Clock.Advance(1);
    form->TimerTick();
    EXPECT_EQ(form->LinkState, lsClosed);
    EXPECT_EQ(form->StatusId, 5511049);
    EXPECT_EQ(form->StatusColour, StatusRed);
}

TEST_F(FirmwareUpgradeTest, OversizedImageIsRefusedAtOnce)
{
    UseFolder("braqcamqm4.ver", "braqcamqm4.ldr", "9.0.0", "x");
    ASSERT_EQ(::truncate(folder_.File("Firmware/braqcamqm4.ldr").c_str(), (64 << 20) + 1), 0);
    services.Answers = {IDYES};
    VCamSim sim(VCamSimOptions{.Model = 71, .Fps = 5});
    ASSERT_TRUE(Connect(sim, lsClosed, 2));
    EXPECT_EQ(BoxIds(), (std::vector<int>{5511339, 5511369}));
    EXPECT_FALSE(sim.WaitForOrder(QM4_ORD_SETFIRMWARE, 100));
}

TEST_F(FirmwareUpgradeTest, ImageReadShortIsNotSent)
{
    // A sysfs attribute gives its size as a page and delivers a few bytes,
    // as an image cut while it is read does.
    const char* shortFile = "/sys/devices/system/cpu/online";
    if (FileSize(shortFile) <= 0) GTEST_SKIP() << shortFile << " is not there";
    UseFolder("braqcamqm4.ver", "braqcamqm4.ldr", "9.0.0", "x");
    const std::string image = folder_.File("Firmware/braqcamqm4.ldr");
    ASSERT_EQ(::unlink(image.c_str()), 0);
    ASSERT_EQ(::symlink(shortFile, image.c_str()), 0);
    services.Answers = {IDYES};
    VCamSim sim(VCamSimOptions{.Model = 71, .Fps = 5});
    ASSERT_TRUE(Connect(sim, lsClosed, 2));
    EXPECT_EQ(BoxIds(), (std::vector<int>{5511339, 5511369}));
    EXPECT_FALSE(sim.WaitForOrder(QM4_ORD_SETFIRMWARE, 100));
}

// An image of no bytes, or a /proc file that gives its size as 0, is no
// firmware: the upgrade fails with its message and nothing is sent.
TEST_F(FirmwareUpgradeTest, AnEmptyImageIsRefused)
{
    struct Case {
        int model;
        std::string name;
        const char* linkTo;  // the image as a link to this file
    };
    const Case cases[] = {
        {60, "braqcamqm3", nullptr},
        {71, "braqcamqm4", nullptr},
        {71, "braqcamqm4", "/proc/version"},
        {50, "image", nullptr},  // by FTP
    };
    // An account, so that the FTP upgrade gets as far as the image; no
    // server listens on port 1.
    ::setenv("QUIRN_FTP_PASSWORD", "fw9pass", 1);
    ::setenv("QUIRN_FTP_PORT", "1", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.linkTo ? std::string(" -> ") + c.linkTo : std::string()));
        const std::string image = c.name + (c.model == 50 ? ".bin" : ".ldr");
        UseFolder(c.name + ".ver", image, "9.0.0", "");
        if (c.linkTo) {
            ASSERT_EQ(::unlink(folder_.File("Firmware/" + image).c_str()), 0);
            ASSERT_EQ(::symlink(c.linkTo, folder_.File("Firmware/" + image).c_str()), 0);
        }
        services.Boxes.clear();
        services.Answers = {IDYES};
        VCamSim sim(VCamSimOptions{.Model = c.model, .Fps = 5});
        ASSERT_TRUE(Connect(sim, lsClosed, 2));
        EXPECT_EQ(BoxIds(), (std::vector<int>{5511339, 5511369}));
        // The message names the image that is no firmware.
        EXPECT_EQ(services.Boxes[1].text,
                  LanguageText(5511369) + "\n" + LanguageText(5511359) + "\n" + folder_.File("Firmware/" + image));
        if (c.model != 50) {
            EXPECT_FALSE(sim.WaitForOrder(c.model == 60 ? ORD_UPGRADEFIRMWARE : QM4_ORD_SETFIRMWARE, 100));
        }
        form->CloseLink();
        form->SetLinkState(lsClosed);
    }
    ::unsetenv("QUIRN_FTP_PASSWORD");
    ::unsetenv("QUIRN_FTP_PORT");
}

TEST_F(FirmwareUpgradeTest, UpgradeByHandOnlyOnAReadyLink)
{
    form->UpgradeBtnClick();
    EXPECT_TRUE(services.Boxes.empty());
    EXPECT_EQ(form->LinkState, lsClosed);
    // A current QM3: the button sends the image without asking.
    VCamSim sim(VCamSimOptions{.Model = 60, .Fps = 5});
    ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    form->UpgradeBtnClick();
    ASSERT_TRUE(LinkReaches(form, lsClosed));
    EXPECT_EQ(BoxIds(), std::vector<int>{5511349});
    Bytes received;
    sim.WithCamera([&](VCamCamera& camera) { received = camera.Firmware.Received; });
    Bytes expected = CamFirmwareImage(60);
    expected.resize((expected.size() + 3) / 4 * 4, 0);
    EXPECT_EQ(received, expected);
}

}  // namespace
