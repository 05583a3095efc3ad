/*
 * Lets the user scale, rotate, shift and temperature-correct an image, and passes each change to
 * the UpdateImage callback. Bars, edits and arrows all work on the same values: Scale, Angle,
 * Correction and Corners. After a bar or edit changes a value, UpdateControls shows it in both
 * places and HandOver sends the correction and the transformed corners. The arrows move Corners
 * directly, while the transformed positions are written into Corners only on OK.
 */
#include "analysis/ImageAdjustForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "core/text/LanguageList.h"
#include "core/text/NumberFormat.h"
#include "core/text/NumericHelpers.h"
#include "platform/base/Numeric.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TImageAdjustForm* ImageAdjustForm = nullptr;

TImageAdjustForm::TImageAdjustForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto label = [this](const char* name, const char* text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setGeometry(x, y, w, 16);
        return l;
    };
    auto bar = [this](const char* name, int low, int high, int y) {
        auto* b = new QScrollBar(Qt::Horizontal, this);
        b->setObjectName(name);
        b->setRange(low, high);
        b->setGeometry(84, y, 160, 18);
        return b;
    };
    auto edit = [this](const char* name, int y) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setGeometry(250, y - 2, 56, 22);
        return e;
    };
    ScaleLabel = label("ScaleLabel", "Scale:", 12, 14, 70);
    // The bars count in whole steps. This one holds hundredths, so 50 to 200 stands for a scale of
    // 0.5 to 2; the rotation bar holds whole degrees, and the correction bar tenths, so -100 to
    // 100 stands for -10 to 10 °C.
    ScaleScrollBar = bar("ScaleScrollBar", 50, 200, 12);
    ScaleEdit = edit("ScaleEdit", 12);
    RotateLabel = label("RotateLabel", "Rotate:", 12, 42, 70);
    RotateScrollBar = bar("RotateScrollBar", -180, 180, 40);
    RotateEdit = edit("RotateEdit", 40);
    RotateUnitLabel = label("RotateUnitLabel", "°", 310, 42, 24);
    CorrectionLabel = label("CorrectionLabel", "Correction:", 12, 70, 70);
    CorrectionScrollBar = bar("CorrectionScrollBar", -100, 100, 68);
    CorrectionEdit = edit("CorrectionEdit", 68);
    CorrectionUnitLabel = label("CorrectionUnitLabel", "°C", 310, 70, 24);
    PositionLabel = label("PositionLabel", "Position:", 12, 116, 70);
    // The tag is the direction that MoveBtnClick decodes: 0 up, 1 right, 2 down, 3 left.
    auto arrow = [this](const char* name, Qt::ArrowType type, int x, int y, int tag) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setArrowType(type);
        b->setGeometry(x, y, 22, 22);
        Bind(b, &QToolButton::clicked, this, [this, tag](bool) { MoveBtnClick(tag); });
        return b;
    };
    MoveUpBtn = arrow("MoveUpBtn", Qt::UpArrow, 108, 98, 0);
    MoveRightBtn = arrow("MoveRightBtn", Qt::RightArrow, 130, 120, 1);
    MoveDownBtn = arrow("MoveDownBtn", Qt::DownArrow, 108, 142, 2);
    MoveLeftBtn = arrow("MoveLeftBtn", Qt::LeftArrow, 86, 120, 3);
    PreviewCB = new QCheckBox("Preview", this);
    PreviewCB->setObjectName("PreviewCB");
    PreviewCB->setGeometry(180, 120, 120, 20);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setGeometry(176, 176, 75, 25);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(257, 176, 75, 25);
    setFixedSize(344, 212);
    SetCaption("Image adjust");

    // Moves by the user only: UpdateControls sets the bars with signals blocked.
    Bind(ScaleScrollBar, &QScrollBar::valueChanged, this, [this](int) { ScaleScrollBarChange(); });
    Bind(RotateScrollBar, &QScrollBar::valueChanged, this, [this](int) { RotateScrollBarChange(); });
    Bind(CorrectionScrollBar, &QScrollBar::valueChanged, this, [this](int) { CorrectionScrollBarChange(); });
    // Only typed text is read back: the shown text is rounded.
    OnCommit(ScaleEdit, [this] {
        // Setting the text clears the modified flag, so an edit filled by UpdateControls is not
        // read back until the user types. Otherwise a scale typed as 1.234 and shown as 1.23 would
        // lose its last digit on the next commit.
        if (ScaleEdit->isModified()) ScaleEditExit();
    });
    OnCommit(RotateEdit, [this] {
        if (RotateEdit->isModified()) RotateEditExit();
    });
    OnCommit(CorrectionEdit, [this] {
        if (CorrectionEdit->isModified()) CorrectionEditExit();
    });
    Bind(PreviewCB, &QCheckBox::clicked, this, [this](bool) { PreviewCBClick(); });
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) { OkBtnClick(); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

// Replaces the texts the constructor set. The two unit labels are in neither table and keep
// theirs; a new control needs an entry here to be translated.
void TImageAdjustForm::ApplyLanguage()
{
    SetCaption(LanguageText(6500005));
    const std::pair<QLabel*, int> labels[] = {
        {ScaleLabel, 6501005}, {RotateLabel, 6502005}, {CorrectionLabel, 6503005}, {PositionLabel, 6504005}};
    for (const auto& [l, id] : labels) l->setText(QString::fromStdString(LanguageText(id)));
    const std::pair<QWidget*, int> hints[] = {
        {ScaleScrollBar, 6501016},      {ScaleEdit, 6501026},      {RotateScrollBar, 6502016}, {RotateEdit, 6502026},
        {CorrectionScrollBar, 6503016}, {CorrectionEdit, 6503026}, {MoveUpBtn, 6504014},       {MoveRightBtn, 6504024},
        {MoveDownBtn, 6504034},         {MoveLeftBtn, 6504044},
    };
    for (const auto& [w, id] : hints) w->setToolTip(QString::fromStdString(LanguageText(id)));
    PreviewCB->setText(QString::fromStdString(LanguageText(6505005)));
    OkBtn->setText(QString::fromStdString(LanguageText(6511003)));
    CancelBtn->setText(QString::fromStdString(LanguageText(6512003)));
}

void TImageAdjustForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::ImageAdjust, this, [this] { ApplyLanguage(); });
}

// Scale and rotation start afresh because OK has already worked them into Corners, and keeping
// them would apply them twice. Correction, Corners and Preview are left as they stand, so they
// must hold their values before the window is shown.
void TImageAdjustForm::FormShow()
{
    Scale = 1.0f;
    Angle = 0.0f;
    UpdateControls();
}

// Writes the values into the controls, never the other way. Without the blockers, setting a bar
// would run its change handler, which could replace a finer typed value with the bar's whole step.
// The blockers release the signals when the method returns.
void TImageAdjustForm::UpdateControls()
{
    const QSignalBlocker q1(ScaleScrollBar), q2(RotateScrollBar), q3(CorrectionScrollBar), q4(PreviewCB);
    ScaleScrollBar->setValue(RoundToInt(Scale * 100.0f));
    // An angle of 12.4 puts the bar on 12 while the edit still shows 12.4.
    RotateScrollBar->setValue(RoundToInt(Angle));
    CorrectionScrollBar->setValue(RoundToInt(Correction * 10.0f));
    ScaleEdit->setText(QString::fromStdString(FloatToText(Scale, 2)));
    RotateEdit->setText(QString::fromStdString(FloatToText(Angle, 1)));
    CorrectionEdit->setText(QString::fromStdString(FloatToText(Correction, 1)));
    PreviewCB->setChecked(Preview);
}

// The callback gets the values even when recompose is false, so the receiver stays up to date
// while the preview is off. With no callback set, nothing happens.
void TImageAdjustForm::HandOver(bool recompose)
{
    if (UpdateImage) UpdateImage(recompose, Correction, Transformed());
}

void TImageAdjustForm::ScaleScrollBarChange()
{
    const int p = ScaleScrollBar->value();
    // A position that already stands for the current value is ignored, which keeps a typed 1.234
    // from being cut to the bar's 1.23.
    if (p == RoundToInt(Scale * 100.0f)) return;
    Scale = float(p) * 0.01f;
    UpdateControls();
    HandOver(Preview);
}

void TImageAdjustForm::RotateScrollBarChange()
{
    const int p = RotateScrollBar->value();
    if (p == RoundToInt(Angle)) return;
    Angle = float(p);
    UpdateControls();
    HandOver(Preview);
}

void TImageAdjustForm::CorrectionScrollBarChange()
{
    const int p = CorrectionScrollBar->value();
    if (p == RoundToInt(Correction * 10.0f)) return;
    // Bar position -25 gives a correction of -2.5.
    Correction = float(p) * 0.1f;
    UpdateControls();
    HandOver(Preview);
}

// Text that is no number leaves the value as it was and shows it again.
void TImageAdjustForm::ScaleEditExit()
{
    float v = 0;
    if (!TryTextToFloat(ScaleEdit->text().toStdString(), v)) return RefuseText(ScaleEdit);
    // A number beyond the limits is cut to the nearer one and then shown that way by
    // UpdateControls; only text that is no number is refused. The other two edits follow the same
    // rule.
    Scale = ClampFloat(v, AdjustMinScale, AdjustMaxScale);
    UpdateControls();
    HandOver(Preview);
}

void TImageAdjustForm::RotateEditExit()
{
    float v = 0;
    if (!TryTextToFloat(RotateEdit->text().toStdString(), v)) return RefuseText(RotateEdit);
    Angle = ClampFloat(v, AdjustMinAngle, AdjustMaxAngle);
    UpdateControls();
    HandOver(Preview);
}

void TImageAdjustForm::CorrectionEditExit()
{
    float v = 0;
    if (!TryTextToFloat(CorrectionEdit->text().toStdString(), v)) return RefuseText(CorrectionEdit);
    Correction = ClampFloat(v, AdjustMinCorrection, AdjustMaxCorrection);
    UpdateControls();
    HandOver(Preview);
}

// Shifts all corners by one unit. Downwards is positive, so up (tag 0) gives dy = -1 and left (tag
// 3) gives dx = -1. No control shows the position, so UpdateControls is not needed.
void TImageAdjustForm::MoveBtnClick(int tag)
{
    const int dx = tag == 1 ? 1 : tag == 3 ? -1 : 0;
    const int dy = tag == 0 ? -1 : tag == 2 ? 1 : 0;
    for (TPoint& p : Corners) p = {p.x + dx, p.y + dy};
    HandOver(Preview);
}

// clicked arrives after the box has changed, so its state is the new one. Switching on asks for a
// recomposition, because changes made with the preview off were handed over without one. Switching
// off hands over nothing.
void TImageAdjustForm::PreviewCBClick()
{
    if (PreviewCB->isChecked() == Preview) return;
    Preview = PreviewCB->isChecked();
    UpdateControls();
    if (Preview) HandOver(true);
}

void TImageAdjustForm::OkBtnClick()
{
    // Corners must take the final positions before the window closes with mrOk, so that they hold
    // the accepted result. Running this twice without the reset in FormShow would transform
    // corners that are already transformed.
    Corners = Transformed();
    SetModalResult(mrOk);
}

// The focused edit's commit must not run while the window is being deleted.
