/*
 * Lets the user enter a bad pixel of the image and choose the pixel that replaces it, by index, by
 * coordinates, from the surrounding 5 x 5 field or automatically. Pixel holds the choice and the
 * controls only mirror it: the input handlers change Pixel and then call RefreshControls, which
 * rewrites texts, colours and enabled states from it. NucData supplies the image size and the list
 * of known bad pixels, and is only read here. The dialog ends with mrOk or mrCancel, leaving the
 * result in Pixel.
 */
#include "device/BadPixelEditForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "core/text/NumberFormat.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"

TBadPixelEditForm* BadPixelEditForm = nullptr;

// The direct neighbours (up, down, left, right), the diagonals row by row,
// those at distance 2 like the direct ones, the knight moves clockwise from
// above-left, and the corners clockwise from the upper left; y grows down.
const TPoint NeighbourOrder[24] = {
    {0, -1}, {0, 1},  {-1, 0}, {1, 0},  {-1, -1}, {1, -1}, {-1, 1},  {1, 1},
    {0, -2}, {0, 2},  {-2, 0}, {2, 0},  {-1, -2}, {1, -2}, {2, -1},  {2, 1},
    {1, 2},  {-1, 2}, {-2, 1}, {-2, -1}, {-2, -2}, {2, -2}, {2, 2}, {-2, 2},
};

namespace {

// Red marks only a control that can be used: a disabled one keeps the
// style's disabled text colour, so it looks disabled whatever it holds.
void SetTextColour(QWidget* w, QPalette::ColorRole role, bool red)
{
    QPalette p = w->palette();
    // The normal colour comes from the application's palette, because the widget's own may still
    // be red from an earlier call.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, role, red ? QColor(Qt::red) : QApplication::palette().color(group, role));
    p.setColor(QPalette::Disabled, role, QApplication::palette().color(QPalette::Disabled, role));
    w->setPalette(p);
}

}  // namespace

TBadPixelEditForm::TBadPixelEditForm()
{
    setObjectName("BadPixelEditForm");
    SetCaption("Edit Bad Pixel");
    auto* bad = new QGroupBox("Bad Pixel:", this);
    BPIdxEdit = new QLineEdit(bad);
    BPXEdit = new QLineEdit(bad);
    BPYEdit = new QLineEdit(bad);
    AutoBtn = new QPushButton("Auto", bad);
    auto* replace = new QGroupBox("Replace Pixel:", this);
    RPIdxEdit = new QLineEdit(replace);
    RPXEdit = new QLineEdit(replace);
    RPYEdit = new QLineEdit(replace);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");

    auto fields = [](QGroupBox* box, QLineEdit* idx, QLineEdit* x, QLineEdit* y) {
        auto* g = new QGridLayout(box);
        g->addWidget(new QLabel("Index:", box), 0, 0);
        g->addWidget(idx, 0, 1);
        g->addWidget(new QLabel("X:", box), 1, 0);
        g->addWidget(x, 1, 1);
        g->addWidget(new QLabel("Y:", box), 2, 0);
        g->addWidget(y, 2, 1);
        return g;
    };
    fields(bad, BPIdxEdit, BPXEdit, BPYEdit)->addWidget(AutoBtn, 3, 1);
    fields(replace, RPIdxEdit, RPXEdit, RPYEdit);

    auto* neighbours = new QGridLayout;
    neighbours->setSpacing(2);
    Shape1 = new QFrame(this);
    Shape1->setFixedSize(24, 24);
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // grey centre would not show.
    Shape1->setAutoFillBackground(true);
    QPalette grey = Shape1->palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    Shape1->setPalette(grey);
    // The first index is the column and the second the row, so the grid, which takes the row
    // first, gets them swapped.
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b) {
            if (a == 2 && b == 2) {
                neighbours->addWidget(Shape1, b, a);
                continue;
            }
            auto* button = new QToolButton(this);
            button->setObjectName(QString("RP%1%2Btn").arg(a).arg(b));
            button->setText("A");
            button->setCheckable(true);
            button->setFixedSize(24, 24);
            RPButtons[a][b] = button;
            neighbours->addWidget(button, b, a);
            // Both digits stay below 10, so RPAnyBtnClick can split the tag again: 41 is column 4,
            // row 1, which means 2 to the right and 1 up from the bad pixel.
            const int tag = 10 * a + b;
            QObject::connect(button, &QToolButton::clicked, [this, tag] { RunGuarded([this, tag] { RPAnyBtnClick(tag); }); });
        }

    auto* top = new QHBoxLayout;
    top->addWidget(bad);
    top->addWidget(replace);
    top->addLayout(neighbours);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    for (QLineEdit* edit : {BPIdxEdit, BPXEdit, BPYEdit, RPIdxEdit, RPXEdit, RPYEdit})
        OnCommit(edit, [this, edit] { AnyEditExit(edit); });
    QObject::connect(AutoBtn, &QPushButton::clicked, [this] { RunGuarded([this] { AutoBtnClick(); }); });
    QObject::connect(OkBtn, &QPushButton::clicked, [this] { SetModalResult(mrOk); });
    QObject::connect(CancelBtn, &QPushButton::clicked, [this] { SetModalResult(mrCancel); });
}

void TBadPixelEditForm::FormShow()
{
    // A new entry starts without pixels, whatever the last use left behind; otherwise Pixel must
    // be filled in before the form is shown.
    if (NewMode) Pixel.Index = Pixel.Replacement = BadPixel::Unresolved;
    RefreshControls();
}

// Also serves as the validity test for PixelOf, whose (-1, -1) fails here. An image without size
// contains no coordinate.
bool TBadPixelEditForm::IsInImage(int x, int y) const
{
    return x >= 0 && y >= 0 && x < NucData.GetWidth() && y < NucData.GetHeight();
}

bool TBadPixelEditForm::IsBadPixel(int index) const
{
    const auto& list = NucData.BadPixels();
    return std::any_of(list.begin(), list.end(), [index](const BadPixel& p) { return p.Index == index; });
}

bool TBadPixelEditForm::IsReplacementPixel(int index) const
{
    const auto& list = NucData.BadPixels();
    return std::any_of(list.begin(), list.end(), [index](const BadPixel& p) { return p.Replacement == index; });
}

namespace {

// x and y of a pixel index; (-1, -1) for one that is no pixel of a w x h
// image (markers, negative indices, an image without size).
TPoint PixelOf(std::int32_t index, int w, int h)
{
    // The width is tested first because the division needs it. Comparing rows avoids the product w
    // * h: at 320 x 240, index 76799 gives (319, 239), while 76800 falls in row 240 and is
    // rejected.
    if (w <= 0 || index < 0 || index / w >= h) return {-1, -1};
    return {index % w, index / w};
}

}  // namespace

void TBadPixelEditForm::RefreshControls()
{
    const int w = NucData.GetWidth(), h = NucData.GetHeight();
    const TPoint b = PixelOf(Pixel.Index, w, h), r = PixelOf(Pixel.Replacement, w, h);
    const bool badValid = IsInImage(b.x, b.y), replacementValid = IsInImage(r.x, r.y);
    const bool badIsReplacement = badValid && IsReplacementPixel(Pixel.Index);
    const bool replacementIsBad = replacementValid && IsBadPixel(Pixel.Replacement);

    auto show = [](QLineEdit* edit, bool valid, int value, bool red) {
        edit->setText(valid ? QString::number(value) : QString());
        SetTextColour(edit, QPalette::Text, red);
    };
    // AnyEditExit does not look at NewMode itself; disabling these fields is what keeps the index
    // of an existing entry fixed.
    for (QLineEdit* edit : {BPIdxEdit, BPXEdit, BPYEdit}) edit->setEnabled(NewMode);
    show(BPIdxEdit, badValid, Pixel.Index, badIsReplacement);
    show(BPXEdit, badValid, b.x, badIsReplacement);
    show(BPYEdit, badValid, b.y, badIsReplacement);
    show(RPIdxEdit, replacementValid, Pixel.Replacement, replacementIsBad);
    show(RPXEdit, replacementValid, r.x, replacementIsBad);
    show(RPYEdit, replacementValid, r.y, replacementIsBad);

    for (int a = 0; a < 5; ++a)
        for (int c = 0; c < 5; ++c) {
            QToolButton* button = RPButtons[a][c];
            if (!button) continue;
            // Index 2 is the centre, so for a bad pixel at (10, 2) button [4][1] stands for (12,
            // 1). Without a valid bad pixel these values mean nothing, hence the badValid test
            // below.
            const int x = b.x + a - 2, y = b.y + c - 2;
            const bool inside = badValid && IsInImage(x, y);
            button->setEnabled(inside);
            // A checkable button toggles itself when clicked, so clicking the chosen one again
            // would release it; setting the state from Pixel restores it. This emits no clicked
            // signal and so does not re-enter the handler.
            button->setChecked(inside && replacementValid && r.x == x && r.y == y);
            SetTextColour(button, QPalette::ButtonText, inside && IsBadPixel(y * w + x));
        }
    AutoBtn->setEnabled(badValid);
    // No pixel may be both bad and a replacement, so a pair shown in red blocks OK.
    OkBtn->setEnabled(badValid && !badIsReplacement && replacementValid && !replacementIsBad);
}

void TBadPixelEditForm::AnyEditExit(QLineEdit* edit)
{
    const int w = NucData.GetWidth(), h = NucData.GetHeight();
    int n = 0;
    if (!TryTextToInt(edit->text().toStdString(), n)) return RefuseText(edit);
    // The remainders and divisions below need a real width; the refresh replaces the typed text.
    if (w <= 0 || h <= 0) return RefreshControls();
    // Markers and indices outside the image count as pixel 0.
    const std::int32_t b = PixelOf(Pixel.Index, w, h).x < 0 ? 0 : Pixel.Index;
    const std::int32_t r = PixelOf(Pixel.Replacement, w, h).x < 0 ? 0 : Pixel.Replacement;
    // Splitting the old index lets one coordinate change while the other stays. At 320 x 240,
    // index 650 is (10, 2); typing 400 as X is clamped to 319 and gives 2 * 320 + 319 = 959.
    const int bx = b % w, by = b / w, rx = r % w, ry = r / w;
    const std::int32_t before = Pixel.Index;
    if (edit == BPIdxEdit) Pixel.Index = std::clamp(n, 0, w * h - 1);
    if (edit == BPXEdit) Pixel.Index = by * w + std::clamp(n, 0, w - 1);
    if (edit == BPYEdit) Pixel.Index = std::clamp(n, 0, h - 1) * w + bx;
    if (edit == RPIdxEdit) Pixel.Replacement = std::clamp(n, 0, w * h - 1);
    if (edit == RPXEdit) Pixel.Replacement = ry * w + std::clamp(n, 0, w - 1);
    if (edit == RPYEdit) Pixel.Replacement = std::clamp(n, 0, h - 1) * w + rx;
    // The replacement was chosen for the former position, so moving the bad pixel drops it.
    // Committing the same value again keeps it.
    if (Pixel.Index != before) Pixel.Replacement = BadPixel::NoNeighbour;
    RefreshControls();
}

void TBadPixelEditForm::RPAnyBtnClick(int tag)
{
    const int w = NucData.GetWidth(), h = NucData.GetHeight();
    const TPoint b = PixelOf(Pixel.Index, w, h);
    const int x = b.x + tag / 10 - 2, y = b.y + tag % 10 - 2;
    // The tag gives an offset from the bad pixel, so a click counts only while that pixel is valid
    // and the target lies inside the image.
    if (b.x >= 0 && IsInImage(x, y)) Pixel.Replacement = y * w + x;
    RefreshControls();
}

void TBadPixelEditForm::AutoBtnClick()
{
    const int w = NucData.GetWidth(), h = NucData.GetHeight();
    const TPoint b = PixelOf(Pixel.Index, w, h);
    if (b.x >= 0)
        for (const TPoint& d : NeighbourOrder) {
            const int x = b.x + d.x, y = b.y + d.y;
            // The first match in NeighbourOrder wins, so direct neighbours come before diagonals.
            // For a bad pixel at (0, 0) the one above is outside, and the one below is taken if it
            // is not bad. If none qualifies, the replacement stays as it was.
            if (IsInImage(x, y) && !IsBadPixel(y * w + x)) {
                Pixel.Replacement = y * w + x;
                break;
            }
        }
    RefreshControls();
}
