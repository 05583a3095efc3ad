#pragma once
// The selected-areas window: the areas of the active project window's
// selected thermogram, one row each after a row for the whole image, with
// the statistics of the chosen one (or of the whole image) that the project
// window computed, and its emissivity, perimeter and surface. It holds
// nothing: every refresh and handler takes the active project window anew,
// and every change of the areas runs the project window's own area command.
#include <string>

#include "analysis/ToolForm.h"
#include "platform/base/Types.h"

class QLabel;
class QListWidget;
class QPainter;
class QPushButton;
class QRect;
class VArea;
class VQuirnRecord;

// The perimeter (or a line's length) and the surface of an area at scale
// millimetres per pixel, as the window shows them in a length unit without
// its symbol: pixels count as pixels whatever the scale. Empty for a kind
// that has none (a point; a line's surface).
std::string AreaPerimeterText(const VArea& area, float scale, byte lengthUnit);
std::string AreaSurfaceText(const VArea& area, float scale, byte lengthUnit);

// The box mark of a row: row 0 stands for every area; -1 for no mark.
int AreaRowMark(const VQuirnRecord& record, int row);

class TSelectAreaForm : public TToolForm {
public:
    TSelectAreaForm();

    QWidget* ClientPanel;
    QListWidget* AreasListBox;
    QWidget* RightPanel;
    QPushButton* UnselectBtn;
    QPushButton* AddBtn;
    QPushButton* EditBtn;
    QPushButton* RemoveBtn;
    QPushButton* RemAllBtn;
    QWidget* DetailsPanel;
    QLabel *EmisLabel, *PerimLabel, *AreaLabel, *TMinLabel, *TMaxLabel, *TAvgLabel;
    QLabel *EmisPanel, *PerimPanel, *AreaPanel, *TMinPanel, *TMaxPanel, *TAvgPanel, *PosMinPanel, *PosMaxPanel;
    QLabel *TMinUnitLabel, *TMaxUnitLabel, *TAvgUnitLabel, *PerimUnitLabel, *AreaUnitLabel;

    // Set when the last mouse press in the list fell on the mark column.
    bool IconColumn = false;

    void ApplyLanguage() override;
    void RefreshRecord() override;
    void RefreshChild();
    void RefreshAreas();
    void RefreshDetails();

    void AreasListBoxMouseDown(int x);
    void AreasListBoxClick();
    void AreasListBoxDblClick();
    void AddBtnClick();
    void EditBtnClick();
    void UnselectBtnClick();
    void RemoveBtnClick();
    void RemAllBtnClick();
    void AreasListBoxDrawItem(QPainter* painter, const QRect& rect, int row, bool selected);

protected:
    void FormCreate() override;
    void FormDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The active project window's selected thermogram, or null.
    static VQuirnRecord* Record(TMDIChild** child = nullptr);
};

extern TSelectAreaForm* SelectAreaForm;
