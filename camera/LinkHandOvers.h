#pragma once
// Work that the camera window's dispatcher and sequencer hand to other
// windows and to the capture: each window installs its entry when it is
// built and removes it when it goes. An empty entry is skipped, so the link
// walks its conversation with or without those windows.
#include <cstdint>
#include <functional>

#include "platform/base/Types.h"

class TBitmap;
class VDeviceConfig;
class VDeviceSettings;
class VFrame;
class VNucData;

struct TLinkHandOvers {
    // Live measurement of the current frame and the live view's repaint.
    std::function<bool()> UpdateMeasurement;
    std::function<void()> RefreshLive;
    // The full-screen preview window: whether it is visible, and the live
    // image with the zoom code for it to show.
    std::function<bool()> ScreenPreviewVisible;
    std::function<void(const TBitmap& image, byte zoomCode)> ScreenPreviewShow;

    // Dialogs that take replies while the link is in their state; each is
    // called only while its dialog is visible, so it answers whether it is.
    std::function<bool(const byte* element)> SDFilesProcessTag;
    std::function<bool(const byte* element)> RecordingProcessTag;
    // Those two dialogs end with result 3 when the link closes under them.
    std::function<void()> SDFilesLinkClosed;
    std::function<void()> RecordingLinkClosed;
    // The camera settings dialog takes a copy of the settings echoed; false
    // when it is not visible.
    std::function<bool(const VDeviceSettings& settings)> RefreshDeviceSettings;

    // Windows shown modally by the dispatcher.
    std::function<void(const VDeviceConfig& config)> ShowDeviceConfig;
    std::function<void(const VFrame& frame, const VNucData& nuc)> ShowNuc2PEditor;
    // A live frame for the open correction editor; false when it is not visible.
    std::function<bool(const VFrame& frame)> Nuc2PProcessFrame;
    // A live frame for the calibration point measurement; false when it
    // takes none.
    std::function<bool(const VFrame& frame)> CalibPointProcessFrame;

    // Dialogs opened after the dispatcher returned (WM_USER+24, +32, +40).
    std::function<void()> ShowDeviceSettings;
    std::function<void()> ShowSDFilesBrowser;
    std::function<void()> ShowRecording;

    // The detector-bias and automatic-calibration windows' ticks, run after
    // the sequencer while those windows are visible.
    std::function<void()> SetFPATimerTick;
    std::function<void()> AutoCalibTimerTick;
    // The same windows take every element of an open link after the
    // dispatch, in this order, while they are visible.
    std::function<void(const byte* element)> SetFPAProcessTag;
    std::function<void(const byte* element)> AutoCalibProcessTag;
};
