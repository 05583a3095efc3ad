#pragma once
// Plays one buffer of 16-bit mono samples once through the wave-output
// service. The player keeps its own copy of the samples, so the caller's
// buffer may go after Open. It has no thread, timer or callback: its owner
// polls IsDone and GetPosition from its own ticks.
//
// Closed -> Open -> opened -> Play -> playing <-> Pause/Resume -> paused;
// the end of the buffer shows as IsDone while it still counts as playing;
// Close from any opened state. Every refusal or device failure is a false
// result; nothing is shown to the user.
#include <cstdint>
#include <memory>
#include <vector>

class WaveOutput;

class VWavePlayer {
public:
    VWavePlayer();
    ~VWavePlayer();
    VWavePlayer(const VWavePlayer&) = delete;
    VWavePlayer& operator=(const VWavePlayer&) = delete;

    // Copies size bytes (an odd count whole) and opens the sound output for
    // rate samples per second. Refused when open already, without samples,
    // for size < 1 or rate <= 0; a failed output leaves the player closed and
    // writes one line to the diagnostic log.
    bool Open(const void* samples, int size, int rate);
    // Only when opened and not playing.
    bool Play();
    // Only when playing.
    bool Pause();
    bool Resume();
    // Bytes played; 0 when not playing. False for a null out pointer or
    // when the output cannot tell.
    bool GetPosition(int* bytes);
    // The opened buffer's rate, samples (the player's copy) and size in
    // bytes; false when closed or for a null out pointer.
    bool GetSampleRate(int* rate) const;
    bool GetData(const std::int16_t** data) const;
    bool GetSize(int* size) const;
    // Stops and lets go of the buffer and the output. When the output
    // refuses to stop the player stays opened and returns false.
    bool Close();

    bool IsPlaying() const { return opened_ && playing_; }
    bool IsPaused() const { return opened_ && playing_ && paused_; }
    // The whole buffer has played; stays true until Close.
    bool IsDone();

private:
    std::vector<std::int16_t> data_;
    std::unique_ptr<WaveOutput> device_;
    bool opened_ = false, playing_ = false, paused_ = false;
    // The output said it had drained: it stays so until Close.
    bool done_ = false;
    int size_ = 0, rate_ = 0;
};
