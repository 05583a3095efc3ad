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
#include "view/WindowRegistry.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TCanvas;

// How a graph window prints and saves: the print type of its page, whether
// the hourglass shows while it prints, the text of a failed picture or
// export.
struct GraphOutput {
    byte PrintType;
    bool Hourglass;
    int FailedText;
};

// The frame of a graph window: the description along the top, the tool bar
// of speed buttons down the left, the graph, the bottom panel and, where
// the window has one, the right panel; printing and saving the graph. The
// window adds its own buttons, edits and panels, and lays out what lies
// inside the panels.
class TGraphWindow : public TForm {
public:
    QLabel* DescPanel;
    QWidget* LeftPanel;
    QToolButton* PrintBtn = nullptr;
    QToolButton* SavePictureBtn = nullptr;

    virtual void ApplyLanguage() = 0;
    virtual void RefreshButtons() = 0;
    // Repaints the graph.
    void RefreshGraphics();
    void PrintBtnClick();
    void SavePictureBtnClick();

protected:
    // name: the window's object name; caption: its caption until the
    // language's is applied.
    TGraphWindow(const char* name, const char* caption, GraphOutput output);

    // Installs the window where the program finds it (on) or takes it away.
    virtual void Register(bool on) = 0;
    // Register's common part: the window among the language windows, its
    // data in the registry's slot and the main window's command to show it.
    template <class Data, class Command>
    void Install(bool on, LanguageWindow window, Data*& slot, Data* data, Command& command, Command show)
    {
        if (on) {
            WindowRegistry.SetLanguageWindow(window, this, [this] { ApplyLanguage(); });
            slot = data;
            command = std::move(show);
            return;
        }
        if (slot == data) slot = nullptr;
        command = nullptr;
    }
    void FormCreate() override { Register(true); }
    void FormDestroy() override { Register(false); }
    // The window's own preparation, then the description, the layout, the
    // buttons and the graph.
    void FormShow() override;
    std::function<void()> BeforeShow;
    // The description a showing shows: the window's data's title.
    const std::string* Title = nullptr;
    // Run before printing: what the page takes from the window.
    std::function<void()> BeforePrint;
    // Set while the window fills its controls, whose handlers then do nothing.
    bool updating_ = false;

    // The next speed button of the tool bar, from the top; a click runs
    // click guarded.
    QToolButton* AddSpeedButton(const char* name, const char* glyph, bool toggle, std::function<void()> click);
    // The last three buttons: print (with the printer picture), save
    // picture and the export button, named exportName; the export button.
    QToolButton* AddOutputButtons(const char* exportName, std::function<void()> exportText);
    // The graph: a white paint box with the charts' font, on which draw
    // draws over the whole box when hasGraph says there is one.
    TPaintBox* AddGraph(const char* name, std::function<bool()> hasGraph,
                        std::function<void(TCanvas* canvas, const TRect& rect)> draw);
    // A panel below the graph, or on its right (rightWidth wide).
    QWidget* AddBottomPanel(const char* name);
    QWidget* AddRightPanel(const char* name, int rightWidth);

    // The language's hints of the controls.
    void SetHints(std::initializer_list<std::pair<QWidget*, int>> hints);
    // The print button, there only while the print preview lets its graph
    // change.
    void RefreshPrintButton();
    void Refresh();

    // The frame's places for the window's size; the window then places what
    // its panels hold.
    virtual void FormResize();
    void resizeEvent(QResizeEvent* event) override;

    TPaintBox* Graph() const { return graph_; }

private:
    GraphOutput output_;
    QVBoxLayout* buttons_;
    TPaintBox* graph_ = nullptr;
    std::function<bool()> hasGraph_;
    std::function<void(TCanvas* canvas, const TRect& rect)> draw_;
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
