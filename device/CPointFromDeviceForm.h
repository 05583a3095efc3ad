#pragma once
// The measurement of one calibration point on the connected camera: sets
// data mode 0, then three times closes the shutter and averages frames,
// opens it (the black body) and averages frames again, and hands back the
// mean signal difference and the mean shutter, optics and case
// temperatures. Runs on its own one-second timer; the camera window feeds
// it live frames while it is visible and averaging. Captions are fixed.
#include <QLabel>
#include <QTableWidget>

#include <cstdint>

#include "core/records/Frame.h"
#include "platform/forms/Form.h"

class TCPointFromDeviceForm : public TForm {
public:
    static constexpr int FrameSlots = 16;
    static constexpr int Passes = 3;
    // Frames an averaging step waits for; the latest FrameSlots are averaged.
    static constexpr int FramesPerStep = 21;

    TCPointFromDeviceForm();

    // Components.
    QTableWidget* StringGrid1;
    QLabel* InfoPanel;
    TTimer Timer1;

    std::uint8_t Step = 0;
    int TickCount = 0;
    int FrameCount = 0;
    int PassCount = 0;
    int ShutterMeans[Passes] = {};
    int BlackBodyMeans[Passes] = {};
    float TShtMeans[Passes] = {}, TOptMeans[Passes] = {}, TCasMeans[Passes] = {};
    VFrame Frames[FrameSlots];
    struct {
        int Difference = 0;
        float TSht = 0, TOpt = 0, TCas = 0;
    } Result;

    void RefreshGrid();
    void Timer1Timer();
    // A live frame from the camera window: stored while the dialog is
    // visible and averaging; false when it is not taken.
    bool ProcessFrame(const VFrame& frame);
    // Mean over the stored frames of each frame's mean sample in the 16 x 16
    // window round the centre of its stored window. Frames without a sample
    // there are left out; 0 when no frame has one.
    int MeanCentreSignal() const;
    // Means of the stored frames' shutter, optics and case temperatures.
    float MeanFrameTSht() const;
    float MeanFrameTOpt() const;
    float MeanFrameTCas() const;

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void FormDestroy() override;

private:
    int StoredFrames() const;
    float MeanOf(double VFrame::*field) const;
    void Connect(bool on);
};

extern TCPointFromDeviceForm* CPointFromDeviceForm;
