#pragma once
// What the histogram, line-profile and trend windows share: their frame
// (description, tool bar, graph, bottom and right panels), their flat speed
// buttons, the reading of a typed temperature, the print command, the graph
// saved as a bitmap and the export file dialog.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/Types.h"
#include "platform/forms/Form.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Services.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TCanvas;

// The frame of a graph window: the description along the top, the tool bar
// of speed buttons down the left, the graph, the bottom panel and, where
// the window has one, the right panel. The window adds its own buttons,
// edits and panels, and lays out what lies inside the panels.
class TGraphWindow : public TForm {
public:
    QLabel* DescPanel;
    QWidget* LeftPanel;
    QToolButton* PrintBtn = nullptr;
    QToolButton* SavePictureBtn = nullptr;

    virtual void RefreshButtons() = 0;
    // Repaints the graph.
    void RefreshGraphics();

protected:
    // name: the window's object name; caption: its caption until the
    // language's is applied.
    TGraphWindow(const char* name, const char* caption);

    // The next speed button of the tool bar, from the top; a click runs
    // click guarded.
    QToolButton* AddSpeedButton(const char* name, const char* glyph, bool toggle, std::function<void()> click);
    // The last three buttons: print (with the printer picture), save
    // picture and the export button, named exportName; the export button.
    QToolButton* AddOutputButtons(const char* exportName, std::function<void()> print, std::function<void()> picture,
                                  std::function<void()> exportText);
    // The graph: a white paint box with the charts' font, on which draw
    // draws over the whole box.
    TPaintBox* AddGraph(const char* name, std::function<void(TCanvas* canvas, const TRect& rect)> draw);
    // A panel below the graph, or on its right (rightWidth wide).
    QWidget* AddBottomPanel(const char* name);
    QWidget* AddRightPanel(const char* name, int rightWidth);

    // The language's hints of the controls.
    void SetHints(std::initializer_list<std::pair<QWidget*, int>> hints);
    // The print button, there only while the print preview lets its graph
    // change.
    void RefreshPrintButton();
    // The description, the layout, the buttons and the graph, as a showing
    // begins.
    void ShowGraph(const std::string& title);
    void Refresh();

    // The frame's places for the window's size; the window then places what
    // its panels hold.
    virtual void FormResize();
    void resizeEvent(QResizeEvent* event) override;

    TPaintBox* Graph() const { return graph_; }

private:
    QVBoxLayout* buttons_;
    TPaintBox* graph_ = nullptr;
    QWidget* bottom_ = nullptr;
    QWidget* right_ = nullptr;
    int rightWidth_ = 0;
};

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
