#pragma once
// The project window: one multiple-document child of the main window per
// open project. The left half is the project tree, which shows the project
// document's items; the right half is a notebook with one page per kind of
// item. This header holds the window's frame, tree and file half; the
// thermogram view (pipeline, playback, statistics) extends the same class.
#include <QElapsedTimer>
#include <QTreeView>

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/project/ProjectDocument.h"
#include "core/records/Area.h"
#include "core/records/Record.h"
#include "platform/base/EventPacer.h"
#include "platform/base/StringList.h"
#include "platform/forms/Form.h"
#include "platform/forms/Services.h"
#include "platform/gfx/Bitmap.h"
#include "view/PictureOptions.h"
#include "view/ProjectMenus.h"
#include "view/ProjectModel.h"
#include "view/RefreshPipeline.h"
#include "view/SequencePlayback.h"
#include "view/ThermogramView.h"
#include "view/WindowRegistry.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;
class QAction;
class QComboBox;
class QRadioButton;
class QToolButton;
class TPaintBox;
class QSplitter;
class QStackedWidget;
class TImageList;
class TMDIChild;
class VQuirnRecord;

// A node of the project tree is the document's item itself: the tree
// reads the document through its model and keeps no node of its own.
using TTreeNode = VProjectItem;

// The item's name as the tree shows it.
QString NodeText(const TTreeNode* node);

// The project tree. Every project window's tree carries Tag 1001, which is
// how a drop recognises a drag from a project tree.
class TProjectTree : public QTreeView {
public:
    explicit TProjectTree(TMDIChild* window);
    TMDIChild* Window() const { return window_; }
    TProjectModel* Model() const { return model_; }
    int Tag = 1001;

    TTreeNode* Node(const QModelIndex& index) const { return TProjectModel::ItemAt(index); }
    TTreeNode* Selected() const { return Node(currentIndex()); }
    TTreeNode* currentItem() const { return Selected(); }
    TTreeNode* First() const;
    // The next node in pre-order (a node, its subtree, then its next sibling).
    static TTreeNode* Next(const TTreeNode* node) { return VProjectDocument::Next(node); }
    // The nodes, counted up to `most`.
    int NodeCount(int most = INT_MAX) const;

    // The item view's calls by node.
    void setCurrentItem(const TTreeNode* node);
    TTreeNode* itemAt(const QPoint& at) const { return Node(indexAt(at)); }
    // A node not shown yet has its rows announced first (TProjectModel::Reveal).
    QRect visualItemRect(const TTreeNode* node) const { return visualRect(model_->IndexOf(node)); }
    void scrollToItem(const TTreeNode* node) { scrollTo(model_->Reveal(node)); }
    void editItem(const TTreeNode* node) { edit(model_->Reveal(node)); }
    using QTreeView::isExpanded;
    using QTreeView::setExpanded;
    bool isExpanded(const TTreeNode* node) const { return isExpanded(model_->IndexOf(node)); }
    void setExpanded(const TTreeNode* node, bool expanded)
    {
        setExpanded(expanded ? model_->Reveal(node) : model_->IndexOf(node), expanded);
    }
    // Opens the nodes, the tree laid out once after, at the next event pass.
    void Expand(const std::vector<const TTreeNode*>& nodes);
    // Type-to-find as Qt's: the first node whose name begins with the keys
    // typed (case aside), from the current one on in the view's order and
    // round to the top, among every row the view would show, not only
    // those announced; the rows up to it are announced when it is selected.
    void keyboardSearch(const QString& search) override;

protected:
    // End goes to the last node, whatever of its level is announced; Down
    // and PageDown announce the rows that follow the last announced one.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // Scrolled or grown so that the last announced row of a level with more
    // shows: the next rows are fetched.
    void verticalScrollbarValueChanged(int value) override;
    void updateGeometries() override;
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    TProjectTree* DragSource(const QDropEvent* e) const;
    // Fetches the rows after each last announced row of a level in view,
    // at the next event pass.
    void FetchInViewLater();
    void FetchInView();
    // Fetches the rows after the node when it is the last announced of its
    // level, or of a level it ends.
    bool FetchAfter(const TTreeNode* node);
    // The node below in the view's order (an open node's first child, else
    // the next sibling of it or of a parent), announced or not; null after
    // the last.
    TTreeNode* Below(const TTreeNode* node) const;
    TMDIChild* window_;
    TProjectModel* model_;
    bool fetchQueued_ = false;
    // The keys typed so far and since when, as Qt's own search keeps them.
    QString searchText_;
    QElapsedTimer searchTime_;
};

// WindowState values.
enum : std::uint16_t {
    wsNewProject = 0,
    wsLoadProject = 1,
    wsIdle = 2,
    wsCreatingArea = 3,
    wsEditingArea = 4,
    wsDragging = 5,
    wsPlaying = 6,
    wsFailed = 256,
};

// The thermogram view's buffers, bitmaps and view settings, and the
// playback clocks, are the window's own members through its two bases.
class TMDIChild : public TForm, public TThermogramView, public VSequencePlayback {
public:
    // isNew: a new project named fileName (a title, not a path); else the
    // project file fileName, loaded when the window first shows.
    TMDIChild(bool isNew, const std::string& fileName, QWidget* parent = nullptr);
    ~TMDIChild() override;

    // Components.
    QWidget* Panel1;
    TProjectTree* TreeView;
    QLabel* RDateTimePanel;
    QSplitter* Splitter1;
    QStackedWidget* Notebook;
    QWidget* ProjectPage;
    QWidget* ScanPage;
    QWidget* TextPage;
    QWidget* RichTextPage;
    QWidget* FilePage;
    QWidget* EmptyPage;
    QMenu* TreePopupMenu;
    QAction* PRenameItem;
    QAction* PRemoveItem;
    QAction* PCreateFolderItem;
    QMenu* PAddItem;
    QAction* PAddPlainTextItem;
    QAction* PAddRichTextItem;
    QAction* PAddFileLinkItem;
    QAction* PCutItem;
    QAction* PCopyItem;
    QAction* PPasteItem;
    QMenu* PSortByItem;
    QAction* PSortNoneItem;
    QAction* PSortNameItem;
    QAction* PSortDateItem;
    QAction* PSortReverseItem;

    // The project's items; the tree shows them.
    VProjectDocument Document;

    // Fields.
    std::string FileName;
    bool Modified = false;
    // The project root's node, or null.
    TTreeNode* RootNode = nullptr;
    // Highest image number in use; new images take the next one.
    std::int32_t ImageCounter = 0;
    // 0 none, 1 by name, 2 by date.
    std::uint8_t SortType = 0;
    bool SortReverse = false;
    // While set, a change of the selected node does not refresh the window.
    bool BulkUpdate = false;
    // The window's mode (the view's mode word): see the ws... values.
    std::uint16_t WindowState = wsLoadProject;
    // Nodes whose text is open in the plain-text memo or the rich-text editor.
    TTreeNode* editedPlainNode = nullptr;
    TTreeNode* editedRichNode = nullptr;
    // True while the project file is read and its nodes made: a close stops
    // both, and the window closes once they have ended.
    bool Loading = false;
    // FileName names a file this window read or wrote, so Save may write it.
    // A new project, and a file given a new name while loading, go through
    // Save as first: neither may replace an existing file unasked.
    bool HasFile = false;
    // True while a long tree command (a sort, a full expand or collapse, a
    // removal of chosen items, a save) lets events through between its
    // slices: the tree takes no input and the commands that change the
    // project are refused, as during a load; a close of the window waits
    // for the command's end.
    bool LongCommand = false;
    // A load or a long command runs below: nothing may change the project.
    bool Busy() const { return Loading || LongCommand; }
    // The most steps (an item looked at, two compared) a long command takes
    // between two event passes, however fast the clock says it goes.
    static constexpr int StepsBetweenEventPasses = 16384;

    // Refresh steps selected by the flag bits (rf... values), in the fixed
    // order of RefreshOrder.
    void Refresh(unsigned flags);
    void RefreshPage();
    void RefreshMenu();
    void ApplyLanguage();

    // Close question for the main window's shutdown: may this window close?
    bool CloseQuery();
    // True once the window has closed for good (it is destroyed soon after).
    bool Released() const { return released_; }

    // The File menu's Save and Save as for this window: Save writes FileName
    // when the window has a file, else asks for a name like Save as. Both
    // leave Modified set when cancelled or failed.
    void Save();
    void SaveAs();

    // Project file, through the document. fileName becomes the name the
    // project goes by ("<file>.vpr" for items that came without a root).
    bool LoadProject(std::string& fileName);
    // Asks the load running below the caller to stop; the window then closes
    // without a word, its file untouched. False when no load runs.
    bool StopLoading();
    // During a load or a long command: says that the project is still
    // loading or busy, and true.
    bool TellStillLoading() const;
    bool SaveProject(const std::string& fileName);
    bool NewProject() { return CreateProjectRoot(); }
    bool CreateProjectRoot();

    // Hand-over of a record into the tree. True: the window owns the record
    // (record is left empty). False: nothing changed and the caller still
    // owns it.
    bool AddItem(std::unique_ptr<VRecord>& record, bool select);
    bool AddPlainTextItem();
    bool AddRichTextItem();
    bool AddFolderItem();
    bool AddFileLinkItem(const std::string& fileName);

    // Queries.
    VRecord* GetSelectedItem() const;
    VQuirnRecord* GetSelectedRecord() const;
    // The thermograms of the tree in tree order, folders' too.
    std::vector<VQuirnRecord*> ProjectThermograms() const;
    VArea* GetSelectedArea() const;
    std::string GetItemPath(const VRecord* record) const;
    void GetProjectTotals(std::int32_t* memorySize, std::int32_t* storedSize, std::int32_t* nodeCount,
                          std::int32_t* thermogramCount) const;
    TTreeNode* FindNode(const VRecord* record) const;

    // Private clipboard block of one item.
    bool CopyRecordToClipboard(const VRecord* record);
    std::unique_ptr<VRecord> PasteRecordFromClipboard();

    // Tree events.
    void TreeViewChange(TTreeNode* node);
    // The order of two items by SortType and SortReverse: <0, 0 or >0.
    int TreeViewCompare(const VRecord& a, const VRecord& b) const;
    void TreeViewDblClick();
    void TreeViewEdited(TTreeNode* node, const std::string& text);
    bool TreeViewDragOver(const TProjectTree* source, TTreeNode* over);
    void TreeViewEndDrag(TProjectTree* target, TTreeNode* targetNode);

    // Tree pop-up commands.
    void PRenameItemClick();
    void PRemoveItemClick();
    void PCreateFolderItemClick();
    void PAddPlainTextItemClick();
    void PAddRichTextItemClick();
    void PAddFileLinkItemClick();
    void PCutItemClick();
    void PCopyItemClick();
    void PPasteItemClick();
    void PSortTypeItemClick(std::uint8_t sortType);
    void PSortReverseItemClick();
    void PAddToReportItemClick();
    void PAddQM2FilesItemClick();
    void PFindQM2FilesItemClick();
    void PRemoveAllItemClick();
    void PRemoveSelectedItemClick();
    void PShowImagesItemClick();
    void PFullExpandItemClick();
    void PFullCollapseItemClick();
    // The selected item's header in the record-parameters dialog (installed
    // by it); kept after OK.
    void PEditParamsItemClick();

    // The records the user picks in the record-choice dialog over this tree
    // (its first switch is !option, the other two on), or nothing when
    // cancelled or when no dialog is installed.
    std::optional<std::vector<VRecord*>> SelectRecords(bool option);
    // Appends the camera files below folder to list, up to limit + 1 names,
    // showing the search in the main window's status text; the list's count.
    int SearchCameraFiles(TStringList& list, const std::string& folder, int limit);

    // Pop-up menus (ProjectMenus.cpp): the items of ProjectMenuItems() by
    // component name, null for an unknown name.
    QMenu* ViewPopupMenu;
    QMenu* AreaPopupMenu;
    QAction* MenuItem(const std::string& name) const;
    MenuSnapshot TakeMenuSnapshot() const;

    // Pages (ProjectPages.cpp, TextPages.cpp, FileLinkPage.cpp).
    QLabel* ProjectSummaryPanel;
    QTableWidget* ProjectStringGrid = nullptr;
    QWidget* SeqScrollPanel = nullptr;
    QToolButton* SeqPrevBtn;
    TPaintBox* SeqPaintBox;
    QToolButton* SeqNextBtn;
    QToolButton* SeqDeleteBtn;
    QToolButton* SeqCopyBtn;
    void RefreshProject();
    void RefreshThermogram();
    void RefreshPlainText();
    void RefreshRichText();
    void RefreshFileLink();
    void SeqPaintBoxPaint();
    void SeqScrollPanelResize();
    // Hides what the sequence bar's width cannot hold, least needed first.
    void FitSequenceBar();

    QWidget* PlainTextPanel;
    QPlainTextEdit* PlainTextMemo;
    QToolButton *PlainTextOpenBtn, *PlainTextSaveBtn, *PlainTextCutBtn, *PlainTextCopyBtn, *PlainTextPasteBtn,
        *PlainTextFontColorBtn, *PlainTextBackColorBtn;
    QWidget* RichTextSpeedBar;
    QTextEdit* RichTextEdit;
    QToolButton *RichTextOpenBtn, *RichTextSaveBtn, *RichTextPrintBtn, *RichTextUndoBtn, *RichTextCutBtn,
        *RichTextCopyBtn, *RichTextPasteBtn, *RichTextBoldBtn, *RichTextItalicBtn, *RichTextUnderlineBtn,
        *RichTextLeftAlignBtn, *RichTextCenterAlignBtn, *RichTextRightAlignBtn, *RichTextBulletsBtn,
        *RichTextFontColorBtn, *RichTextBackColorBtn;
    QComboBox* RichTextFontNamesCB;
    QLineEdit* RichTextFontSizeEdit;
    QWidget* RichTextRulerPanel;
    QLabel *RichTextFirstIndLabel = nullptr, *RichTextLeftIndLabel = nullptr, *RichTextRightIndLabel = nullptr;
    QWidget* RichTextRulerBevel;
    FileDialogOptions RichTextOpenDialog, RichTextSaveDialog, PlainTextOpenDialog, PlainTextSaveDialog, QM2OpenDialog;
    // Set while the rich-text tool bar follows the selection.
    bool updatingControls = false;
    bool rulerDragging = false;
    int rulerDragOffset = 0;

    void PlainTextOpenBtnClick();
    void PlainTextSaveBtnClick();
    void PlainTextFontColorBtnClick();
    void PlainTextBackColorBtnClick();
    void PlainTextMemoChange();
    void PlainTextMemoEnter();
    void PlainTextMemoExit();
    void RichTextOpenBtnClick();
    void RichTextSaveBtnClick();
    void RichTextPrintBtnClick();
    void RichTextAlignBtnClick(int tag);
    void RichTextBulletsBtnClick();
    void RichTextStyleBtnClick(QToolButton* button);
    void StartRichTextPage();
    void KeepPlainTextToItsField(int position, int added);
    void RichTextFontColorBtnClick();
    void RichTextBackColorBtnClick();
    void RichTextFontNamesCBChange();
    void RichTextFontSizeEditExit();
    void RichTextEditChange();
    void RichTextEditEnter();
    void RichTextEditExit();
    void RichTextSelectionChange();
    void FillFontNames();
    void InitRuler();
    void RulerItemMouseDown(QLabel* marker, int x);
    void RulerItemMouseMove(QLabel* marker, int x);
    void RulerItemMouseUp(QLabel* marker);
    // Before the selected node changes: the open page's edits go to its record.
    void TreeViewChanging();
    // Edits still open in a page go to their records (before a save, a close,
    // a cut or a copy); the pages stay open.
    void WritePendingEdits();
    // A node is going: the pages forget it and everything below it.
    void ForgetNode(TTreeNode* node);

    QWidget* FileLinkPanel;
    QLabel* FileLinkNameLabel;
    QWidget* FileLinkNamePanel;
    TPaintBox* FileLinkNamePaintBox;
    QLabel* FileLinkNotExistsLabel;
    QPushButton *FileLinkOpenBtn, *FileLinkChangeBtn, *FileLinkExplorerBtn;
    TPaintBox* FileLinkPaintBox;
    TBitmap FileIconBitmap;
    void FileLinkOpenBtnClick();
    void FileLinkExplorerBtnClick();
    void FileLinkChangeBtnClick();
    void FileLinkNamePaintBoxPaint();
    void FileLinkPaintBoxPaint();

    // Thermogram view (MDIChildView.cpp): the page, its pipeline steps,
    // statistics, playback and mouse read-out.
    TPaintBox* ScanPaintBox;
    QWidget* ServiceImagePanel;
    // Tags 0..5: the display type each stands for.
    QRadioButton* ImageDisplayTypeRB[6];
    QWidget* Panel2;
    QWidget* SeqButtonsPanel;
    QWidget* SeqFramePanel;
    QToolButton* SeqStopBtn;
    QToolButton* SeqPlayBtn;
    QComboBox* SeqSpeedFreqCB;
    QLabel* SeqPosPanel;
    QLabel* SeqTimePanel;

    void RefreshTempBuffer();
    void RefreshImageBitmap();
    void RefreshViewBitmap();
    void RefreshView();
    void RefreshOverlays();
    void RefreshToolWindows();
    // The selected thermogram's sequence bar: frame position, time, speed.
    void RefreshSequenceBar();

    // record null: the selected thermogram over the window's own buffer
    // (false, statistics untouched, without one); else that record's
    // current frame converted afresh. area null: the whole image.
    bool CalcStatistics(VQuirnRecord* record, const VArea* area, VStatistics& statistics);
    float GetTemperature(int x, int y, const VTempBuffer* buffer = nullptr) const;
    TPoint GetImageOrigin() const;

    // Graph data (GraphCommands.cpp), handed to the holders the graph windows
    // install in WindowRegistry; false, handing over nothing, without a
    // holder, a selected record (a trend over records needs none), an area
    // where one is needed, or values.
    bool ShowHistogram(bool wholeImage);
    // records null: the frames of the selected sequence, its current frame
    // restored afterwards; else the current frames of at least two records.
    // True when some point had values; progress 0, per entry, -1.
    bool ShowTrend(bool wholeImage, const std::vector<VQuirnRecord*>* records);
    // The profile along the selected line area, at least two values.
    bool ShowLine();
    // The graph commands: the data handed over, the graph-changed flag of
    // the print settings set and the graph window shown modally, or the
    // failure told. The trends over records ask for the records first.
    void VImageHistogramFullItemClick();
    void VImageHistogramAreaItemClick();
    void VImageTrendFullItemClick();
    void VImageTrendAreaItemClick();
    void VImageTrendSequenceFullItemClick();
    void VImageTrendSequenceAreaItemClick();
    void VImageShowLineItemClick();
    void TrendOverRecords(bool wholeImage);
    void TrendOverSequence(bool wholeImage);

    // A picture of record (null: the selected one) or of the selected area
    // of it, with the annotations of options, written as a 16-bit bitmap file
    // (through a temporary file) or put on the clipboard for an empty name.
    // False, leaving no file, when nothing could be drawn or written;
    // writeError (when given) then holds the system's reason for a failed
    // write, 0 for anything else.
    bool ExportPicture(VQuirnRecord* record, const std::string& fileName, const VPictureOptions& options,
                       bool wholeImage, int* writeError = nullptr);

    void PlaySequenceStep();
    void VImageSequencePlayItemClick();
    void VImageSequenceStopItemClick();
    // Plays the selected thermogram's voice memo in the voice-memo panel.
    void VImageAudioPlayItemClick();
    void SeqSpeedFreqCBChange();
    void ImageDisplayTypeRBClick(int tag);
    // The selected thermogram's details dialog.
    void VImageDetailsItemClick();
    // The selected thermogram's data table (installed by its window).
    void VImageDataTableItemClick();
    void ScanPaintBoxPaint();

    // Mouse tools (ViewMouse.cpp): the view's screen pixels against image
    // pixels through the zoom and the image origin.
    static constexpr int HitTolerance = 8;
    TPoint ScreenToImage(TPoint screen) const;
    TPoint ImageToScreen(TPoint image) const;
    // The area handle nearest to a screen point within HitTolerance, the
    // first of equal distances; -1 and false when none is near.
    bool HitTestAreas(TPoint screen, int& areaIndex, int& handleIndex) const;
    // Starts drawing a new area of kind 0..6 with the mouse.
    void VAreasAddAnyItemClick(int kind);
    void ScanPaintBoxMouseDown(int x, int y);
    void ScanPaintBoxMouseMove(int x, int y);
    void ScanPaintBoxMouseUp(int x, int y, bool shift);
    void ACompleteItemClick();
    void ABackItemClick();
    void ACancelItemClick();
    void SeqPaintBoxMouseDown(int x);
    void SeqPaintBoxMouseMove(int x);
    void SeqPaintBoxMouseUp();
    // While a polygon is being drawn the view's pop-up menu is AreaPopupMenu.
    bool PolygonPopupActive() const;

    bool ButtonDown = false;
    // Image pixels of the last button-down (for a polygon its last vertex)
    // and of the previous mouse position; the button-down in view pixels.
    TPoint DownImagePoint, LastImagePoint, DownScreenPoint;
    // The view position (x, y) when a view drag started.
    TPoint DragStartPosition;
    // The area handle under the mouse, or -1.
    int HoverArea = -1, HoverHandle = -1;
    // The area being drawn or edited.
    VArea WorkingArea;
    bool SliderDragging = false;
    void FormResize();
    void FormKeyDown(int key);

    // Thermogram view commands (ThermogramCommands.cpp).
    void VViewZoomInItemClick();
    void VViewZoomOutItemClick();
    void VViewZoom100ItemClick();
    void VViewZoomFullItemClick();
    void VViewZoomCenterItemClick();
    void VViewZoomAreaItemClick();
    void VPaletteSelectAnyItemClick(int paletteId);
    void VPalettePreviousItemClick();
    void VPaletteNextItemClick();
    // The palette editor on the record's user palette; the settings keep the result.
    void VPaletteEditItemClick();
    void VPaletteAutoItemClick();
    void VPaletteAutoGroupItemClick();
    void VPaletteCopyItemClick();
    void VImageMeasureParamsEditItemClick();
    void VImageMeasureParamsCopyItemClick();
    void VImageSequencePreviousItemClick();
    void VImageSequenceNextItemClick();
    void VImageSequenceCopySelItemClick();
    void VImageSequenceCopyAllItemClick();
    void VImageSequenceRemoveItemClick();
    void VImageFotoLoadItemClick();
    void VImageFotoSaveItemClick();
    void VImageFotoRemoveItemClick();
    void VImageAudioRemoveItemClick();
    void VImageTransformFlipHItemClick();
    void VImageTransformFlipVItemClick();
    void VImageTransformRotateLItemClick();
    void VImageTransformRotateRItemClick();
    void VImageDataAverageItemClick();
    // Opens the image merge window (installed by it) over this window.
    void VImageMergeItemClick();
    void VImageRawCorrectionItemClick();

    // Area commands (AreaCommands.cpp).
    void VAreasSelectAnyItemClick(int index);
    void VAreasUnselectItemClick();
    void VAreasVisibleItemClick();
    void VAreasShowAllItemClick();
    void VAreasHideAllItemClick();
    void VAreasCopySelectedItemClick();
    void VAreasCopyAllItemClick();
    void VAreasEnterAreaItemClick();
    void VAreasEditSelectedItemClick();
    void VAreasRemoveItemClick();
    void VAreasRemoveFromImagesItemClick();
    void VAreasRemoveAllItemClick();
    void VAreasRemoveAllFromImagesItemClick();
    void VAreasReduceImageItemClick();
    void VAreasSampleItemClick();
    void VAreasCalibrateItemClick();
    void VToolsFireAnalysysItemClick();
    // The photo's bitmap files.
    FileDialogOptions OpenPictureDialog, ExportSavePictureDialog;

    // Service commands (ServiceCommands.cpp). Every command that changes
    // records marks the project modified.
    // A 4 x 4 mosaic of the chosen thermograms, added and selected as "NEW".
    void VServiceImageNewImageItemClick();
    // A sequence of the current frames of the chosen thermograms.
    void VServiceImageCreateSequenceItemClick();
    // The selected thermogram's calibration in the calibration editor; with
    // its "Copy parameters" box the copy to chosen records follows.
    void VServiceImageCalibEditItemClick();
    void VServiceImageCalibCopyItemClick();
    // The noise of the selected area on the shown image, and over a range of
    // frames of the selected sequence (its shown frame kept).
    void VServiceAreasCalcNETDItemClick();
    void VServiceImageSequenceNETDItemClick();
    // The calibration dump with the camera temperatures and area averages of
    // every thermogram, in raw view, to a chosen file.
    void VServiceFunc1ItemClick();
    // Bulk corrections of every thermogram: TOpt and TCas exchanged,
    // samples moved to NUC level 16384, ambient and atmosphere from TCas,
    // two fixed pixels copied right in every frame.
    void VServiceFunc2ItemClick();
    void VServiceFunc3ItemClick();
    void VServiceFunc4ItemClick();
    void VServiceFunc5ItemClick();
    // After a folder is chosen: an edited calibration given to every
    // thermogram, the selected area's trend over them shown and exported as
    // "AOpt_<a>ACas_<c>.txt" into the folder.
    void VServiceImageChangeCalibItemClick();
    // After a folder is chosen: the selected area's trend averages for every
    // AOpt and ACas of the scan grid, one column per pair, into "plum.txt"
    // in the folder; the thermograms keep their own coefficients.
    void VServiceImageScanCalibItemClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(TCloseAction& action) override;
    void FormDestroy() override;

    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void BuildScanPage();
    // The current frame's size, or the largest image without one.
    TPoint ZoomFrameSize() const;
    void StepPalette(int step);
    // A thermogram of the frame added unselected; false, destroying it,
    // when the tree does not take it.
    bool AddFrameRecord(const VQuirnRecord& source, int frameIndex);
    void TransformImage(byte kind);
    void ApplyCommandTexts();
    void CreateView();
    void ApplyViewLanguage();
    bool SeqPaintBoxEvent(QEvent* e);
    double ZoomFactor() const;
    void EnablePolygonItems(bool complete, bool back);
    // The rubber band of WorkingArea's kind between two image points, in xor.
    void DrawRubberBand(TPoint from, TPoint to);
    void BuildForm();
    void BuildPopupMenus();
    void RefreshDynamicSubmenus(const MenuSnapshot& state);
    void BuildProjectPage();
    // The file name row cut to its cell's width.
    void FitFileNameRow();
    void BuildSequenceScroll(QWidget* bar);
    void BuildTextPage();
    void BuildRichTextPage();
    void BuildFilePage();
    void ApplyTexts();
    // Stores the rich text of node's record; false when it was refused.
    bool StoreRichText(TTreeNode* node);
    void StorePlainText(TTreeNode* node);
    std::map<std::string, QAction*> menuItems_;
    // The same actions by place in ProjectMenuItems(), null where the entry
    // has none: the refresh of every frame looks none up by name.
    std::vector<QAction*> menuActions_;
    // True while a page is filled from its record: its change handlers stay quiet.
    bool fillingPage_ = false;
    // Set while the message that the plain-text page is full waits to show.
    bool plainTextFullTold_ = false;
    // The ruler marker being dragged, or null.
    QLabel* draggedMarker_ = nullptr;
    // The span of a long command: LongCommand set and the tree without
    // input; Pass lets events through every few milliseconds of work and at
    // the latest after StepsBetweenEventPasses steps. A close that came
    // meanwhile follows the end.
    class LongWork {
    public:
        explicit LongWork(TMDIChild& window);
        ~LongWork();
        LongWork(const LongWork&) = delete;
        LongWork& operator=(const LongWork&) = delete;
        // `done` counts the command's steps so far.
        void Pass(std::int64_t done);

    private:
        TMDIChild& window_;
        TEventPacer pacer_;
        bool treeHadFocus_;
    };
    bool closeAfterCommand_ = false;
    // Sorts the tree by SortType, with the event passes of work when given.
    void ApplySort(LongWork* work = nullptr);
    // The rank of each item in tree order by SortType and SortReverse, keys
    // made and compared between the event passes of work (when given).
    std::vector<std::uint32_t> SortRanks(LongWork* work) const;
    // In a sorted tree: the sibling a record goes before among parent's
    // children (null: last), node passed over when it is one of them; and
    // the node moved there. The siblings are in order already, so a node
    // added, renamed or dropped is placed by a binary search, not by a sort
    // of the whole tree.
    TTreeNode* SortedPlace(const TTreeNode* parent, const VRecord& record, const TTreeNode* node = nullptr) const;
    void KeepInOrder(TTreeNode* node);
    // Set while several items go in at once: one sort follows at the end.
    bool sortDeferred_ = false;
    // Reads the camera files into new thermograms at the selection, the
    // last one selected, with progress; unreadable files are named after.
    void AddCameraFiles(const std::vector<std::string>& names);
    // Every change of the tree goes through these and the tree's model,
    // which tells the view. parent null: the top level; before null: the
    // last place.
    TTreeNode* InsertNode(TTreeNode* parent, std::unique_ptr<VRecord> record, TTreeNode* before = nullptr);
    // Removes the nodes with their subtrees and items (the root stays): the
    // view is told once per parent, however many of its children go, and
    // what went is freed a slice at a time between passes of the event loop.
    void RemoveNodes(const std::vector<TTreeNode*>& nodes);
    bool MoveNode(TTreeNode* node, TTreeNode* parent, TTreeNode* before);
    bool shown_ = false;
    bool released_ = false;
    // The view and measurement settings that the selected thermogram saves,
    // as last refreshed: any command or tool window that changes them makes
    // a change of the project, whichever control it came from.
    void NoteSavedSettingsChange();
    const VQuirnRecord* settingsRecord_ = nullptr;
    std::string settingsBytes_;
};
