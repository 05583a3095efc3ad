#pragma once
// The photo panel: the visible-light photo of the selected thermogram,
// fitted into its box, and how it lies over the thermal image (a shift and
// a scale each way, set with up-downs). Load, Save and Remove run the
// project window's photo commands. It holds the active project window from
// one RefreshRecord to the next.
#include <QPointer>

#include "analysis/ToolForm.h"
#include "platform/forms/PaintBox.h"
#include "platform/gfx/Bitmap.h"

class QLabel;
class QPushButton;
class QSpinBox;
class VQuirnRecord;

class TFotoPreviewForm : public TToolForm {
public:
    TFotoPreviewForm();

    // Components.
    QWidget* FotoPanel;
    TPaintBox* FotoPaintBox;
    QWidget* BottomPanel;
    QLabel* PositionLabel;
    QLabel* ScaleLabel;
    QLabel* SizeLabel;
    QLabel* InfoLabel;
    QLabel* PreviewLabel;
    QSpinBox* OffsetXUpDown;
    QSpinBox* OffsetYUpDown;
    QSpinBox* ScaleXUpDown;
    QSpinBox* ScaleYUpDown;
    QLabel* OffsetPanel;
    QLabel* ScalePanel;
    QPushButton* LoadBtn;
    QPushButton* SaveBtn;
    QPushButton* RemoveBtn;

    // The project window of the last RefreshRecord (gone when it closed),
    // the photo in 32-bit pixels and whether it holds the selected
    // thermogram's photo.
    QPointer<TMDIChild> Child;
    TBitmap FotoBitmap;
    bool HasFoto = false;

    void ApplyLanguage() override;
    void RefreshRecord() override;
    void RefreshChild();

    void FotoPaintBoxPaint();
    void AnyUpDownClick(QSpinBox* upDown);
    void LoadBtnClick();
    void SaveBtnClick();
    void RemoveBtnClick();

protected:
    void FormCreate() override;
    void FormDestroy() override;

private:
    VQuirnRecord* Record() const;
};

extern TFotoPreviewForm* FotoPreviewForm;
