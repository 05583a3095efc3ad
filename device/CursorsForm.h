#pragma once
// The on-screen cursors of a camera: a main cursor and further point
// cursors in its 640 x 480 image, each edited in the area editor. The
// dialog works on a list of its own: the caller copies its list into
// Cursors, shows the dialog modally and copies it back only after OK. The
// main cursor (the first) is never removed here.
#include <QPushButton>
#include <QTableWidget>

#include "core/records/AreasList.h"
#include "platform/forms/Form.h"

class TCursorsForm : public TForm {
public:
    TCursorsForm();

    QTableWidget* CursorsStringGrid;
    QPushButton *AddBtn, *EditBtn, *RemoveBtn, *ClearBtn, *OkBtn, *CancelBtn;

    // The cursor whose row is selected (grid row - 1).
    int Selected = 0;
    VAreasList Cursors;

    void FillGrid();
    void UpdateButtons();
    void CursorsStringGridSelectCell(int row);
    void AddBtnClick();
    void EditBtnClick();
    void RemoveBtnClick();
    void ClearBtnClick();
    void ApplyLanguage();

protected:
    void FormCreate() override;
    void FormShow() override;
};

extern TCursorsForm* CursorsForm;
