#pragma once
// What the histogram, line-profile and trend windows share: their flat
// speed buttons, the reading of a typed temperature, the print command, the
// graph saved as a bitmap and the export file dialog.
#include <functional>
#include <optional>
#include <string>

#include "platform/base/Types.h"
#include "platform/forms/Services.h"

class QLineEdit;
class QToolButton;
class QWidget;
class TCanvas;

// A flat 25 x 25 speed button showing glyph; checkable for the toggles.
QToolButton* GraphSpeedButton(QWidget* parent, const char* name, const char* glyph, bool toggle);
// The flat print button, with the printer picture.
QToolButton* GraphPrintButton(QWidget* parent);

// The edit's text as a temperature in unit, converted to degrees C; nothing
// when it is not a number.
std::optional<float> TypedTemperature(const QLineEdit* edit, byte unit);

// The save dialog for pictures.
FileDialogOptions GraphPictureDialog();

// The chosen export file; nothing when cancelled.
std::optional<std::string> ChooseExportFile();

// Prints the graph that the window shows: print type set, the recompute
// flag cleared (the page takes the window's graph as it stands), the print
// options shown and, on OK, the page printed (under the hourglass on
// window when given). A failed print is reported with text failedText.
void PrintGraph(byte printType, QWidget* hourglassWindow, int failedText);

// The picture options in graph mode, then the picture dialog; the graph
// drawn by draw into a white bitmap of the chosen size, saved as a 16-bit
// bitmap. A file that cannot be written is reported with text failedText.
void SaveGraphPicture(const std::function<void(TCanvas* canvas, const TRect& rect)>& draw, int failedText);

// The error box of a failed export or save.
void ShowGraphFailure(int textId);
