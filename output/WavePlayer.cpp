/*
 * Keeps a copy of the samples, passes it to a sound device and turns the device's answers into
 * plain results. Open has to succeed before Play, and pausing, position and end depend on the
 * state those two set. Close returns everything to the start, so the player can be opened again.
 */
#include "output/WavePlayer.h"

#include <cstring>
#include <string>

#include "core/text/Log.h"
#include "platform/forms/Services.h"

VWavePlayer::VWavePlayer() = default;

// Defined here because the header only declares WaveOutput. Members go in reverse order, so the
// device is destroyed before the samples.
VWavePlayer::~VWavePlayer() = default;

bool VWavePlayer::Open(const void* samples, int size, int rate)
{
    if (opened_ || !samples || size < 1 || rate <= 0) return false;
    std::string why;
    // The device comes first, before any member changes, so after a failure Open can be tried
    // again.
    std::unique_ptr<WaveOutput> device = Services().WaveOut().Open(rate, why);
    if (!device) {
        WriteLog("WavePlayer: no sound: " + why);
        return false;
    }
    // Whole samples plus the odd byte, if any, so the copy is read as samples.
    data_.assign((std::size_t(size) + 1) / 2, 0);
    // With size 5, data_ holds three samples and the sixth byte stays zero, while size_ remains 5.
    std::memcpy(data_.data(), samples, std::size_t(size));
    device_ = std::move(device);
    size_ = size;
    rate_ = rate;
    opened_ = true;
    done_ = false;
    return true;
}

bool VWavePlayer::Play()
{
    // playing_ stays set after the last sample, so playing again takes Close and Open.
    if (!opened_ || playing_) return false;
    if (!device_->Start(data_.data(), size_)) return false;
    playing_ = true;
    return true;
}

bool VWavePlayer::Pause()
{
    if (!IsPlaying() || !device_->Suspend()) return false;
    paused_ = true;
    return true;
}

bool VWavePlayer::Resume()
{
    if (!IsPlaying() || !device_->Resume()) return false;
    paused_ = false;
    return true;
}

bool VWavePlayer::GetPosition(int* bytes)
{
    if (!bytes) return false;
    if (!IsPlaying()) {
        *bytes = 0;
        return true;
    }
    // The position is held within the buffer: with size_ 1000, 1200 becomes 1000 and -4 becomes 0.
    const std::optional<std::int64_t> position = device_->Position();
    if (!position) return false;
    *bytes = int(*position < 0 ? 0 : *position > size_ ? size_ : *position);
    return true;
}

bool VWavePlayer::GetSampleRate(int* rate) const
{
    if (!opened_ || !rate) return false;
    *rate = rate_;
    return true;
}

bool VWavePlayer::GetData(const std::int16_t** data) const
{
    if (!opened_ || !data) return false;
    *data = data_.data();
    return true;
}

bool VWavePlayer::GetSize(int* size) const
{
    if (!opened_ || !size) return false;
    *size = size_;
    return true;
}

bool VWavePlayer::Close()
{
    if (!opened_) return false;
    // The device must stop before its samples are freed; if it refuses, nothing has changed yet
    // and Close can be repeated.
    if (!device_->Stop()) return false;
    device_.reset();
    data_.clear();
    data_.shrink_to_fit();
    opened_ = playing_ = paused_ = done_ = false;
    size_ = rate_ = 0;
    return true;
}

bool VWavePlayer::IsDone()
{
    if (!IsPlaying()) return false;
    if (!done_) done_ = device_->Drained();
    return done_;
}
