#pragma once
// The filter window: the temperature filter, the image filter and the
// antialiasing of the active project window. It holds that window and a copy
// of its three filter bytes from one RefreshRecord to the next; its controls
// change the copy and RefreshChild writes the copy back. The filter-matrix
// editor is opened from here.
#include <QPointer>

#include "analysis/ToolForm.h"
#include "view/RefreshPipeline.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class TFilterBrowserForm : public TToolForm {
public:
    TFilterBrowserForm();

    // Components.
    QLabel* CalcLabel;
    QComboBox* CalcFilterCB;
    QLabel* ShowLabel;
    QComboBox* ShowFilterCB;
    QCheckBox* SmoothCB;
    QPushButton* EditBtn;

    // The project window of the last RefreshRecord (gone when it closed) and
    // the copy of its filter settings.
    QPointer<TMDIChild> Child;
    VFilterSettings Filters;
    // The held window has a selected thermogram.
    bool Enabled = false;
    // Set while the window fills its own controls.
    bool Updating = false;

    void ApplyLanguage() override;
    void RefreshRecord() override;
    void Refresh();
    void RefreshChild();

    void CalcFilterCBChange();
    void ShowFilterCBChange();
    void SmoothCBClick();
    void EditBtnClick();

protected:
    void FormCreate() override;
    void FormDestroy() override;
};

extern TFilterBrowserForm* FilterBrowserForm;
