/*
 * Builds the frame shared by the graph windows and carries out their printing, picture saving and
 * choice of an export file. A window's constructor adds its buttons, graph and panels; the two
 * graph callbacks are kept, and the same drawing callback later serves both the screen and the
 * saved picture. FormShow prepares the data, lays out the frame and then refreshes, which sets the
 * buttons before it repaints the graph. Panels that a window does not add stay null and the layout
 * skips them. The free functions at the end keep no window state and work through the shared
 * preferences, forms and dialogs.
 */
#include "analysis/GraphWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "output/PicturePropertiesForm.h"
#include "output/PrintPropertiesForm.h"
#include "output/PrintedPage.h"
#include "platform/base/Bmp.h"
#include "platform/base/UserInterface.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Hourglass.h"
#include "platform/gfx/Bitmap.h"
#include "view/TextExportDialog.h"
#include "view/ToolIcons.h"
#include "view/draw/CanvasHelpers.h"

namespace {

// Heights and widths in pixels. The left width holds a 25 pixel button with a margin of 3 on each
// side (31). A window of 628 x 474 without a right panel leaves the graph 628 - 31 = 597 by 474 -
// 22 - 32 = 420.
constexpr int kDescHeight = 22, kLeftWidth = 31, kBottomHeight = 32;
constexpr int kPrintFailedText = 3311029;

}  // namespace

TGraphWindow::TGraphWindow(const char* name, const char* caption, GraphOutput output) : output_(output)
{
    setWindowFlags(Qt::Dialog);
    setObjectName(name);
    SetCaption(caption);
    DescPanel = new QLabel(this);
    DescPanel->setObjectName("DescPanel");
    DescPanel->setAlignment(Qt::AlignCenter);
    DescPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);

    LeftPanel = new QWidget(this);
    LeftPanel->setObjectName("LeftPanel");
    buttons_ = new QVBoxLayout(LeftPanel);
    buttons_->setContentsMargins(3, 3, 3, 3);
    buttons_->setSpacing(2);
}

// The layout stacks the buttons in the order of the calls. The checked state that clicked delivers
// is dropped, so a toggle's handler has to take its state from elsewhere.
QToolButton* TGraphWindow::AddSpeedButton(const char* name, const char* glyph, bool toggle, std::function<void()> click)
{
    QToolButton* b = GraphSpeedButton(LeftPanel, name, glyph, toggle);
    buttons_->addWidget(b);
    Bind(b, &QToolButton::clicked, this, [click = std::move(click)](bool) { click(); });
    return b;
}

// Call it after the window's own buttons: the stretch added at the end takes the remaining height,
// so a later button would land at the bottom of the bar. It also creates PrintBtn, which
// RefreshPrintButton uses without a test.
QToolButton* TGraphWindow::AddOutputButtons(const char* exportName, std::function<void()> exportText)
{
    PrintBtn = GraphPrintButton(LeftPanel);
    buttons_->addWidget(PrintBtn);
    Bind(PrintBtn, &QToolButton::clicked, this, [this](bool) { PrintBtnClick(); });
    SavePictureBtn = AddSpeedButton("SavePictureBtn", "\u25A3", false, [this] { SavePictureBtnClick(); });
    QToolButton* exportBtn = AddSpeedButton(exportName, "\u21E5", false, std::move(exportText));
    buttons_->addStretch();
    return exportBtn;
}

TPaintBox* TGraphWindow::AddGraph(const char* name, std::function<bool()> hasGraph,
                                  std::function<void(TCanvas* canvas, const TRect& rect)> draw)
{
    hasGraph_ = std::move(hasGraph);
    draw_ = std::move(draw);
    graph_ = new TPaintBox(this);
    graph_->setObjectName(name);
    // Pen, brush and font are set again at every paint, so nothing the last drawing left in them
    // carries over. The white box is drawn even without a graph, and hasGraph_ is asked each time
    // because the data can change between paints.
    graph_->OnPaint = [this] {
        TCanvas* canvas = graph_->Canvas();
        const TRect all(0, 0, graph_->Width(), graph_->Height());
        canvas->Pen = TPen();
        canvas->Brush.SetColor(clWhite);
        canvas->Rectangle(all);
        canvas->Font.Name = "Small Fonts";
        canvas->Font.SetSize(7);
        if (hasGraph_()) draw_(canvas, all);
    };
    return graph_;
}

void TGraphWindow::PrintBtnClick()
{
    if (BeforePrint) BeforePrint();
    PrintGraph(output_.PrintType, output_.Hourglass ? this : nullptr, kPrintFailedText);
}

// The first test covers a window that never called AddGraph, since calling an empty std::function
// throws. The second keeps draw_ from running without data.
void TGraphWindow::SavePictureBtnClick()
{
    if (!hasGraph_ || !hasGraph_()) return;
    SaveGraphPicture(draw_, output_.FailedText);
}

QWidget* TGraphWindow::AddBottomPanel(const char* name)
{
    bottom_ = new QWidget(this);
    bottom_->setObjectName(name);
    return bottom_;
}

QWidget* TGraphWindow::AddRightPanel(const char* name, int rightWidth)
{
    right_ = new QWidget(this);
    right_->setObjectName(name);
    rightWidth_ = rightWidth;
    return right_;
}

void TGraphWindow::SetHints(std::initializer_list<std::pair<QWidget*, int>> hints)
{
    for (const auto& [control, id] : hints) control->setToolTip(QString::fromStdString(LanguageText(id)));
}

void TGraphWindow::RefreshPrintButton()
{
    const bool printable = Preferences.PrintPrefs.GraphChanged != 0;
    PrintBtn->setEnabled(printable);
    PrintBtn->setVisible(printable);
}

void TGraphWindow::RefreshGraphics()
{
    WriteLog(objectName().toStdString() + "->RefreshGraphics()");
    if (graph_) graph_->Repaint();
}

void TGraphWindow::Refresh()
{
    RefreshButtons();
    RefreshGraphics();
}

// BeforeShow runs first so that the title and controls show what it prepared. Title is a pointer
// read at each showing, so a window sets it once and later changes of the text are picked up.
void TGraphWindow::FormShow()
{
    if (BeforeShow) BeforeShow();
    DescPanel->setText(Title ? QString::fromStdString(*Title) : QString());
    FormResize();
    Refresh();
}

void TGraphWindow::resizeEvent(QResizeEvent* event)
{
    TForm::resizeEvent(event);
    FormResize();
}

// Sizes are held at zero or above for windows smaller than the frame. With a width of 200 and a
// right panel of 180, the panel starts at 31 instead of 20 and the graph gets width 0 instead of
// -11. The bottom strip is left free even when there is no bottom panel.
void TGraphWindow::FormResize()
{
    const int w = width(), h = height();
    const int graphHeight = std::max(h - kDescHeight - kBottomHeight, 0);
    DescPanel->setGeometry(0, 0, w, kDescHeight);
    if (bottom_) bottom_->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
    LeftPanel->setGeometry(0, kDescHeight, kLeftWidth, graphHeight);
    if (right_) right_->setGeometry(std::max(w - rightWidth_, kLeftWidth), kDescHeight, rightWidth_, graphHeight);
    if (graph_) graph_->setGeometry(kLeftWidth, kDescHeight, std::max(w - kLeftWidth - rightWidth_, 0), graphHeight);
}

QToolButton* GraphSpeedButton(QWidget* parent, const char* name, const char* glyph, bool toggle)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(glyph));
    b->setAutoRaise(true);
    b->setCheckable(toggle);
    b->setFixedSize(25, 25);
    return b;
}

QToolButton* GraphPrintButton(QWidget* parent)
{
    QToolButton* b = GraphSpeedButton(parent, "PrintBtn", "", false);
    b->setIcon(DrawnToolIcon(ToolIcon::Print));
    return b;
}

std::optional<float> TypedTemperature(const QLineEdit* edit, byte unit)
{
    float typed = 0;
    if (!TryTextToFloat(edit->text().toStdString(), typed)) return std::nullopt;
    return ConvertTemperature(typed, unit, tuCelsius);
}

FileDialogOptions GraphPictureDialog()
{
    FileDialogOptions d;
    d.Title = "Export Picture To File";
    d.FileName = "export";
    d.DefaultExt = "bmp";
    d.Filter = "Bitmaps (*.bmp)|*.bmp";
    return d;
}

// Taking the first file relies on an accepted dialog naming at least one.
std::optional<std::string> ChooseExportFile()
{
    const FileDialogResult chosen = Services().Dialogs().SaveFile(TextExportDialog());
    if (!chosen.Accepted()) return std::nullopt;
    return chosen.Files.front();
}

void ShowGraphFailure(int textId)
{
    Services().Messages().MessageBox(LanguageText(textId), "QUIRN", MB_OK | MB_ICONSTOP);
}

// PrintPage takes no arguments, so the print type and the flag are put into Preferences before the
// options are shown. A missing options form ends the command like a cancel, without a message.
void PrintGraph(byte printType, QWidget* hourglassWindow, int failedText)
{
    Preferences.PrintPrefs.PrintType = printType;
    Preferences.PrintPrefs.Recompute = 0;
    if (!PrintPropertiesForm || PrintPropertiesForm->ShowModal() != mrOk) return;
    bool printed;
    if (hourglassWindow) {
        // The hourglass lives only in this block, so it is gone before a failure box can appear.
        THourglass hourglass(hourglassWindow);
        printed = PrintPage();
    } else {
        printed = PrintPage();
    }
    if (!printed) ShowGraphFailure(failedText);
}

// Both dialogs come before the drawing, so cancelling either one leaves no file and costs no
// bitmap.
void SaveGraphPicture(const std::function<void(TCanvas* canvas, const TRect& rect)>& draw, int failedText)
{
    if (!PicturePropertiesForm) return;
    PicturePropertiesForm->KeepAspect = 0;
    PicturePropertiesForm->ShowAttachments = 0;
    if (PicturePropertiesForm->ShowModal() != mrOk) return;
    const FileDialogResult chosen = Services().Dialogs().SaveFile(GraphPictureDialog());
    if (!chosen.Accepted()) return;
    const PictureSettings& size = PicturePropertiesForm->Settings;
    TBitmap bitmap(size.Width, size.Height);
    // On screen OnPaint lays the white ground before draw runs; here the bitmap has to be cleared
    // instead. The font matches the paint box as well, because the callback is the same one.
    ClearBitmap(&bitmap, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Font.Name = "Small Fonts";
    canvas->Font.SetSize(7);
    draw(canvas, TRect(0, 0, size.Width, size.Height));
    if (!SaveBmpFile(chosen.Files.front(), ToBmpImage(bitmap), 16)) ShowGraphFailure(failedText);
}
