/*
 * Runs a dialog that edits Settings in place. FormShow keeps a copy and adapts the controls to the
 * switches set by the caller, so these must be set before showing; FormClose puts the copy back
 * unless the result is OK. The handlers for the size list, the two edits and the check boxes
 * change Settings first and then call Refresh, which writes the values back into the controls.
 * While Refresh does so, updating_ makes the edit and check box handlers return at once.
 */
#include "output/PicturePropertiesForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/base/Numeric.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TPicturePropertiesForm* PicturePropertiesForm = nullptr;

namespace {

constexpr int AttachCount = 8;
// Without the attachments the dialog is 312 - 172 = 140 pixels high.
constexpr int HeightWithAttachments = 312, AttachmentsHeight = 172;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Takes the text only if all of it is one integer: empty text, "12a" or a number beyond int gives
// nothing. std::from_chars does not accept a leading plus sign, so that is stepped over first.
std::optional<int> ReadInteger(const QString& text)
{
    const std::string s = text.trimmed().toStdString();
    int value = 0;
    const char* first = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
    auto [end, error] = std::from_chars(first, s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace

TPicturePropertiesForm::TPicturePropertiesForm()
{
    setObjectName("PicturePropertiesForm");
    SetCaption("Picture Properties");
    PSGroupBox = new QGroupBox("Picture Size (pixels)", this);
    Pos1Label = new QLabel("Standard:", PSGroupBox);
    PictureSizeTypeCB = new QComboBox(PSGroupBox);
    AspectRatioPanel = new QLabel(PSGroupBox);
    AspectRatioPanel->setFrameShape(QFrame::Panel);
    AspectRatioPanel->setFrameShadow(QFrame::Sunken);
    WidthLabel = new QLabel("Width:", PSGroupBox);
    HeightLabel = new QLabel("Height:", PSGroupBox);
    WidthUnitLabel = new QLabel("pixels", PSGroupBox);
    HeightUnitLabel = new QLabel("pixels", PSGroupBox);
    PictureWidthEdit = new QLineEdit(PSGroupBox);
    PictureHeightEdit = new QLineEdit(PSGroupBox);
    auto* size = new QGridLayout(PSGroupBox);
    size->addWidget(Pos1Label, 0, 0);
    size->addWidget(PictureSizeTypeCB, 0, 1, 1, 2);
    // Shares its grid cell with the size list; FormShow makes just one of the two visible.
    size->addWidget(AspectRatioPanel, 0, 1, 1, 2);
    size->addWidget(WidthLabel, 1, 0);
    size->addWidget(PictureWidthEdit, 1, 1);
    size->addWidget(WidthUnitLabel, 1, 2);
    size->addWidget(HeightLabel, 2, 0);
    size->addWidget(PictureHeightEdit, 2, 1);
    size->addWidget(HeightUnitLabel, 2, 2);

    AGroupBox = new QGroupBox("Attach", this);
    auto* attach = new QGridLayout(AGroupBox);
    const char* captions[AttachCount] = {
        "File name",      "Image description",  "Outlines of areas", "Coordinates",
        "Colour palette", "Selected area info", "All areas info",    "Extreme temperature markers"};
    // The addresses of the members, so that the loop can create the boxes. The order has to match
    // the captions, AttachBox, AttachFlag and the run of language text numbers, since one index
    // serves them all.
    QCheckBox** boxes[AttachCount] = {&AFileNameCB, &AImageDescCB, &AAreasOutlinesCB, &ACoordinatesCB,
                                      &APaletteCB,  &AAreaInfoCB,  &AAreasListCB,     &AExtremeCB};
    for (int i = 0; i < AttachCount; ++i) {
        *boxes[i] = new QCheckBox(captions[i], AGroupBox);
        // Four boxes to a column: index 5 lands in row 1, column 1.
        attach->addWidget(*boxes[i], i % 4, i / 4);
        // QCheckBox::clicked comes from the user, not from setChecked, so Refresh does not set it
        // off.
        Bind(*boxes[i], &QCheckBox::clicked, this, [this, i](bool on) { AttachCBClick(i, on); });
    }

    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PSGroupBox);
    layout->addWidget(AGroupBox);
    layout->addLayout(buttons);

    Bind(PictureSizeTypeCB, &QComboBox::activated, this, [this](int index) { PictureSizeTypeCBChange(index); });
    // Each handler holds its own share of the alive_ flag, so the flag can still be read after the
    // form's members are gone.
    for (QLineEdit* e : {PictureWidthEdit, PictureHeightEdit})
        OnCommit(e, [this, e, alive = alive_] {
            if (*alive) PictureSizeEditExit(e);
        });
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrOk); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

// This runs before the base class deletes the child widgets, so an edit that commits while being
// deleted finds the flag false and leaves the form alone.
TPicturePropertiesForm::~TPicturePropertiesForm() { *alive_ = false; }

void TPicturePropertiesForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::PictureProperties, this, [this] { ApplyLanguage(); });
    // The items are added empty and get their text in ApplyLanguage, which fills no more items
    // than the list holds; they must therefore exist before it is called.
    for (int i = 0; i < PictureSizeCount; ++i) PictureSizeTypeCB->addItem(QString());
    ApplyLanguage();
}

void TPicturePropertiesForm::ApplyLanguage()
{
    auto text = [](int id) { return Q(LanguageText(id)); };
    SetCaption(LanguageText(2200005));
    OkBtn->setText(text(2201013));
    CancelBtn->setText(text(2201023));
    PSGroupBox->setTitle(text(2202005));
    PSGroupBox->setToolTip(text(2202006));
    Pos1Label->setText(text(2202015));
    WidthLabel->setText(text(2202025));
    PictureWidthEdit->setToolTip(text(2202026));
    HeightLabel->setText(text(2202035));
    PictureHeightEdit->setToolTip(text(2202036));
    WidthUnitLabel->setText(text(2202045));
    HeightUnitLabel->setText(text(2202045));
    AGroupBox->setTitle(text(2204005));
    AGroupBox->setToolTip(text(2204006));
    for (int i = 0; i < AttachCount; ++i) {
        // The numbers go up by 10 per box: box 3 takes its caption from 2204045 and its hint from
        // 2204046.
        AttachBox(i)->setText(text(2204015 + 10 * i));
        AttachBox(i)->setToolTip(text(2204016 + 10 * i));
    }
    const std::string unit = LanguageText(2202045);
    for (int i = 0; i < PictureSizeCount && i < PictureSizeTypeCB->count(); ++i)
        PictureSizeTypeCB->setItemText(
            i, Q(std::to_string(PictureSizes[i][0]) + " x " + std::to_string(PictureSizes[i][1]) + " " + unit));
}

QCheckBox* TPicturePropertiesForm::AttachBox(int index) const
{
    QCheckBox* boxes[AttachCount] = {AFileNameCB, AImageDescCB, AAreasOutlinesCB, ACoordinatesCB,
                                     APaletteCB,  AAreaInfoCB,  AAreasListCB,     AExtremeCB};
    return boxes[std::clamp(index, 0, AttachCount - 1)];
}

// Returns a reference into Settings, so writing to the result changes the setting itself. An index
// outside 0..7 is moved to the nearest end, as in AttachBox.
byte& TPicturePropertiesForm::AttachFlag(int index)
{
    byte* flags[AttachCount] = {&Settings.FileName,     &Settings.ImageDescription, &Settings.AreasOutlines,
                                &Settings.Coordinates,  &Settings.Palette,          &Settings.SelectedAreaInfo,
                                &Settings.AllAreasInfo, &Settings.Extremes};
    return *flags[std::clamp(index, 0, AttachCount - 1)];
}

void TPicturePropertiesForm::FormShow()
{
    // Copied before the height is adapted to the ratio below, so that leaving without OK also
    // undoes that change.
    opened_ = Settings;
    AGroupBox->setVisible(ShowAttachments != 0);
    resize(width(), ShowAttachments ? HeightWithAttachments : HeightWithAttachments - AttachmentsHeight);
    AspectRatioPanel->setVisible(KeepAspect != 0);
    PictureSizeTypeCB->setVisible(KeepAspect == 0);
    Pos1Label->setText(Q(LanguageText(KeepAspect ? 2208019 : 2208029)));
    if (KeepAspect) {
        // The width leads and the height follows: 640 at a ratio of 1.25 gives 512. A ratio that
        // is zero, negative, infinite or not a number leaves the height alone.
        if (AspectRatio > 0 && std::isfinite(AspectRatio)) Settings.Height = TruncToInt(Settings.Width / AspectRatio);
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.2f", double(AspectRatio));
        AspectRatioPanel->setText(ratio);
    }
    Refresh();
}

void TPicturePropertiesForm::FormClose(TCloseAction&)
{
    if (ModalResult() != mrOk) Settings = opened_;
}

void TPicturePropertiesForm::Refresh()
{
    WriteLog("PicturePropertiesForm->Refresh()");
    updating_ = true;
    PictureWidthEdit->setText(QString::number(Settings.Width));
    PictureHeightEdit->setText(QString::number(Settings.Height));
    if (!KeepAspect) {
        // A size that is not in the standard list, such as 1000 x 700, leaves the list with
        // nothing selected.
        int index = -1;
        for (int i = 0; i < PictureSizeCount; ++i)
            if (PictureSizes[i][0] == Settings.Width && PictureSizes[i][1] == Settings.Height) index = i;
        PictureSizeTypeCB->setCurrentIndex(index);
    }
    if (ShowAttachments)
        for (int i = 0; i < AttachCount; ++i) AttachBox(i)->setChecked(AttachFlag(i) != 0);
    updating_ = false;
}

void TPicturePropertiesForm::PictureSizeTypeCBChange(int index)
{
    if (KeepAspect || index < 0 || index >= PictureSizeCount) return;
    Settings.Width = PictureSizes[index][0];
    Settings.Height = PictureSizes[index][1];
    Refresh();
}

void TPicturePropertiesForm::PictureSizeEditExit(QLineEdit* edit)
{
    // A field that still has the focus as the dialog goes commits after the
    // close: what it holds then is not taken.
    if (updating_ || isHidden()) return;
    const std::optional<int> typed = ReadInteger(edit->text());
    // Returns before either side is assigned, so text that is no integer never reaches Settings.
    if (!typed) return RefuseText(edit);
    // Leaving a side as it stands keeps the other one: working it out again
    // from a rounded ratio would change it.
    if (*typed == (edit == PictureWidthEdit ? Settings.Width : Settings.Height)) return;
    // A typed 100 becomes 240 and 5000 becomes 2560; the Refresh at the end shows the adjusted
    // number in the field.
    const int value = std::clamp(*typed, MinPictureSide, MaxPictureSide);
    // The side worked out from the other one is not clamped; a ratio that
    // is no number leaves it as it was.
    const bool ratio = KeepAspect && AspectRatio > 0 && std::isfinite(AspectRatio);
    // The edited side leads: at a ratio of 1.25 a width of 1000 gives a height of 800, and a
    // height of 800 gives a width of 1000.
    if (edit == PictureWidthEdit) {
        Settings.Width = value;
        if (ratio) Settings.Height = TruncToInt(value / double(AspectRatio));
    } else {
        Settings.Height = value;
        if (ratio) Settings.Width = TruncToInt(value * double(AspectRatio));
    }
    Refresh();
}

void TPicturePropertiesForm::AttachCBClick(int index, bool checked)
{
    if (updating_) return;
    byte& flag = AttachFlag(index);
    // Any value other than zero counts as checked, and the flag is written only when its state
    // really changes.
    if ((flag != 0) != checked) {
        flag = checked ? 1 : 0;
        Refresh();
    }
}
