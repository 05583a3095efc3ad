/*
 * Gives the camera link its states, from connecting through the start-up questions to ready, and
 * on to recording, SD card and settings work, with the status line's colours.
 */
#pragma once
// The camera link's progress: one byte, set only through the camera
// window's SetLinkState.
#include <cstdint>

// The values index kLimits in LinkSequencer.cpp, so a state inserted here needs its limit at the
// same position there. One added at the end also moves the last state that the static_assert
// names.
enum TLinkState : std::uint8_t {
    lsClosed,
    lsTcpConnecting,
    lsUdpOpening,
    lsWaitDeviceParams,
    lsFirmwareCheck,
    lsFirmwareUpload,
    lsQM4FirmwareSet,
    lsQM4FirmwareUpgrade,
    lsWaitRecordSettings,
    lsWaitCalib,
    lsWaitMeasureParams,
    lsWaitMeasureConfig,
    lsWaitAlarmsConfig,
    lsWaitViewParams,
    lsWaitAreas,
    lsWaitRTC,
    lsWaitFirstFrame,
    lsWaitStreamStart,
    lsReady,
    lsSetMeasureParams,
    lsSetMeasureConfig,
    lsWaitRangeCalib,
    lsSetAlarmsConfig,
    lsWaitNuc,
    lsRecWaitTrigger,
    lsRecWaitNuc,
    lsRecWaitPhoto,
    lsRecLamp,
    lsRecFrames,
    lsRecRunning,
    lsRecShutterClose,
    lsRecDarkFrame,
    lsRecShutterOpen,
    lsRecStopping,
    lsStopForClose,
    lsStopForSDCard,
    lsSDCard,
    lsWaitRecordSettingsDlg,
    lsRecordingDialog,
    lsWaitDeviceSettings,
    lsSetDeviceSettings,
    lsSaveDeviceSettings,
    lsConfigDeviceParams,
    lsConfigMeasureConfig,
    lsConfigCalib,
    lsConfigFrame,
    lsConfigNuc,
    lsSetCalib,
    lsSetDeviceParams,
    lsWaitRawFrame,
    lsWaitNuc2P,
    lsNuc2PLive,
    lsSaveDeviceInfo,
    lsSaveNucInfo,
};

// Colours of the status line (0x00BBGGRR).
constexpr std::uint32_t StatusRed = 0x0000FF;
// Blue is the high byte, so 0x800000 is a dark blue, not a dark red.
constexpr std::uint32_t StatusNavy = 0x800000;
constexpr std::uint32_t StatusGreen = 0x008000;
constexpr std::uint32_t StatusBlack = 0x000000;
