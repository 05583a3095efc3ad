#pragma once
// One bad pixel of correction data and the good neighbour that replaces it:
// chosen by index, by x and y, by one of the 24 neighbour buttons or
// automatically. The dialog only edits its own copies; the caller adds the
// pair to its list after OK.
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/device/NucData.h"
#include "platform/forms/Form.h"

class TBadPixelEditForm : public TForm {
public:
    TBadPixelEditForm();

    QLineEdit *BPIdxEdit, *BPXEdit, *BPYEdit, *RPIdxEdit, *RPXEdit, *RPYEdit;
    QPushButton* AutoBtn;
    // RPButtons[a][b] is RPabBtn: the neighbour a - 2 columns and b - 2 rows
    // away; the centre is null.
    QToolButton* RPButtons[5][5] = {};
    QFrame* Shape1;
    QPushButton *OkBtn, *CancelBtn;

    // Set by the caller before every showing.
    bool NewMode = false;  // a new pixel: its index, x and y are editable
    BadPixel Pixel;        // Unresolved: no value; NoNeighbour: to be chosen
    VNucData NucData;      // gives the image size and the listed pixels

    void AnyEditExit(QLineEdit* edit);
    void RPAnyBtnClick(int tag);
    void AutoBtnClick();
    void RefreshControls();
    bool IsBadPixel(int index) const;
    bool IsReplacementPixel(int index) const;
    bool IsInImage(int x, int y) const;

protected:
    void FormShow() override;
};

// The offsets Auto tries, in order.
extern const TPoint NeighbourOrder[24];

extern TBadPixelEditForm* BadPixelEditForm;
