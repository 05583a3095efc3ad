#pragma once
// The image-view window: zoom, position, outline and min/max markers of the
// active project window's view, with an overview in which the visible part
// can be dragged. It holds the active project window and a copy of its zoom
// state from one RefreshRecord to the next; its controls change the copy and
// RefreshChild writes the copy back and refreshes the window's view.
#include <QPointer>

#include "analysis/ToolForm.h"
#include "platform/base/Types.h"
#include "platform/forms/PaintBox.h"
#include "platform/gfx/Bitmap.h"
#include "view/RefreshPipeline.h"

class QCheckBox;
class QLabel;
class QScrollBar;
class QToolButton;
class VQuirnRecord;

// The zoom bar is logarithmic: position 0 is 1000 %, 50 is 100 %, 100 is 10 %.
int ZoomFromBar(int position);
int BarFromZoom(int zoom);

// The overview of a frame of frameWidth x frameHeight at a zoom, for a view
// of viewWidth x viewHeight (the image box less its margins) in an overview
// box of boxWidth x boxHeight. Not Valid when something has no size: then
// nothing is drawn and a drag moves nothing.
struct Overview {
    bool Valid = false;
    int ViewWidth = 0, ViewHeight = 0;    // w, h
    int ImageWidth = 0, ImageHeight = 0;  // iw, ih
    double Scale = 0;                     // overview pixels per view pixel
};
Overview OverviewOf(int frameWidth, int frameHeight, int zoom, int viewWidth, int viewHeight, int boxWidth,
                    int boxHeight);
// A position (0..100) after the mouse moved by delta overview pixels from
// where the drag started; unchanged when the image fills the view exactly.
int DragPosition(int start, int delta, double scale, int view, int image);

class TShowParamsForm : public TToolForm {
public:
    TShowParamsForm();

    // Components.
    QScrollBar* ZoomScrollBar;
    QLabel* ZoomLabel;
    QLabel* ZDescLabel;
    QScrollBar* XPosScrollBar;
    QScrollBar* YPosScrollBar;
    QWidget* ViewPanel;
    TPaintBox* PaintBox;
    QToolButton* V1To1Btn;
    QToolButton* CenterBtn;
    QToolButton* FullBtn;
    QToolButton* AreaBtn;
    QCheckBox* OutlineCB;
    QCheckBox* IconMinCB;
    QCheckBox* IconMaxCB;
    QLabel* OutlineImage;
    QLabel* IconMinImage;
    QLabel* IconMaxImage;

    // The project window of the last RefreshRecord (gone when it closed),
    // its zoom state and the size of its image box then.
    QPointer<TMDIChild> Child;
    VZoomState Zoom;
    int BoxWidth = 0, BoxHeight = 0;
    bool Dragging = false;
    TPoint DragStart;
    int DragStartX = 0, DragStartY = 0;
    TBitmap OverviewBitmap;

    void ApplyLanguage() override;
    void RefreshRecord() override;
    // The picture.
    QRect ReadingPart() const override;
    void RefreshChild();
    void RefreshShowParams();
    void RefreshGraphics();

    void ZoomScrollBarChange();
    void XPosScrollBarChange();
    void YPosScrollBarChange();
    void OutlineCBClick();
    // bit 1: minimum marker, 2: maximum marker.
    void IconCBClick(int bit);
    void V1To1BtnClick();
    void CenterBtnClick();
    void FullBtnClick();
    void AreaBtnClick();
    void PaintBoxMouseDown(int x, int y);
    void PaintBoxMouseMove(int x, int y);
    void PaintBoxMouseUp();

protected:
    void FormCreate() override;
    void FormDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The held window's selected thermogram, or null.
    VQuirnRecord* Record() const;
    Overview CurrentOverview() const;
};

extern TShowParamsForm* ShowParamsForm;
