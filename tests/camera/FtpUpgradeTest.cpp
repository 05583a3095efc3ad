// The FTP upgrade of a QM2 camera against a real FTP server on the
// loopback interface (pyftpdlib), with the account from the environment.
#include <gtest/gtest.h>

#include <QProcess>

#include <cstdlib>

#include "camera/AlarmMessageForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/text/Log.h"
#include "platform/base/Files.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/EventLoop.h"
#include "tests/view/ProjectWindowSupport.h"
#include "tools/camsim/CamFirmware.h"
#include "tools/camsim/CamSim.h"

namespace {

// Serves root to one user on a port of the system's choice (printed first)
// and notes every command but the password in the file named last.
const char kServer[] = R"(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, user, password, notes = sys.argv[1:5]
logging.basicConfig(level=logging.ERROR)
class Handler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        if cmd != "PASS":
            with open(notes, "a") as f:
                f.write(line + "\n")
        return super().pre_process_command(line, cmd, arg)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmw")
Handler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
)";

// The Debian python3 with its pyftpdlib, not one a user put first in PATH.
QString Python() { return FileExists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// Each test gets a server process of its own, started before the window exists and reached through
// environment variables. The user and the port are the same for a whole test and are set here; the
// password is left to the tests, which vary it. The server's root and its notes lie in one
// temporary folder, where a test reads what arrived.
class FtpUpgradeTest : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        ForceDirectories(dir.File("root"));
        // With -c, Python puts "-c" itself in sys.argv[0], so the four strings after the script
        // are the sys.argv[1:5] it unpacks: root, user, password, notes. Their order must match.
        server.start(Python(), {"-c", kServer, QString::fromStdString(dir.File("root")), "camuser", "fw9pass",
                                QString::fromStdString(dir.File("notes.txt"))});
        // The script prints its port after the listening socket is made, so this first output also
        // means that a client can connect.
        ASSERT_TRUE(server.waitForReadyRead(15000)) << server.readAllStandardError().toStdString();
        // toInt gives 0 for text that is no number, which the next assertion catches.
        port = server.readLine().trimmed().toInt();
        ASSERT_GT(port, 0);
        Application->CreateForm(ChooseUsbDeviceForm);
        Application->CreateForm(QM2ConnectForm);
        Application->CreateForm(AlarmMessageForm);
        form = QM2ConnectForm;
        ::setenv("QUIRN_FTP_USER", "camuser", 1);
        ::setenv("QUIRN_FTP_PORT", std::to_string(port).c_str(), 1);
    }
    // The link closes and its pending events run while the forms still exist; the forms are
    // destroyed after that.
    void TearDown() override
    {
        form->CloseLink();
        Pump(20);
        Application->DestroyForms();
        // The script serves forever, so it has to be killed, and the wait reaps the process before
        // the QProcess member is destroyed.
        server.kill();
        server.waitForFinished(5000);
        // The environment belongs to the whole process, so a variable left here would reach later
        // tests. Unsetting a name that was never set does no harm.
        for (const char* name : {"QUIRN_FTP_USER", "QUIRN_FTP_PASSWORD", "QUIRN_FTP_PORT"}) ::unsetenv(name);
        ProjectWindowTest::TearDown();
    }

    QProcess server;
    int port = 0;
    TQM2ConnectForm* form = nullptr;
};

TEST_F(FtpUpgradeTest, ImageGoesToTheCameraWithTheAccountOfTheEnvironment)
{
    struct Case {
        const char* password;  // null: none set
        int box;
        bool stored;
    };
    // The case that stores the image must stay last: nothing empties the root folder between
    // cases, and the failing ones expect to read nothing from image.bin.
    const Case cases[] = {{"wrong7x", 5511369, false}, {nullptr, 5511369, false}, {"fw9pass", 5511349, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password ? c.password : "no password");
        if (c.password)
            ::setenv("QUIRN_FTP_PASSWORD", c.password, 1);
        else
            ::unsetenv("QUIRN_FTP_PASSWORD");
        services.Boxes.clear();
        // The one answer accepts the offer, made because 2028000 (2.28.0) is below the folder's
        // 2.29.0. The second box reports the outcome.
        services.Answers = {IDYES};
        VCamSim sim(VCamSimOptions{.Model = 50, .Fps = 5, .FirmwareVersion = 2028000});
        ASSERT_TRUE(sim.Start());
        UseCamSim(sim.Port());
        form->ConnOpenBtnClick();
        // The link ends closed whether the upload worked or not, and it is closed before it opens
        // too, so the wait also needs both boxes.
        ASSERT_TRUE(WaitUntil([&] { return form->LinkState == lsClosed && services.Boxes.size() == 2; }, 30000));
        // rfind with position 0 tests for a prefix, since a failure adds its cause after the
        // message.
        EXPECT_EQ(services.Boxes[1].text.rfind(LanguageText(c.box), 0), 0u) << services.Boxes[1].text;
        EXPECT_EQ(form->StatusId, 5510019);
        const CamBytes image = CamFirmwareImage(50);
        EXPECT_EQ(dir.Read("root/image.bin"), c.stored ? std::string(image.begin(), image.end()) : std::string());
    }
    // Binary mode, and the password in no log of the program.
    EXPECT_NE(dir.Read("notes.txt").find("TYPE I"), std::string::npos);
    CloseLog();
    std::string log;
    ASSERT_TRUE(ReadFileToString(IncludeTrailingPathDelimiter(std::getenv("QUIRN_HOME")) + "QUIRN.log", log));
    // Finding the user name shows that the log covers the logins; without it, the search for
    // passwords below could pass on a log that says nothing of them.
    EXPECT_NE(log.find("camuser"), std::string::npos);
    for (const char* secret : {"fw9pass", "wrong7x"}) EXPECT_EQ(log.find(secret), std::string::npos) << log;
}

TEST_F(FtpUpgradeTest, AFailureSaysWhyWithoutThePassword)
{
    // A wrong password, no password, and a server that is gone: each box
    // gives its cause, none the password.
    const struct {
        const char* what;
        const char* password;
        bool serverDown;
        std::string cause;
    } failures[] = {
        {"wrong password", "wrong7x", false, "Access denied"},
        {"no password", nullptr, false, LanguageText(5511469)},
        {"server down", "fw9pass", true, "connect"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.what);
        if (c.password)
            ::setenv("QUIRN_FTP_PASSWORD", c.password, 1);
        else
            ::unsetenv("QUIRN_FTP_PASSWORD");
        // The server is not started again, so this row has to be the last.
        if (c.serverDown) {
            server.kill();
            server.waitForFinished(5000);
        }
        services.Boxes.clear();
        VCamSim sim(VCamSimOptions{.Model = 50, .Fps = 5});
        ASSERT_TRUE(ConnectToCamSim(form, sim, services));
        // On a ready link the upgrade starts without a question, so no answer is scripted and the
        // outcome is the only box.
        form->UpgradeBtnClick();
        ASSERT_TRUE(WaitUntil([&] { return form->LinkState == lsClosed && services.Boxes.size() == 1; }, 60000));
        const std::string text = services.Boxes[0].text;
        // The line break belongs to the prefix: it proves that something follows the general
        // message.
        EXPECT_EQ(text.rfind(LanguageText(5511369) + "\n", 0), 0u) << text;
        EXPECT_NE(text.find(c.cause), std::string::npos) << text;
        for (const char* secret : {"fw9pass", "wrong7x"}) EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
}

TEST_F(FtpUpgradeTest, QM6ImageArrivesWholeByFtp)
{
    ::setenv("QUIRN_FTP_PASSWORD", "fw9pass", 1);
    // An older QM6 (its version is that of the QM3 files) takes the offer.
    VCamSim sim(VCamSimOptions{.Model = 5, .Fps = 5, .FirmwareVersion = 1000});
    // Version 1000 is 0.1.0, far below the 3.12.0 of the QM3 files, so the offer comes.
    services.Answers = {IDYES};
    ASSERT_TRUE(sim.Start());
    UseCamSim(sim.Port());
    form->ConnOpenBtnClick();
    ASSERT_TRUE(WaitUntil([&] { return form->LinkState == lsClosed && services.Boxes.size() == 2; }, 60000));
    EXPECT_EQ(services.Boxes[0].text, LanguageText(5511339));
    EXPECT_EQ(services.Boxes[1].text, LanguageText(5511349));
    // The QM6 is checked against the image of model 50, though its version is compared with the
    // QM3 files.
    const CamBytes image = CamFirmwareImage(50);
    EXPECT_EQ(dir.Read("root/image.bin"), std::string(image.begin(), image.end()));

    // By hand on a ready link too; the button is enabled only there.
    DeleteFile(dir.File("root/image.bin"));
    services.Boxes.clear();
    EXPECT_FALSE(form->UpgradeBtn->isEnabled());
    VCamSim current(VCamSimOptions{.Model = 5, .Fps = 5});
    ASSERT_TRUE(ConnectToCamSim(form, current, services));
    EXPECT_TRUE(form->UpgradeBtn->isEnabled());
    // click() does nothing on a disabled button, so this also depends on the enabling checked
    // above, unlike a direct call of the handler.
    form->UpgradeBtn->click();
    ASSERT_TRUE(WaitUntil([&] { return form->LinkState == lsClosed && services.Boxes.size() == 1; }, 60000));
    EXPECT_EQ(services.Boxes[0].text, LanguageText(5511349));
    // The first upload's file was deleted before this link, so a match proves a second transfer.
    EXPECT_EQ(dir.Read("root/image.bin"), std::string(image.begin(), image.end()));
    EXPECT_FALSE(form->UpgradeBtn->isEnabled());
}

}  // namespace
