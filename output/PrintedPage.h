#pragma once
// The printed page of the active project window's selected thermogram: one
// drawing for the printer, the preview and the page saved as a bitmap.
#include <string>

#include "platform/base/Types.h"

class TBitmap;
class TCanvas;
struct VTrendSettings;

// The graphs of print types 2, 3 and 4 are those that the histogram, trend
// and line-profile windows hold (WindowRegistry.Histogram, .Trend and
// .LineProfile); the trend is drawn with the settings named here, the trend
// window's or the print preview's own. A missing graph prints no picture.
struct PrintGraphs {
    const VTrendSettings* TrendSettings = nullptr;
};
extern PrintGraphs PageGraphs;

// Draws the page into rect of canvas from the settings' print options.
// False, drawing nothing, without an active project window or for a
// rectangle below 64 pixels either way.
bool DrawPage(TCanvas* canvas, const TRect& rect);

// Prints the page as one job titled QUIRN "<project file>" on the current
// printer, placed on the paper as the settings' page says. False, starting
// no job, without an active project window or a printer; false too when the
// page could not be drawn or the job failed.
bool PrintPage();

// Reads the logo picture (a bitmap file) into bitmap; false, leaving bitmap
// alone, when there is no such file or it cannot be read.
bool LoadPrintLogo(const std::string& fileName, TBitmap& bitmap);
