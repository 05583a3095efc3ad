#pragma once
// The image merge window: thermograms of the active project placed side by
// side on a large workspace, moved, scaled, rotated and corrected one by
// one, and a result rectangle of the composite turned into a new thermogram
// of the project. Shown modally from the project window's and the main
// window's image-merge commands; between two showings it keeps the
// workspace size, palette, zoom and calibration, not the images.
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/MergeGeometry.h"
#include "core/records/ViewParams.h"
#include "core/thermal/Calib.h"
#include "core/thermal/MergeData.h"
#include "platform/base/Types.h"
#include "platform/forms/Form.h"
#include "platform/forms/PaintBox.h"
#include "platform/gfx/Bitmap.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollBar;
class QToolButton;
class TMDIChild;

class TImageMergeForm : public TForm {
public:
    TImageMergeForm();
    ~TImageMergeForm() override;

    // Components.
    TPaintBox* ViewPaintBox;
    QScrollBar* ViewHScrollBar;
    QScrollBar* ViewVScrollBar;
    QGroupBox* SourceGroupBox;
    QListWidget* ImagesListView;
    QPushButton* AddBtn;
    QPushButton* DeleteBtn;
    QPushButton* RemoveAllBtn;
    QLabel* SelectedLabel;
    QPushButton* FrontBtn;
    QPushButton* UpBtn;
    QPushButton* DownBtn;
    QPushButton* BackBtn;
    QPushButton* CenterBtn;
    QPushButton* RestoreBtn;
    QPushButton* AdjustBtn;
    QGroupBox* WorkspaceGroupBox;
    TPaintBox* PalettePaintBox;
    QToolButton* PalettePrevBtn;
    QLabel* PaletteLabel;
    QToolButton* PaletteNextBtn;
    QToolButton* PaletteAutoBtn;
    QLabel* DimensionsLabel;
    QLabel* WorkspaceSizePanel;
    QPushButton* ChangeSizeBtn;
    QLabel* ZoomLabel;
    QToolButton* ZoomInBtn;
    QToolButton* ZoomOutBtn;
    QToolButton* Zoom100Btn;
    QToolButton* ZoomFitBtn;
    QScrollBar* ZoomScrollBar;
    QCheckBox* BordersCB;
    QLabel* CursorLabel;
    QLabel* CursorXPanel;
    QLabel* CursorYPanel;
    QLabel* TemperatureLabel;
    QLabel* TemperaturePanel;
    QLabel* TemperatureUnitLabel;
    QGroupBox* ResultGroupBox;
    QLabel* ResultWidthLabel;
    QLineEdit* ResultWidthEdit;
    QLabel* ResultHeightLabel;
    QLineEdit* ResultHeightEdit;
    QPushButton* CreateBtn;
    QPushButton* CloseBtn;
    QPushButton* LoadBtn;
    QPushButton* SaveBtn;
    QMenu* PopupMenu;
    QMenu* PaletteSelectMenu;
    QAction* BordersItem;
    std::vector<QAction*> SelectedImageItems;

    // One placed image: its data, the record's name and its list picture.
    struct MergeImage {
        std::unique_ptr<VMergeData> Data;
        std::string Name;
        TBitmap Icon;
    };
    // List order: entry 0 is drawn on top.
    std::vector<MergeImage> Images;
    int Selected = -1;

    // Its size is set from the start; its values (HasData) only from the
    // first composition with an image on.
    VMergeData Workspace;
    TRect Result;
    float Zoom = 1.0f;
    int OffsetX = 0, OffsetY = 0;
    // 0 hovering, 1 dragging a handle of the selected image, 2 of the result rectangle.
    byte MouseMode = 0;
    int Handle = mhNone;
    TPoint PreviousMouse, PressMouse;
    bool Borders = true;
    VViewParams View;
    // Turns composed temperatures back into raw codes; its limits bound the palette range.
    VCalib Calib;
    TMergeRandom Random;

    // The palette scale's drag state.
    byte PaletteMousePart = 0, PaletteDragPart = 0;
    float DragStartMin = 0, DragStartMax = 0;
    int DragStartRow = 0;
    TPoint PaletteMousePos;

    // The tick count of the last paint of the view.
    std::uint32_t LastPaint = 0;
    // Flips at every drawing of the active outline: the timed repaint makes it blink.
    bool Blink = false;

    // The rendered workspace and the same with the outlines over it.
    TBitmap ViewBitmap;
    TBitmap OutlineBitmap;
    TBitmap ScaleBitmap;

    void ApplyLanguage();
    // The global timer's tick: repaints the view 500 ms after its last paint.
    void Tick();

    // Renumber, compose, Refresh.
    void Recompose();
    // Controls, palette scale, rendering, outlines, paint.
    void RefreshView();
    void RedrawOutlinesAndPaint();

    // Workspace screen rectangle and mapping for the current view.
    TRect WorkspaceRectOnScreen() const;
    TRect ResultRectOnScreen() const;
    TPoint ToWorkspace(int x, int y) const;

    // Commands.
    void AddBtnClick();
    void DeleteBtnClick();
    void RemoveAllBtnClick();
    // 0 to the top, 1 up, 2 down, 3 to the bottom.
    void OrderClick(int tag);
    void CenterBtnClick();
    void RestoreBtnClick();
    void AdjustBtnClick();
    void ChangeSizeBtnClick();
    void ResultWidthEditExit();
    void ResultHeightEditExit();
    void ZoomInClick();
    void ZoomOutClick();
    void Zoom100Click();
    void ZoomFitClick();
    void ZoomScrollBarChange();
    void ViewScrollBarChange();
    void BordersCBClick();
    void BordersItemClick();
    void PalettePrevBtnClick();
    void PaletteNextBtnClick();
    void PaletteAutoBtnClick();
    void PaletteSelectClick(int paletteId);
    void CreateBtnClick();
    void CloseBtnClick();
    void ImagesListViewChange(int row);

    // The view's mouse, in paint-box pixels.
    void ViewMouseDown(int x, int y);
    void ViewMouseMove(int x, int y);
    void ViewMouseUp();
    // The palette scale's mouse.
    void PaletteMouseDown(int x, int y);
    void PaletteMouseMove(int x, int y);
    void PaletteMouseUp();
    void PaletteDblClick();

    // The image-adjust dialog's preview: stores the values into the
    // selected image, then recomposes or only refreshes.
    void UpdateSelectedImage(bool recompose, float correction, const MergeCorners& corners);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void FormDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateControls();
    void DrawPaletteBitmap();
    void RenderWorkspace();
    void DrawOutlines();
    void DrawQuad(TCanvas* canvas, const MergeCorners& corners);
    void PaintView();
    void RebuildList();
    void SortImages();
    void RemoveImages();
    void SetRangeFromImages();
    int HandleUnder(TPoint p) const;
    MergeCorners ActiveCorners() const;
    TPoint ActiveCentre() const;
    std::vector<const VMergeData*> ImageData() const;
    int Ask(int textId, unsigned flags);

    std::vector<std::uint32_t*> viewRows_;
};

extern TImageMergeForm* ImageMergeForm;
