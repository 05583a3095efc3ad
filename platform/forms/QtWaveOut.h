#pragma once
// The desktop's default sound output through Qt Multimedia: an audio sink
// that pulls the caller's buffer.
#include "platform/forms/Services.h"

class QtWaveOutService : public WaveOutService {
public:
    std::unique_ptr<WaveOutput> Open(int rate, std::string& why) override;
};
