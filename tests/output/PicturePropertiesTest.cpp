// The picture options: sizes clamped, the aspect kept, the size list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "output/PicturePropertiesForm.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WhenModal.h"

namespace {

// Each test gets a new form, so sizes set in one do not reach the next. The services are a member
// and therefore exist before SetUp makes the form and until after TearDown deletes it.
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
    // Calls the exit handler directly, so the text is committed without moving the focus and the
    // form need not be the active window.
    void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(text);
        form->PictureSizeEditExit(edit);
    }
    ScriptedServices services;
    TPicturePropertiesForm* form = nullptr;
};

}  // namespace

// The cases share one form and their order matters: the two refused texts expect the 1024 that the
// case before them left. Clamping to 240 or 2560 is silent, so only those two beep, and the height
// stays 480 throughout.
TEST_F(PictureProperties, TypedSizesAreClampedAndANonNumberBeeps)
{
    Show();
    struct Case {
        const char* typed;
        int width;
        const char* shown;  // a refused text stays where it was typed
    } cases[] = {{"100", 240, "240"},      {"4000", 2560, "2560"}, {"800", 800, "800"},
                 {" 1024 ", 1024, "1024"}, {"x", 1024, "x"},       {"2.5", 1024, "2.5"}};
    for (const Case& k : cases) {
        Type(form->PictureWidthEdit, k.typed);
        EXPECT_EQ(form->Settings.Width, k.width) << k.typed;
        EXPECT_EQ(form->PictureWidthEdit->text().toStdString(), k.shown);
    }
    EXPECT_EQ(services.Beeps, 2);
    EXPECT_EQ(form->Settings.Height, 480);
}

// A width typed and then cancelled is gone at the next opening, whether
// Cancel is clicked (the field commits as the click takes the focus) or Esc
// pressed; OK keeps it.
TEST_F(PictureProperties, CancelGivesBackTheSizesTheDialogOpenedWith)
{
    form->KeepAspect = 1;
    form->AspectRatio = 2.0f;
    const struct {
        const char* what;
        std::function<void()> close;
        int width;
    } cases[] = {
        {"Cancel clicked", [this] { QTest::mouseClick(form->CancelBtn, Qt::LeftButton); }, 640},
        {"Esc pressed", [this] { QTest::keyClick(form->windowHandle(), Qt::Key_Escape); }, 640},
        {"OK clicked", [this] { QTest::mouseClick(form->OkBtn, Qt::LeftButton); }, 1500},
    };
    // OK comes last because it changes the width for good; the two cancelling cases need the 640
    // still in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool typed = false;
        // Set up before ShowModal, which does not return until the dialog closes; the typing has
        // to run inside its event loop.
        WhenModal(form, [&] {
            form->activateWindow();
            typed = WaitUntil([this] { return QApplication::focusWidget() == form->PictureWidthEdit; });
            // The keys go to the window and reach whichever field has the focus, hence the wait
            // above. They must replace the 640, not follow it, for OK to give 1500.
            for (const char* k = "1500"; *k; ++k) QTest::keyClick(form->windowHandle(), *k);
            c.close();
            // If the click or key did not close the dialog, this ends it, so that the test fails
            // on the width instead of hanging.
            if (form->Visible()) form->SetModalResult(mrAbort);
        });
        form->ShowModal();
        EXPECT_TRUE(typed);
        EXPECT_EQ(form->Settings.Width, c.width);
    }
}

// The ratio is width over height. A width of 2560 gives 2560 / 0.7071 = 3620, beyond the limit for
// a typed width, and a height of 1000 gives 707. The panel rounds to 0.71, but the sums use the
// full ratio: 640 / 0.71 would be 901.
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
    // 1000 x 1200 is no entry of the list, so nothing stays selected.
    Type(form->PictureWidthEdit, "1000");
    EXPECT_EQ(form->PictureSizeTypeCB->currentIndex(), -1);
    EXPECT_TRUE(form->AGroupBox->isVisibleTo(form));
    form->AttachCBClick(4, false);
    EXPECT_EQ(form->Settings.Palette, 0);
    EXPECT_EQ(form->Settings.Extremes, 1);
}
