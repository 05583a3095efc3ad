#pragma once
// The camera link settings that point at a camera simulator on 127.0.0.1,
// shared by the tests, the programs under a virtual display and the
// benchmarks that talk to one.
#include "core/settings/Preferences.h"

// Network to the simulator's port, no default port, frames over UDP only
// when udp is set.
inline void UseCamSim(int port, bool udp = false)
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

// The same, with the live stream started at each connect.
inline void StreamFromCamSim(int port, bool udp = false)
{
    UseCamSim(port, udp);
    Preferences.ConnectionPrefs.LiveAfterConnect = 1;
}
