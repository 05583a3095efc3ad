#pragma once
// The choice of thermograms of one project: a mirror of the project's
// folders, the thermograms of the chosen folder (or of the whole project)
// with thumbnails and details, and the records the user selected, in list
// order. Thumbnails and details fill in on the ticks of the global timer.
#include <QCheckBox>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTreeView>
#include <QTreeWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Form.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageList.h"

class TProjectTree;
class VProjectItem;
class VRecord;

class TSelectRecordForm : public TForm {
public:
    TSelectRecordForm();

    // No new record is started once this much of a tick has passed.
    static constexpr std::uint32_t TickSliceMs = 500;
    static constexpr int ColumnCount = 10;

    QWidget* BottomPanel;
    QWidget* Bottom2Panel;
    QPushButton* AllBtn;
    QPushButton* InvertBtn;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    QCheckBox* ShowTreeCB;
    QCheckBox* VeryLargeCB;
    QWidget* ViewPanel;
    QTreeWidget* TreeView;
    QSplitter* Splitter1;
    QWidget* View2Panel;
    // The list shows its items as icons (tabs 0 and 1) in ListView and as
    // details (tab 2) in DetailsView; both views share the items and their
    // selection.
    QStandardItemModel* ListItems;
    QListView* ListView;
    QTreeView* DetailsView;
    QTabBar* StyleTabSet;
    std::unique_ptr<TImageList> LgImageList;
    std::unique_ptr<TImageList> SmImageList;

    TBitmap LargeBitmap;
    TBitmap SmallBitmap;
    std::vector<std::uint32_t*> LargeRows;
    std::vector<std::uint32_t*> SmallRows;
    const VProjectItem* SourceNode = nullptr;
    bool VeryLarge = false;
    bool UpdatingButtons = false;
    int NextThumbnail = 0;

    // Inputs set by every caller before showing; Records is the result.
    std::vector<VRecord*>* Records = nullptr;
    TProjectTree* SourceTree = nullptr;
    bool MultiSelect = true;
    bool ShowTree = false;

    void ApplyLanguage();
    void TreeViewChange(QTreeWidgetItem* node);
    void RefreshView();
    void PrepareImageLists();
    void TimerTick();
    void RefreshButtons();
    void ListViewDblClick();
    void AllBtnClick();
    void InvertBtnClick();
    void StyleTabSetChange(int tab);
    void ShowTreeCBClick();
    void VeryLargeCBClick();
    void OkBtnClick();

    // The size column: memory and stored size in whole kilobytes.
    static std::string SizeText(int memoryBytes, int storedBytes);

    // The list's items: selection state and image index by row.
    bool ItemSelected(int row) const;
    void SetItemSelected(int row, bool selected);
    int ItemImage(int row) const;
    QString ItemText(int row, int column) const;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;

private:
    static void BuildRows(TBitmap& bitmap, std::vector<std::uint32_t*>& rows);
    static void DrawPlaceholder(TBitmap& bitmap);
    void SetItemImage(int row, int image);
};

extern TSelectRecordForm* SelectRecordForm;
