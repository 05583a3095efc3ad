#pragma once
// The fixed blocks of the settings object. Each block lists its fields in the
// order of the settings file; the file image itself is produced field by field
// in PreferencesFile.cpp, so the in-memory layout of these structs is free.
#include <cfloat>
#include <cstdint>

#include "platform/base/Types.h"

struct GeneralPrefs {
    byte LoadToolWinPos = 1;  // restore the tool-window positions at start
    byte AlwaysMaximize = 0;  // always maximise the main window
    byte SaveToolWinPos = 1;  // save the tool-window positions on exit
    byte SaveOnExit = 1;      // save the settings on exit
    byte TempUnit = 0;        // 0 degC, 1 K, 2 degF
    byte DistUnit = 0;        // 0 mm, 1 cm, 2 m, 3 inch, 4 foot
    byte ImageUnit = 0;       // 0 pixels, 1 the distance unit
};

// A 5 x 5 user filter, row by row: the neighbour at (dx, dy), each -2..2,
// sits at 5 * (dy + 2) + (dx + 2). The identity by default.
struct FilterKernel {
    static constexpr int Size = 25;
    static constexpr int Centre = 12;
    std::int32_t Weights[Size] = {};
    FilterKernel() { Weights[Centre] = 1; }
    friend bool operator==(const FilterKernel&, const FilterKernel&) = default;
};

// Camera link and recording options of the camera window.
struct ConnectionPrefs {
    byte LinkType = 0;                   // 0 USB direct, 1 TCP/IP network
    byte CameraIp[4] = {10, 0, 10, 26};  // most significant byte first
    std::int32_t TcpPort = 4003;
    byte UseDefaultPort = 1;
    byte UseUdp = 1;
    byte LiveAfterConnect = 1;
    byte RecordMode = 0;  // 0 sequence, 1 single image
    std::int32_t FrameRateIndex = 2;
    std::int32_t SequenceLength = 100;
    byte RecordAtInterval = 1;
    float RecordInterval = 30.0f;
    byte LimitImageCount = 1;
    std::int32_t ImageCount = 100;
    byte TriggerLowOn = 0;
    byte TriggerHighOn = 0;
    float TriggerLow = 0.0f;     // degC
    float TriggerHigh = 100.0f;  // degC
    byte MakeNuc = 1;            // non-uniformity correction before recording
    byte AddPhoto = 1;
    byte ExternalRecord = 0;  // write the recording to an output file
    byte UseLamp[2] = {0, 0};
    float LampOnTime[2] = {1.0f, 1.0f};  // seconds
    float LampDelay[2] = {0.0f, 0.0f};   // seconds
};

// Position of one window: the main window (entry 0), then the tool windows
// PaletteForm, SelectAreaForm, ShowParamsForm, FilterBrowserForm, MeasureForm,
// FotoPreviewForm and VoiceMemoForm.
struct WindowPlacement {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    byte Maximized = 0;
    byte Visible = 0;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};
constexpr int WindowLayoutCount = 8;
WindowPlacement DefaultWindowPlacement(int index);

// Built-in palettes carry ids below 1000; user palettes get 1000..9999.
constexpr std::uint16_t FirstUserPaletteId = 1000;
constexpr std::uint16_t LastUserPaletteId = 9999;
// Editing and removing are allowed for user palettes only.
constexpr bool IsUserPaletteId(std::uint16_t id) { return id >= FirstUserPaletteId; }

struct PaletteEntry {
    static constexpr int ColourCount = 256;
    static constexpr int NameSize = 48;
    TColor Colours[ColourCount] = {};  // 0x00BBGGRR, index 0 for the lowest temperature
    char Name[NameSize] = {};          // zero-terminated, UTF-8
    std::uint16_t Id = 0;
};

// Print and graph options of the printed page, the preview and the graph windows.
struct PrintPrefs {
    static constexpr int LogoFileSize = 1024;
    static constexpr int InfoLineCount = 4;
    static constexpr int InfoLineSize = 64;

    byte Recompute = 0;     // the preview rebuilds the graph from the active window
    byte GraphChanged = 0;  // a graph window has something to print
    byte PrintType = 1;     // 1 image view, 2 histogram, 3 trend graph, 4 line graph
    byte DataRange = 1;     // 1 full image, 2 valid part of the image, 3 selected area
    byte PageHeader = 1;
    byte FileName = 1;
    byte ImageInfo = 1;
    byte RecordDate = 1;
    byte PrintDate = 1;
    byte AreasTable = 1;
    byte Palette = 1;
    byte Coordinates = 1;
    byte AreasOutlines = 1;
    byte ExtremeMarkers = 1;
    byte Picture = 1;   // the logo
    byte InfoText = 1;  // the four text lines
    char LogoFileName[LogoFileSize] = {};
    char InfoLines[InfoLineCount][InfoLineSize] = {};
    byte FullPage = 1;
    byte CenterPage = 1;
    // The printed page in millimetres: an A4 sheet by default.
    std::int32_t PageLeft = 0;
    std::int32_t PageTop = 0;
    std::int32_t PageWidth = 210;
    std::int32_t PageHeight = 297;
};

// The external temperature-sensor module on a serial port.
struct ExternalSensorPrefs {
    byte DeviceType = 0;              // 0 ADAM-4015, 1 ADAM-4018
    std::int32_t CommPort = 0;        // 0 is COM1
    std::int32_t SensorType4015 = 0;  // index into range codes "20".."2D"
    std::int32_t SensorType4018 = 0;  // index into range codes "0E".."14"
};

// The program's own alarm limits; FLT_MAX switches a limit off.
struct AlarmLimits {
    float Low = FLT_MAX;
    float High = FLT_MAX;
    byte LowType = 0;  // 0 no alarm
    byte HighType = 0;
    friend bool operator==(const AlarmLimits& a, const AlarmLimits& b)
    {
        return a.Low == b.Low && a.High == b.High && a.LowType == b.LowType && a.HighType == b.HighType;
    }
};
