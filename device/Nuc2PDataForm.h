#pragma once
// The two-point correction editor: captures two flat fields (buffers A and
// B) from the camera's live raw frames, derives the gains from them, takes
// the offsets from the current picture, keeps the bad-pixel list by hand or
// with the generator, shows the corrected live picture, programs the camera
// and saves or loads *.vnucinfo files. Opened modally by the camera window
// with its newest raw frame and correction data.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/device/BadPixelGenerator.h"
#include "core/device/NucCorrection.h"
#include "core/device/NucData.h"
#include "core/records/Frame.h"
#include "platform/forms/Form.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Services.h"
#include "platform/gfx/Bitmap.h"

class TNUC2PDataForm : public TForm {
public:
    // The six pictures: gain and offset maps, buffers A and B, live raw and
    // corrected; view v shows pictures 2v and 2v + 1.
    enum Picture { piGain, piOffset, piBufferA, piBufferB, piLive, piCorrected, PictureCount };
    static constexpr int ImageWidth = 640, ImageHeight = 480;

    TNUC2PDataForm();
    ~TNUC2PDataForm() override;

    QTabBar* TabControl;
    QLabel *Image1Label, *Image2Label;
    TPaintBox *Image1, *Image2;
    QLineEdit *Image1MinEdit, *Image1MaxEdit, *Image2MinEdit, *Image2MaxEdit;
    QPushButton *Image1AutoBtn, *Image2AutoBtn;
    QPushButton *ClearGainBtn, *Raw2BufferABtn, *Raw2BufferBBtn, *MakeGainBtn, *SetOffsetBtn;
    QTableWidget* BadPixelsStringGrid;
    QPushButton *BPAddBtn, *BLAddBtn, *BPEditBtn, *BPRemoveBtn, *BPClearBtn, *BPRemapBtn;
    QLineEdit *MinSValueEdit, *MaxSValueEdit, *MaxSDevEdit, *MinDValueEdit, *MaxDValueEdit, *MaxDDevEdit;
    // Their colours are those of the pixel classes 1..7.
    QFrame *MinSValueShape, *MaxSValueShape, *MaxSDevShape, *MinDValueShape, *MaxDValueShape, *MaxDDevShape,
        *ManuallyAddedShape;
    QPushButton* GenerateBtn;
    QPushButton *SendNUCBtn, *SaveNucBtn, *ShutterOpenBtn, *ShutterCloseBtn, *LiveStopBtn, *LiveStartBtn;
    QPushButton *LoadBtn, *SaveBtn;
    QLabel *CursorPanel, *GainPanel, *OffsetPanel, *BufferAPanel, *BufferBPanel, *RawPanel, *PreviewPanel;
    FileDialogOptions OpenDialog, SaveDialog;

    struct Range {
        int Min = 0, Max = 0;
    };

    int View = 0;
    TPoint Cursor{0, 0};
    // One class per pixel of the correction data (VPixelClass).
    std::vector<std::int32_t> PixelClasses;
    std::array<TBitmap, PictureCount> Bitmaps;
    std::array<Range, PictureCount> Ranges;
    VBadPixelLimits Limits;
    VNucData NucData;
    VFrameHistory History;
    VFrame BufferA, BufferB, RawFrame, CorrectedFrame;

    // The camera window's raw frame and correction data: the frame goes into
    // both buffers and the current frame, and the editor is shown modally.
    void ShowReceived(const VFrame& frame, const VNucData& nuc);
    // A live frame while the editor is visible; false when it is not.
    bool TakeFrame(const VFrame& frame);
    void ProcessFrame();

    void ClearGainBtnClick();
    void Raw2BufferABtnClick();
    void Raw2BufferBBtnClick();
    void MakeGainBtnClick();
    void SetOffsetBtnClick();
    void BPAddBtnClick();
    void BLAddBtnClick();
    void BPEditBtnClick();
    void BPRemoveBtnClick();
    void BPClearBtnClick();
    void BPRemapBtnClick();
    void GenerateBtnClick();
    void SendNUCBtnClick();
    void SaveNucBtnClick();
    void ShutterOpenBtnClick();
    void ShutterCloseBtnClick();
    void LiveStopBtnClick();
    void LiveStartBtnClick();
    void LoadBtnClick();
    void SaveBtnClick();
    void AnyEditExit(QLineEdit* edit);
    void Image1AutoBtnClick();
    void Image2AutoBtnClick();
    void TabControlChange();
    void AnyImageMouseMove(int x, int y);

    // The class of a pixel; 0 outside the classes.
    std::int32_t PixelClass(int index) const;
    // Every class 0, then 7 for every listed pixel, for the current pixel count.
    void RebuildClasses();
    // min and max of a picture's values (see Picture), widened by 100.
    void AutoRange(int picture);
    void DrawPicture(int picture);
    // Controls and the shown pictures from the data; the grid is left alone.
    void RefreshAll();
    void RefreshControls();
    // The bad-pixel grid from the list, after every change of the list.
    void RefreshGrid();

    // *.vnucinfo files: the correction data's element and nothing else.
    // Loading reports its failure in an error box and keeps the data.
    bool LoadNucFile(const std::string& fileName);
    bool SaveNucFile(const std::string& fileName);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void FormDestroy() override;

private:
    bool Confirm(const char* text);
    void SetView(int view);
    // Classes, corrected frame, ranges, grid and pictures for new data.
    void ShowData();
    // The raw and corrected values of the pixel under the cursor.
    void ShowPreview();
    // The two pictures of the current view, drawn and repainted.
    void DrawView();
    // Classes and grid anew when the pixel count is no longer pixelsBefore.
    void TablesChanged(int pixelsBefore);
    void CaptureBuffer(VFrame& buffer);
    void Connect(bool on);
    void SetClass(int index, std::int32_t cls);
    void PaintImage(TPaintBox* box, int picture);
    // The palette of the pictures in bitmap order.
    std::array<std::uint32_t, 256> PictureColours() const;
};

extern TNUC2PDataForm* NUC2PDataForm;
