#include "analysis/GraphWindow.h"

#include <QLineEdit>
#include <QToolButton>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "output/PicturePropertiesForm.h"
#include "output/PrintPropertiesForm.h"
#include "output/PrintedPage.h"
#include "platform/base/Bmp.h"
#include "platform/base/UserInterface.h"
#include "platform/forms/Form.h"
#include "platform/forms/Hourglass.h"
#include "platform/gfx/Bitmap.h"
#include "view/TextExportDialog.h"
#include "view/ToolIcons.h"
#include "view/draw/CanvasHelpers.h"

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

void PrintGraph(byte printType, QWidget* hourglassWindow, int failedText)
{
    Preferences.PrintPrefs.PrintType = printType;
    Preferences.PrintPrefs.Recompute = 0;
    if (!PrintPropertiesForm || PrintPropertiesForm->ShowModal() != mrOk) return;
    bool printed;
    if (hourglassWindow) {
        THourglass hourglass(hourglassWindow);
        printed = PrintPage();
    } else {
        printed = PrintPage();
    }
    if (!printed) ShowGraphFailure(failedText);
}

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
    ClearBitmap(&bitmap, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Font.Name = "Small Fonts";
    canvas->Font.SetSize(7);
    draw(canvas, TRect(0, 0, size.Width, size.Height));
    if (!SaveBmpFile(chosen.Files.front(), ToBmpImage(bitmap), 16)) ShowGraphFailure(failedText);
}
