/*
 * Plays one buffer of 16-bit mono sound on the default output. Open checks the device and the
 * format and hands back an output bound to both. Start lets the sink pull the caller's bytes
 * through a read-only buffer without copying them, so they must stay alive and unchanged until
 * Stop or the output's destruction.
 */
#include "platform/forms/QtWaveOut.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <algorithm>

namespace {

class QtWaveOutput : public WaveOutput {
public:
    QtWaveOutput(const QAudioDevice& device, const QAudioFormat& format)
        : sink_(device, format), rate_(format.sampleRate())
    {
    }
    // Members go in reverse order, buffer_ before sink_, so the sink must stop here while its
    // buffer still exists.
    ~QtWaveOutput() override { QtWaveOutput::Stop(); }

    bool Start(const void* data, int size) override
    {
        if (started_ || !data || size < 1) return false;
        // The sink reads the caller's bytes in place.
        bytes_ = QByteArray::fromRawData(static_cast<const char*>(data), size);
        buffer_.setData(bytes_);
        if (!buffer_.open(QIODevice::ReadOnly)) return false;
        size_ = size;
        sink_.start(&buffer_);
        if (sink_.error() != QAudio::NoError) {
            Stop();
            return false;
        }
        started_ = true;
        return true;
    }

    bool Suspend() override
    {
        if (!started_) return false;
        sink_.suspend();
        // An error once the sound has ended, such as an underrun after the last byte, still counts
        // as success.
        return sink_.error() == QAudio::NoError || Drained();
    }

    bool Resume() override
    {
        if (!started_) return false;
        sink_.resume();
        return sink_.error() == QAudio::NoError || Drained();
    }

    std::optional<std::int64_t> Position() override
    {
        if (!started_) return 0;
        if (Drained()) return size_;
        // Dividing before doubling keeps the result on a whole two-byte sample: 100000
        // microseconds at 11025 per second give 1102 samples, so 2204 bytes.
        const std::int64_t bytes = sink_.processedUSecs() * rate_ / 1000000 * 2;
        return std::clamp<std::int64_t>(bytes, 0, size_);
    }

    bool Drained() override
    {
        if (!started_) return false;
        // A sink that failed on the way has ended too: its owner must not
        // wait for an end that never comes.
        const QAudio::State state = sink_.state();
        // Being at the buffer's end is not enough: the sink may still be playing what it has
        // already pulled.
        return (state == QAudio::IdleState && buffer_.atEnd()) ||
               (state == QAudio::StoppedState && sink_.error() != QAudio::NoError);
    }

    bool Stop() override
    {
        if (sink_.state() != QAudio::StoppedState) sink_.stop();
        // QBuffer takes no new data while open, so a later Start depends on this close.
        buffer_.close();
        started_ = false;
        return true;
    }

private:
    QAudioSink sink_;
    QByteArray bytes_;
    QBuffer buffer_;
    std::int64_t rate_;
    std::int64_t size_ = 0;
    bool started_ = false;
};

}  // namespace

std::unique_ptr<WaveOutput> QtWaveOutService::Open(int rate, std::string& why)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        why = "no sound output device";
        return nullptr;
    }
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (rate <= 0 || !device.isFormatSupported(format)) {
        why = "the sound output refuses 16-bit mono at " + std::to_string(rate) + " samples per second";
        return nullptr;
    }
    return std::make_unique<QtWaveOutput>(device, format);
}
