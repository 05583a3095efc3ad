// The picture options: sizes clamped, the aspect kept, the size list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "output/PicturePropertiesForm.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/TestApplication.h"

namespace {

class PictureProperties : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        form = new TPicturePropertiesForm();
        form->Create();
    }
    void TearDown() override { delete form; }
    void Show()
    {
        form->Show();
        QApplication::processEvents();
    }
    void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(text);
        form->PictureSizeEditExit(edit);
    }
    ScriptedServices services;
    TPicturePropertiesForm* form = nullptr;
};

}  // namespace

TEST_F(PictureProperties, TypedSizesAreClampedAndANonNumberBeeps)
{
    Show();
    struct Case {
        const char* typed;
        int width;
    } cases[] = {{"100", 240}, {"4000", 2560}, {"800", 800}, {" 1024 ", 1024}, {"x", 1024}, {"2.5", 1024}};
    for (const Case& k : cases) {
        Type(form->PictureWidthEdit, k.typed);
        EXPECT_EQ(form->Settings.Width, k.width) << k.typed;
        EXPECT_EQ(form->PictureWidthEdit->text().toInt(), k.width);
    }
    EXPECT_EQ(services.Beeps, 2);
    EXPECT_EQ(form->Settings.Height, 480);
}

TEST_F(PictureProperties, KeepingTheAspectDerivesTheOtherSideUnclamped)
{
    form->KeepAspect = 1;
    form->AspectRatio = 0.7071f;
    Show();
    EXPECT_TRUE(form->AspectRatioPanel->isVisibleTo(form));
    EXPECT_FALSE(form->PictureSizeTypeCB->isVisibleTo(form));
    EXPECT_EQ(form->AspectRatioPanel->text(), "0.71");
    EXPECT_EQ(form->Settings.Height, 905);  // 640 / 0.7071
    Type(form->PictureWidthEdit, "2560");
    EXPECT_EQ(form->Settings.Height, 3620);
    Type(form->PictureHeightEdit, "1000");
    EXPECT_EQ(form->Settings.Width, 707);
    EXPECT_FALSE(form->AGroupBox->isVisibleTo(form));
}

TEST_F(PictureProperties, TheSizeListShowsOnlyStandardSizes)
{
    form->ShowAttachments = 1;
    Show();
    EXPECT_EQ(form->PictureSizeTypeCB->currentIndex(), 1);  // 640 x 480
    form->PictureSizeTypeCBChange(5);
    EXPECT_EQ(form->Settings.Width, 1600);
    EXPECT_EQ(form->Settings.Height, 1200);
    Type(form->PictureWidthEdit, "1000");
    EXPECT_EQ(form->PictureSizeTypeCB->currentIndex(), -1);
    EXPECT_TRUE(form->AGroupBox->isVisibleTo(form));
    form->AttachCBClick(4, false);
    EXPECT_EQ(form->Settings.Palette, 0);
    EXPECT_EQ(form->Settings.Extremes, 1);
}
