// The main window's middle status panel: progress bar or status text.
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphics.h"
#include "shell/MainForm.h"
#include "view/draw/CanvasHelpers.h"

void TMainForm::DrawStatusPanel(QImage& surface, const TRect& rect)
{
    TCanvas canvas(&surface);
    if (Progress >= 0) {
        DrawProgressBar(&canvas, clRed, rect, Progress, 100);
    } else if (!StatusText.empty()) {
        DrawStatusPanelText(&canvas, clYellow, rect, StatusText);
    } else {
        canvas.Brush.SetColor(clBtnFace);
        canvas.FillRect(rect);
    }
}
