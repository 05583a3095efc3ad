#pragma once
// A sound output for tests: it plays at the rate it was opened for in the
// time of the installed clock (a test's manual clock), records every buffer
// it was given, and can stand in for a machine without sound. It outlives
// the outputs it opens.
#include <memory>
#include <vector>

#include "platform/forms/Services.h"

class ScriptedWaveOut : public WaveOutService {
public:
    std::unique_ptr<WaveOutput> Open(int rate, std::string& why) override;

    // False: every Open fails as on a machine without a sound device.
    bool DeviceAvailable = true;
    // True: Stop fails and the output keeps playing.
    bool StopFails = false;

    // Every buffer started, in order: the rate and a copy of the bytes.
    struct Sound {
        int Rate;
        std::vector<byte> Bytes;
    };
    std::vector<Sound> Played;
    int Opens = 0;
    // Outputs open now (not destroyed yet).
    int OpenOutputs() const { return *live_; }

private:
    std::shared_ptr<int> live_ = std::make_shared<int>(0);
};
