#pragma once
// The area editor: one measurement area entered by numbers, its kind, its
// coordinates in image pixels and optionally an emissivity of its own. It
// works on an area of its own; callers set the mode and the image bounds,
// put the area in, show the dialog modally and take the area back after OK.
// A new area starts from the last area entered or edited.
#include <vector>

#include "core/records/Area.h"
#include "platform/base/Types.h"
#include "platform/forms/Form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

// True when the area is large enough for its kind to be confirmed.
bool AreaComplete(const VArea& area);
// The number of coordinates a kind uses; a polygon's own count for a polygon.
int AreaValueCount(const VArea& area);

class TEditAreaForm : public TForm {
public:
    TEditAreaForm();

    QLabel* TypeLabel;
    QComboBox* AreaTypeCB;
    QCheckBox* EmisCB;
    QLabel* EmisLabel;
    QLineEdit* EmisEdit;
    QStackedWidget* Notebook;
    QLineEdit *PointXEdit, *PointYEdit;
    QLineEdit *LineX0Edit, *LineY0Edit, *LineX1Edit, *LineY1Edit;
    QLineEdit *RectangleX0Edit, *RectangleY0Edit, *RectangleX1Edit, *RectangleY1Edit;
    QLineEdit *SquareXEdit, *SquareYEdit, *SquareAEdit;
    QLineEdit *EllipseX0Edit, *EllipseY0Edit, *EllipseDHEdit, *EllipseDVEdit;
    QLineEdit *CircleX0Edit, *CircleY0Edit, *CircleDEdit;
    QLineEdit *PolygonXEdit, *PolygonYEdit;
    QListWidget* PolygonListBox;
    QPushButton* PolyPointAddBtn;
    QPushButton* PolyPointRemBtn;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    // 0 a new area (its kind may change), 1 an area being edited.
    byte Mode = 0;
    // The image, right and bottom exclusive.
    TRect Bounds{0, 0, 640, 480};
    VArea Area;
    // The vertex typed on the polygon page, appended by Add.
    int PolygonX = 0, PolygonY = 0;
    // Comes back when the own-emissivity box is checked again.
    float RememberedEmis = 1.0f;

    void ApplyLanguage();
    void RefreshParams();
    void RefreshPolygon();

    void AreaTypeCBChange();
    void EmisCBClick();
    void EmisEditExit();
    void AnyEditExit(QLineEdit* edit);
    void PolyPointAddBtnClick();
    void PolyPointRemBtnClick();
    void PolygonListBoxClick();

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;

private:
    void FillKinds();
    // Where an edit's number goes: coordinate index of a kind, or the
    // polygon point (index -1 x, -2 y).
    struct EditSlot {
        QLineEdit* edit;
        int kind;
        int index;
    };
    std::vector<EditSlot> slots_;
    bool updating_ = false;
};

extern TEditAreaForm* EditAreaForm;
