#pragma once
// The line-profile window: the temperatures along a line area, one sample
// per pixel from the line's first end. Modal; it shows what the project
// window's line command (or the print preview) handed to its holder and
// changes only that profile's settings.
#include "platform/forms/Form.h"
#include "platform/forms/PaintBox.h"
#include "view/GraphData.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

class TShowLineForm : public TForm {
public:
    TShowLineForm();

    // Components.
    QLabel* DescPanel;
    QWidget* LeftPanel;
    QToolButton* ZoomInBtn;
    QToolButton* ZoomOutBtn;
    QToolButton* ShowPointBtn;
    QToolButton* ShowLineBtn;
    QToolButton* FullBtn;
    QToolButton* ShowGridBtn;
    QToolButton* PrintBtn;
    QToolButton* SavePictureBtn;
    QToolButton* ExportBtn;
    TPaintBox* LinePaintBox;
    QWidget* Panel1;
    QLineEdit* FirstEdit;
    QLineEdit* LastEdit;
    QWidget* Panel3;
    QLineEdit* StopEdit;
    QLineEdit* StartEdit;

    // Installed as WindowRegistry.LineProfile while the window exists.
    VLineHolder Data;
    VLineGraphRecord* Record() const { return Data.Profile.get(); }

    void ApplyLanguage();
    void RefreshButtons();
    void RefreshGraphics();

    void AnyEditExit(QLineEdit* edit);
    // in: zoom in, else out.
    void ZoomBtnClick(bool in);
    void FullBtnClick();
    void ShowPointBtnClick();
    void ShowLineBtnClick();
    void ShowGridBtnClick();
    void PrintBtnClick();
    void SavePictureBtnClick();
    void ExportBtnClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormResize();
    void LinePaintBoxPaint();
    void Refresh();
    bool updating_ = false;
};

extern TShowLineForm* ShowLineForm;
