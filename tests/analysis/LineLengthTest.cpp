// The line-length dialog: the length in the chosen unit, the bounds, and
// the hook through which the project window's command shows it.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "analysis/SetDistanceSampleForm.h"
#include "tests/analysis/ToolWindowSupport.h"

class LineLengthTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        Application->CreateForm(SetDistanceSampleForm);
        form = SetDistanceSampleForm;
        form->ApplyLanguage();
    }
    std::string Shown() const { return form->LengthEdit->text().toStdString(); }
    void Type(const char* text)
    {
        form->LengthEdit->setText(text);
        form->LengthEditExit();
    }
    TSetDistanceSampleForm* form = nullptr;
};

TEST_F(LineLengthTest, UnitsAndBounds)
{
    EXPECT_EQ(form->Caption(), "Enter line length");
    EXPECT_EQ(form->UnitComboBox->count(), 5);
    form->Length = 200.0f;
    form->Refresh();
    EXPECT_EQ(Shown(), "200.000");
    form->UnitComboBox->setCurrentIndex(1);
    form->UnitComboBoxChange();
    EXPECT_EQ(Shown(), "20.000");
    Type("50");
    EXPECT_FLOAT_EQ(form->Length, 500.0f);
    Type("0");
    EXPECT_FLOAT_EQ(form->Length, 0.1f);
    EXPECT_EQ(Shown(), "0.010");
    Type("1e9");
    EXPECT_FLOAT_EQ(form->Length, 100000.0f);
    EXPECT_EQ(services.Beeps, 0);
    Type("abc");
    EXPECT_FLOAT_EQ(form->Length, 100000.0f);
    EXPECT_EQ(services.Beeps, 1);
    EXPECT_EQ(Shown(), "abc") << "refused where it was typed";
}

TEST_F(LineLengthTest, TheHookShowsTheDialogAndHandsBackTheLength)
{
    ASSERT_TRUE(WindowRegistry.Main.LineLength);
    // A 200-pixel line at 1 mm per pixel; the user types 50 cm: 2.5 mm per pixel.
    std::string shown;
    QTimer::singleShot(0, [&] {
        form->UnitComboBox->setCurrentIndex(1);
        form->UnitComboBoxChange();
        shown = Shown();
        form->LengthEdit->setText("50");
        form->LengthEdit->setModified(true);
        form->OkBtn->click();
    });
    const std::optional<float> length = WindowRegistry.Main.LineLength(200.0f);
    EXPECT_EQ(shown, "20.000");
    ASSERT_TRUE(length);
    EXPECT_FLOAT_EQ(*length / 200.0f, 2.5f);

    // Cancel hands back nothing; the unit chosen stays.
    QTimer::singleShot(0, [&] {
        shown = Shown();
        form->CancelBtn->click();
    });
    EXPECT_FALSE(WindowRegistry.Main.LineLength(30.0f));
    EXPECT_EQ(shown, "3.000");

    // OK on the shown text keeps the length exactly, unrounded.
    form->UnitComboBox->setCurrentIndex(2);
    form->UnitComboBoxChange();
    QTimer::singleShot(0, [&] { form->OkBtn->click(); });
    const std::optional<float> kept = WindowRegistry.Main.LineLength(2.5f);
    ASSERT_TRUE(kept);
    EXPECT_FLOAT_EQ(*kept, 2.5f);

    Application->DestroyForms();
    EXPECT_FALSE(WindowRegistry.Main.LineLength);
}
