#pragma once
// The line-profile window: the temperatures along a line area, one sample
// per pixel from the line's first end. Modal; it shows what the project
// window's line command (or the print preview) handed to its holder and
// changes only that profile's settings.
#include "analysis/GraphWindow.h"
#include "view/GraphData.h"

class QLineEdit;
class QToolButton;
class QWidget;

class TShowLineForm : public TGraphWindow {
public:
    TShowLineForm();

    // Components (the frame's are TGraphWindow's).
    QToolButton* ZoomInBtn;
    QToolButton* ZoomOutBtn;
    QToolButton* ShowPointBtn;
    QToolButton* ShowLineBtn;
    QToolButton* FullBtn;
    QToolButton* ShowGridBtn;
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

    void ApplyLanguage() override;
    void RefreshButtons() override;

    void AnyEditExit(QLineEdit* edit);
    // in: zoom in, else out.
    void ZoomBtnClick(bool in);
    void FullBtnClick();
    void ShowPointBtnClick();
    void ShowLineBtnClick();
    void ShowGridBtnClick();
    void ExportBtnClick();

protected:
    void Register(bool on) override;
    void FormResize() override;
};

extern TShowLineForm* ShowLineForm;
