#pragma once
// The data table: the pixel values of one thermogram's current frame as a
// table headed by image coordinates, as raw codes in decimal or hexadecimal
// or as temperatures, and its export as TAB separated text. The window opens
// empty and fills on the next tick of the global timer; its cells are
// worked out when the table shows them, so a full frame costs no grid of
// millions of texts.
#include <memory>
#include <string>

#include "platform/base/Types.h"
#include "platform/forms/Form.h"

class QPushButton;
class QTabBar;
class QTableView;
class VQuirnRecord;
class VTempBuffer;
class DataTableModel;

// A temperature cell: in the display unit with 1 decimal from 100 degrees
// Celsius up and 2 below (decided on the value in degrees Celsius), "---"
// for no value.
std::string DataTableTemperature(float celsius, byte unit);

class TDataTableForm : public TForm {
public:
    TDataTableForm();
    ~TDataTableForm() override;

    QTableView* StringGrid;
    QWidget* Panel1;
    QTabBar* TypeTabSet;  // 0 decimal, 1 hexadecimal, 2 temperature
    QPushButton* ExportBtn;
    QPushButton* CloseBtn;

    // The thermogram shown; set by the project window's command for one
    // showing, not owned.
    VQuirnRecord* Record = nullptr;
    bool RefreshPending = false;

    // The grid as shown, heading row 0 and heading column 0 included.
    int ColCount() const { return columns_ + 1; }
    int RowCount() const { return rows_ + 1; }
    std::string Cell(int col, int row) const;

    void ApplyLanguage();
    void TimerTick();
    // Fills the table for the selected tab under the hourglass, then beeps.
    void Refresh();
    void TypeTabSetChange();
    void ExportBtnClick();

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string DataCell(int x, int y) const;
    void Reset();
    void FitCorner();
    DataTableModel* model_;
    QWidget* corner_ = nullptr;
    // The frame window: columns from left_, rows from firstRow_, headed top_.
    int left_ = 0, top_ = 0, firstRow_ = 0, columns_ = 0, rows_ = 0;
    // The tab whose values the cells show; -1 before the first fill.
    int shownTab_ = -1;
    byte shownUnit_ = 0;
    std::unique_ptr<VTempBuffer> temperatures_;
};

extern TDataTableForm* DataTableForm;
