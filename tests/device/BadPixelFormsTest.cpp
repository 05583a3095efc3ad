// The bad-pixel dialogs: validity and marks, the clamps of the edits, the
// neighbour buttons, Auto's order and the OK rules; the bad-line dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QToolButton>

#include <algorithm>
#include <utility>

#include "device/AddBadLineForm.h"
#include "device/BadPixelEditForm.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/TestApplication.h"

namespace {

// Drives the two dialogs directly, without showing them or sending mouse or key events. Each test
// has fresh forms made by the fixture, puts text or a pixel into them, calls the handler itself,
// and then reads back the public fields and widget states. A pixel is addressed by its index, row
// * kW + column, and a neighbour by its offset (dx, dy) from the bad pixel. A test that assigns
// Pixel or NewMode directly has to call RefreshControls before the widgets follow.
constexpr int kW = 640, kH = 480;

class BadPixelFormsTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Application->CreateForm(BadPixelEditForm);
        Application->CreateForm(AddBadLineForm);
        form = BadPixelEditForm;
        // The correction data covers the full 640 x 480 image with an empty bad-pixel list, so
        // whatever a test finds listed it has added itself.
        form->NucData.ResetGains(kW * kH);
        form->NucData.ClearBadPixels();
        form->NewMode = true;
        form->Pixel = BadPixel{};
        form->RefreshControls();
    }
    void TearDown() override { Application->DestroyForms(); }

    // setText alone does not leave the edit, so the exit handler is called by hand; without it
    // Pixel would keep its old value.
    static void Type(QLineEdit* edit, const std::string& text)
    {
        edit->setText(QString::fromStdString(text));
        BadPixelEditForm->AnyEditExit(edit);
    }
    // Enabled neighbour buttons as (dx, dy).
    std::vector<std::pair<int, int>> Enabled() const
    {
        std::vector<std::pair<int, int>> on;
        // RPButtons is indexed by offset plus 2, so [2][3] is (0, 1). Entries may be null and have
        // to be tested before use.
        for (int a = 0; a < 5; ++a)
            for (int b = 0; b < 5; ++b)
                if (form->RPButtons[a][b] && form->RPButtons[a][b]->isEnabled()) on.push_back({a - 2, b - 2});
        return on;
    }
    static bool Red(QWidget* w, QPalette::ColorRole role) { return w->palette().color(role) == QColor(Qt::red); }

    ScriptedServices services;
    TBadPixelEditForm* form = nullptr;
};

TEST_F(BadPixelFormsTest, ANewPixelStartsEmptyAndTheCornerLimitsItsNeighbours)
{
    for (QLineEdit* e : {form->BPIdxEdit, form->BPXEdit, form->BPYEdit, form->RPIdxEdit, form->RPXEdit, form->RPYEdit})
        EXPECT_EQ(e->text().toStdString(), "");
    EXPECT_TRUE(Enabled().empty());
    EXPECT_FALSE(form->AutoBtn->isEnabled());
    EXPECT_FALSE(form->OkBtn->isEnabled());

    // Typing only a column is enough to choose a pixel: the row counts as 0, giving index 0.
    Type(form->BPXEdit, "0");
    EXPECT_EQ(form->Pixel.Index, 0);
    const auto on = Enabled();
    // From the corner, dx and dy can each be 0, 1 or 2, and (0, 0) is the pixel itself: 3 * 3 - 1
    // = 8.
    EXPECT_EQ(on.size(), 8u);
    for (auto [dx, dy] : on) EXPECT_TRUE(dx >= 0 && dy >= 0) << dx << "," << dy;
    EXPECT_FALSE(form->OkBtn->isEnabled());
    form->AutoBtnClick();
    EXPECT_EQ(form->Pixel.Replacement, kW);  // (0, 1): (0, -1) is outside
    EXPECT_TRUE(form->RPButtons[2][3]->isChecked());
    EXPECT_EQ(form->RPYEdit->text().toStdString(), "1");
    EXPECT_TRUE(form->OkBtn->isEnabled());
}

TEST_F(BadPixelFormsTest, EditsClampToTheImageAndANewBadPixelDropsItsReplacement)
{
    // The cases run in order on one form and each starts from the state the last one left, so
    // reordering them changes the expected values. For example, "500" gives row 479 but keeps
    // column 639 from the case before: 479 * 640 + 639 = 307199.
    struct Case {
        QLineEdit* edit;
        const char* typed;
        std::int32_t index, replacement;
    } cases[] = {
        {form->BPXEdit, "700", 639, BadPixel::NoNeighbour},
        {form->BPYEdit, "500", 479 * kW + 639, BadPixel::NoNeighbour},
        {form->BPIdxEdit, "-5", 0, BadPixel::NoNeighbour},
        {form->RPXEdit, "3", 0, 3},  // from pixel 0 while the replacement is to be chosen
        {form->RPYEdit, "9999", 0, 479 * kW + 3},
        {form->RPIdxEdit, "x1", 0, 479 * kW + 3},  // not a number
        {form->BPIdxEdit, "0", 0, 479 * kW + 3},   // the same pixel keeps its replacement
        {form->BPIdxEdit, "1000000", kW * kH - 1, BadPixel::NoNeighbour},
    };
    for (const Case& c : cases) {
        Type(c.edit, c.typed);
        EXPECT_EQ(form->Pixel.Index, c.index) << c.typed;
        EXPECT_EQ(form->Pixel.Replacement, c.replacement) << c.typed;
    }
    // The last case moved to another bad pixel, which emptied the replacement and its edits and so
    // blocks OK.
    EXPECT_EQ(form->RPXEdit->text().toStdString(), "");
    EXPECT_FALSE(form->OkBtn->isEnabled());

    // A neighbour button picks its pixel.
    form->RPAnyBtnClick(10 * 1 + 1);  // (-1, -1)
    EXPECT_EQ(form->Pixel.Replacement, kW * kH - 2 - kW);
    EXPECT_TRUE(form->OkBtn->isEnabled());
}

TEST_F(BadPixelFormsTest, AutoSkipsBadNeighboursAndListedPixelsShowRed)
{
    // Every neighbour of (5, 5) is bad but (-2, 1).
    const int x = 5, y = 5;
    // Lists 23 of the 24 neighbours, each with pixel 0 as its replacement; the last part of the
    // test relies on that 0.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if ((dx || dy) && !(dx == -2 && dy == 1)) form->NucData.AddBadPixel({(y + dy) * kW + x + dx, 0}, false);
    form->NewMode = false;
    form->Pixel = {y * kW + x, BadPixel::NoNeighbour};
    form->RefreshControls();
    EXPECT_FALSE(form->BPXEdit->isEnabled());
    EXPECT_TRUE(Red(form->RPButtons[2][1], QPalette::ButtonText));
    EXPECT_FALSE(Red(form->RPButtons[0][3], QPalette::ButtonText));
    form->AutoBtnClick();
    // The one good neighbour is column 3 of row 6: 6 * 640 + 3 = 3843.
    EXPECT_EQ(form->Pixel.Replacement, (y + 1) * kW + x - 2);
    EXPECT_TRUE(form->OkBtn->isEnabled());

    // A bad replacement is red and cannot be confirmed.
    form->RPAnyBtnClick(21);  // (0, -1)
    EXPECT_TRUE(Red(form->RPIdxEdit, QPalette::Text));
    EXPECT_FALSE(form->OkBtn->isEnabled());

    // Nothing good round it: Auto leaves the replacement.
    form->NucData.AddBadPixel({(y + 1) * kW + x - 2, 0}, false);
    // 7 is no neighbour of (5, 5), so finding it unchanged shows that Auto wrote nothing, not that
    // it picked the same pixel again.
    form->Pixel.Replacement = 7;
    form->AutoBtnClick();
    EXPECT_EQ(form->Pixel.Replacement, 7);

    // Pixel 0 replaces the listed ones: as a bad pixel it is red and refused.
    form->NewMode = true;
    // Pixel 0 is not itself in the list; it is refused because the 23 listed pixels name it as
    // their replacement.
    form->Pixel = {0, 1};
    form->RefreshControls();
    EXPECT_TRUE(Red(form->BPIdxEdit, QPalette::Text));
    EXPECT_FALSE(form->OkBtn->isEnabled());
}

// A pixel at the image's corner, with a bad pixel beside it: the neighbour
// buttons outside the image are drawn with the style's disabled text, the
// ones inside with dark text, a bad one's in red.
TEST_F(BadPixelFormsTest, DisabledNeighbourButtonsLookDisabled)
{
    // Index 1 is the pixel right of the corner, offset (1, 0), so its button is RPButtons[3][2],
    // the one expected in red below.
    form->NucData.AddBadPixel({1, 2}, false);
    Type(form->BPXEdit, "0");
    form->resize(form->sizeHint());
    // The button's darkest and its reddest text pixel.
    auto ink = [](QToolButton* b) {
        const QImage image = b->grab().toImage();
        int darkest = 255;
        bool red = false;
        // Leaves out a 4-pixel border so that the button's frame is not taken for text.
        for (int y = 4; y < image.height() - 4; ++y)
            for (int x = 4; x < image.width() - 4; ++x) {
                const QColor c = image.pixelColor(x, y);
                darkest = std::min(darkest, qGray(c.rgb()));
                red |= c.red() > 180 && c.green() < 80 && c.blue() < 80;
            }
        return std::pair(darkest, red);
    };
    // The reference grey comes from the application's palette, so the test follows the style in
    // use. The margins of 8 and 40 grey levels leave room for antialiasing while keeping the two
    // kinds of text apart.
    const int disabledText = qGray(QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText).rgb());
    int disabled = 0;
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b) {
            QToolButton* button = form->RPButtons[a][b];
            if (!button) continue;
            SCOPED_TRACE(button->objectName().toStdString());
            const auto [darkest, red] = ink(button);
            if (!button->isEnabled()) {
                ++disabled;
                EXPECT_GE(darkest, disabledText - 8) << "dark text on a disabled button";
                EXPECT_FALSE(red);
            } else {
                EXPECT_EQ(red, a == 3 && b == 2) << "red only on the bad neighbour";
                if (!red) {
                    EXPECT_LT(darkest, disabledText - 40);
                }
            }
        }
    // 24 buttons less the 8 inside the image at the corner. The count also keeps the loop from
    // passing without having seen a disabled button.
    EXPECT_EQ(disabled, 16);
}

TEST_F(BadPixelFormsTest, CorrectionDataWithoutImageSizeOffersNoPixel)
{
    // 1001 entries are accepted as tables but give no image size, so an index cannot be turned
    // into a column and row.
    std::vector<std::uint16_t> gains(1001, 16384);
    std::vector<std::int16_t> offsets(1001, 0);
    ASSERT_TRUE(form->NucData.SetTables(gains, offsets));
    form->Pixel = {17, 18};
    form->NewMode = false;
    form->RefreshControls();
    EXPECT_EQ(form->BPIdxEdit->text().toStdString(), "");
    EXPECT_TRUE(Enabled().empty());
    EXPECT_FALSE(form->OkBtn->isEnabled());
    form->NewMode = true;
    // Neither typing, Auto nor a neighbour button may alter the pixel here; 17 and 18 must survive
    // all three.
    Type(form->BPXEdit, "3");
    form->AutoBtnClick();
    form->RPAnyBtnClick(23);
    EXPECT_EQ(form->Pixel.Index, 17);
    EXPECT_EQ(form->Pixel.Replacement, 18);
}

TEST_F(BadPixelFormsTest, BadLineIsClampedToItsKindOfLine)
{
    TAddBadLineForm* f = AddBadLineForm;
    f->ImageWidth = kW;
    f->ImageHeight = kH;
    // 1 selects a column, limited by the width, so 600 fits into 640. Switching to 0, a row,
    // clamps the same number to 479 at once, without another edit exit.
    f->AnyRadioButtonClick(1);
    f->LineEdit->setText("600");
    f->LineEditExit();
    EXPECT_EQ(f->Line, 600);
    f->AnyRadioButtonClick(0);
    EXPECT_EQ(f->Line, 479);
    EXPECT_EQ(f->LineEdit->text().toStdString(), "479");
    EXPECT_TRUE(f->TypeRowRadioButton->isChecked());
    for (const char* typed : {"-3", "abc"}) {
        f->LineEdit->setText(typed);
        f->LineEditExit();
        EXPECT_EQ(f->Line, 0) << typed;
    }
    // OK takes a number typed without leaving the edit.
    f->LineEdit->setText("12");
    // No LineEditExit comes first, so the handler has to read the edit itself; otherwise Line
    // would still be 0.
    f->OkBtnClick();
    EXPECT_EQ(f->Line, 12);
}

}  // namespace
