/*
 * Steps that bring the camera window and the simulator to a known point by polling while events
 * run, each returning an assertion result so that a timeout tells the calling test where things
 * stood.
 */
#include "tests/camera/CamSimConnection.h"

#include "camera/QM2ConnectForm.h"
#include "core/tags/Tags.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/EventLoop.h"
#include "tools/camsim/CamSim.h"

testing::AssertionResult ConnectToRunningCamSim(TQM2ConnectForm* form, VCamSim& sim, ScriptedServices& services)
{
    // The settings go in before the click, which opens the link from them.
    StreamFromCamSim(sim.Port());
    form->ConnOpenBtnClick();
    // The state alone is not enough, as it can hold before a frame has come; a failure that
    // reports lsWaitFirstFrame therefore means the frame was missing.
    if (!WaitUntil([&] { return form->LinkState == lsWaitFirstFrame && form->LiveRecord.GetCurrentFrame(); }))
        return testing::AssertionFailure() << "no first frame, link state " << int(form->LinkState);
    services.Ticks.TickNow();
    return LinkReaches(form, lsReady);
}

testing::AssertionResult ConnectToCamSim(TQM2ConnectForm* form, VCamSim& sim, ScriptedServices& services)
{
    // Started first because the connection reads the simulator's port.
    if (!sim.Start()) return testing::AssertionFailure() << "camsim: " << sim.Error();
    return ConnectToRunningCamSim(form, sim, services);
}

testing::AssertionResult OrdersArrive(const VCamSim& sim, std::uint32_t order, std::size_t count)
{
    std::size_t received = 0;
    // The count includes orders received before this call, so a test expecting one more passes its
    // earlier count plus 1. Storing it in received lets the failure report the last poll.
    if (WaitUntil([&] { return (received = sim.OrderElements(order).size()) >= count; }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << TagName(order) << ": " << received << " of " << count
                                       << " arrived at the simulator within " << kEventWaitMs << " ms";
}

testing::AssertionResult LinkReaches(const TQM2ConnectForm* form, TLinkState state)
{
    // The match is exact: a link that has gone past the state and does not return to it fails.
    if (WaitUntil([&] { return form->LinkState == state; })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "link state " << int(form->LinkState) << " after " << kEventWaitMs
                                       << " ms, not " << int(state);
}
