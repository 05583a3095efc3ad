#include "tests/camera/CamSimConnection.h"

#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/EventLoop.h"
#include "tools/camsim/CamSim.h"

void UseCamSim(int port, bool udp)
{
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    p.LinkType = 1;
    p.CameraIp[0] = 127;
    p.CameraIp[1] = p.CameraIp[2] = 0;
    p.CameraIp[3] = 1;
    p.UseDefaultPort = 0;
    p.TcpPort = port;
    p.UseUdp = udp;
}

testing::AssertionResult ConnectToCamSim(TQM2ConnectForm* form, VCamSim& sim, ScriptedServices& services)
{
    if (!sim.Start()) return testing::AssertionFailure() << "camsim: " << sim.Error();
    UseCamSim(sim.Port());
    Preferences.ConnectionPrefs.LiveAfterConnect = 1;
    form->ConnOpenBtnClick();
    if (!WaitUntil([&] { return form->LinkState == lsWaitFirstFrame && form->LiveRecord.GetCurrentFrame(); }))
        return testing::AssertionFailure() << "no first frame, link state " << int(form->LinkState);
    services.Ticks.TickNow();
    if (!WaitUntil([&] { return form->LinkState == lsReady; }))
        return testing::AssertionFailure() << "not ready, link state " << int(form->LinkState);
    return testing::AssertionSuccess();
}
