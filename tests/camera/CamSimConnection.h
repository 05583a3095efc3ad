#pragma once
// The camera window on the camera simulator: the link settings that point at
// it and the walk from Connect to a ready link, shared by the tests that
// talk to a simulated camera.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "camera/LinkState.h"
#include "tests/support/CamSimSettings.h"

class ScriptedServices;
class TQM2ConnectForm;
class VCamSim;

// Connects the window to sim, which runs already, with the live stream and
// walks the start-up until the link is ready (the stream's start runs on
// the scripted timers, so they are ticked once on the way).
testing::AssertionResult ConnectToRunningCamSim(TQM2ConnectForm* form, VCamSim& sim, ScriptedServices& services);

// Starts sim, then the same.
testing::AssertionResult ConnectToCamSim(TQM2ConnectForm* form, VCamSim& sim, ScriptedServices& services);

// Runs the event loop until the simulator has received at least count of
// the order; a failure names the order and how many came.
testing::AssertionResult OrdersArrive(const VCamSim& sim, std::uint32_t order, std::size_t count);

// Runs the event loop until the window's link is in the state; a failure
// names the state it stayed in.
testing::AssertionResult LinkReaches(const TQM2ConnectForm* form, TLinkState state);
