#pragma once
// The record-parameters dialog: the name=value lines of one project item,
// listed in a grid whose value cells can be edited in place, with add,
// edit, remove, clear and the report's set of four names. It works on a
// copy of the item's header, which the caller takes back only after OK.
#include "core/records/RecordInfo.h"
#include "platform/forms/Form.h"

class QPushButton;
class QTableWidget;

class TRecordParamsForm : public TForm {
public:
    TRecordParamsForm();

    QWidget* ClientPanel;
    QTableWidget* ParamsStringGrid;
    QWidget* ButtonPanel;
    QPushButton *AddBtn, *RemoveBtn, *EditBtn, *ClearBtn, *DataSet1Btn;
    QPushButton *OkBtn, *CancelBtn;

    // The working copy.
    VRecordInfo Info;

    // Edits info modally: true after OK with the copy written back, false
    // (info unchanged) when cancelled.
    bool Execute(VRecordInfo& info);

    void ApplyLanguage();
    void RefreshGrid();
    void AddBtnClick();
    void EditBtnClick();
    void RemoveBtnClick();
    void ClearBtnClick();
    void DataSet1BtnClick();
    // An in-place edit of the value cell of parameter row; the grid keeps
    // what was typed. A value that no longer fits the parameter text is
    // refused with a beep and the cell shows the stored value again.
    void ParamsStringGridSetEditText(int row, const std::string& text);
    void ClientPanelResize();

protected:
    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The parameter of the grid's current row, or -1.
    int SelectedParam() const;
    void RefreshButtons();
    bool updating_ = false;
};

extern TRecordParamsForm* RecordParamsForm;
