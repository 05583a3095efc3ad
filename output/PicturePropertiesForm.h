#pragma once
// The picture options: the pixel size of a picture about to be saved and,
// for the picture export of thermograms, what is drawn on it. The settings
// live in the dialog for the run; callers set the aspect ratio, keep-aspect
// and attachment switches before each showing and read the settings after OK.
#include <cstdint>
#include <memory>

#include "platform/base/Types.h"
#include "platform/forms/Form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct PictureSettings {
    std::int32_t Width = 640;
    std::int32_t Height = 480;
    byte FileName = 1;
    byte ImageDescription = 1;
    byte AreasOutlines = 1;
    byte Coordinates = 1;
    byte Palette = 1;
    byte SelectedAreaInfo = 1;
    byte AllAreasInfo = 1;
    byte Extremes = 1;
};

// The standard sizes of the size list.
constexpr int PictureSizeCount = 8;
constexpr int PictureSizes[PictureSizeCount][2] = {{320, 240},  {640, 480},   {800, 600},   {1024, 768},
                                                   {1280, 960}, {1600, 1200}, {2048, 1536}, {2560, 1920}};
constexpr int MinPictureSide = 240, MaxPictureSide = 2560;

class TPicturePropertiesForm : public TForm {
public:
    TPicturePropertiesForm();
    ~TPicturePropertiesForm() override;

    // Components.
    QGroupBox* PSGroupBox;
    QLabel* Pos1Label;
    QComboBox* PictureSizeTypeCB;
    QLabel* AspectRatioPanel;
    QLabel *WidthLabel, *HeightLabel, *WidthUnitLabel, *HeightUnitLabel;
    QLineEdit* PictureWidthEdit;
    QLineEdit* PictureHeightEdit;
    QGroupBox* AGroupBox;
    QCheckBox* AFileNameCB;
    QCheckBox* AImageDescCB;
    QCheckBox* AAreasOutlinesCB;
    QCheckBox* ACoordinatesCB;
    QCheckBox* APaletteCB;
    QCheckBox* AAreaInfoCB;
    QCheckBox* AAreasListCB;
    QCheckBox* AExtremeCB;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    PictureSettings Settings;
    // Set by the caller before each showing.
    float AspectRatio = 1.0f;  // width / height
    byte KeepAspect = 0;
    byte ShowAttachments = 0;

    void ApplyLanguage();
    void Refresh();
    void PictureSizeTypeCBChange(int index);
    void PictureSizeEditExit(QLineEdit* edit);
    // index: the check box, 0 (file name) .. 7 (extremes).
    void AttachCBClick(int index, bool checked);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    QCheckBox* AttachBox(int index) const;
    byte& AttachFlag(int index);
    bool updating_ = false;
    // The settings as the dialog opened: a close other than OK gives them back.
    PictureSettings opened_;
    // Cleared when the dialog goes: the edits lose the focus after that.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern TPicturePropertiesForm* PicturePropertiesForm;
