#pragma once
// Scale, rotation, shift and temperature correction of one image placed on
// the merge workspace. The merge window hands in the image's corners and
// correction; while the dialog is open every change goes back through
// UpdateImage (recomposing the workspace when the preview is on, else only
// moving the outline), and on OK the corners hold the transformed ones. The
// transform always starts from the corners handed in (shifted by the arrow
// buttons), never from a previous transform.
#include <functional>

#include "analysis/MergeGeometry.h"
#include "platform/forms/Form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;

class TImageAdjustForm : public TForm {
public:
    TImageAdjustForm();

    QLabel* ScaleLabel;
    QScrollBar* ScaleScrollBar;
    QLineEdit* ScaleEdit;
    QLabel* RotateLabel;
    QScrollBar* RotateScrollBar;
    QLineEdit* RotateEdit;
    QLabel* RotateUnitLabel;
    QLabel* CorrectionLabel;
    QScrollBar* CorrectionScrollBar;
    QLineEdit* CorrectionEdit;
    QLabel* CorrectionUnitLabel;
    QLabel* PositionLabel;
    QToolButton* MoveUpBtn;
    QToolButton* MoveRightBtn;
    QToolButton* MoveDownBtn;
    QToolButton* MoveLeftBtn;
    QCheckBox* PreviewCB;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    float Scale = 1.0f;
    float Angle = 0.0f;       // degrees, clockwise on screen
    float Correction = 0.0f;  // degrees added to the image's temperatures
    bool Preview = true;
    MergeCorners Corners{};

    // The merge window's image update: recompose flag, correction, corners.
    std::function<void(bool, float, const MergeCorners&)> UpdateImage;

    void ApplyLanguage();
    // The corners as the current scale and angle make them.
    MergeCorners Transformed() const { return AdjustCorners(Corners, Scale, Angle); }

    void ScaleScrollBarChange();
    void RotateScrollBarChange();
    void CorrectionScrollBarChange();
    void ScaleEditExit();
    void RotateEditExit();
    void CorrectionEditExit();
    // Tag 0 up, 1 right, 2 down, 3 left: one workspace pixel.
    void MoveBtnClick(int tag);
    void PreviewCBClick();
    void OkBtnClick();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void UpdateControls();
    void HandOver(bool recompose);
};

extern TImageAdjustForm* ImageAdjustForm;
