// The measurement-parameters dialog (units, bounds, the scale that follows
// the distance, the project window's edit command) and the measurement
// panel's read-out of the parameters and of the cursor.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cfloat>

#include "analysis/MeasureForm.h"
#include "analysis/MeasureParamsForm.h"
#include "core/records/QuirnRecord.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "tests/analysis/ToolWindowSupport.h"

// Drives two forms through their handlers and reads the results back from their edits, labels and
// fields. The dialog tests work on the form's own Params, which stay apart from the record until
// the project window's edit command copies them after OK. The panel test feeds the form through
// the selected record and the window's Cursor, then compares label texts and colours. Steps within
// a test build on each other: a unit set in Preferences, a distance or a scale carries over to the
// next step, so reordering them changes the expected numbers.
class MeasureParamsFormTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        Application->CreateForm(MeasureParamsForm);
        form = MeasureParamsForm;
        form->ApplyLanguage();
        form->Params.Emis = 0.95f;
        form->Params.Dist = 2.0f;
        form->Params.Scale = 1.5f;
        form->Params.TAmb = form->Params.TAtm = 20.0f;
        // Humidity is held as a fraction but typed and shown in percent, so 95 in the edit is 0.95
        // here.
        form->Params.RHum = 0.5f;
    }
    // Tests change Params and the unit preference directly, so the form is refreshed before the
    // text goes in. The exit handler is called by hand because setText moves no focus. The result
    // is the edit's text after the handler has bounded or refused it.
    std::string Type(QLineEdit* edit, const char* text)
    {
        form->RefreshParams();
        edit->setText(text);
        form->AnyEditExit(edit);
        return edit->text().toStdString();
    }
    TMeasureParamsForm* form = nullptr;
};

TEST_F(MeasureParamsFormTest, TypedValuesAreConvertedAndBounded)
{
    EXPECT_EQ(Type(form->EmisEdit, "1.5"), "1.000");
    EXPECT_EQ(Type(form->EmisEdit, "0"), "0.050");
    EXPECT_EQ(Type(form->RHumEdit, "100"), "95");
    EXPECT_FLOAT_EQ(form->Params.RHum, 0.95f);
    EXPECT_EQ(Type(form->RHumEdit, "1"), "5");

    Preferences.GeneralPrefs.TempUnit = tuFahrenheit;
    EXPECT_EQ(Type(form->TAmbEdit, "80"), "80.0");
    EXPECT_NEAR(form->Params.TAmb, 26.67f, 0.01f);
    // 200 °F is about 93.3 °C, above the 65 °C limit; the edit then shows the limit in the chosen
    // unit, 65 * 1.8 + 32 = 149.
    EXPECT_EQ(Type(form->TAtmEdit, "200"), "149.0");
    EXPECT_FLOAT_EQ(form->Params.TAtm, 65.0f);
    EXPECT_EQ(form->TAmbUnitLabel->text().toStdString(), "[°F]");

    // Text that is no number beeps and stays where it was typed.
    EXPECT_EQ(Type(form->TAmbEdit, "warm"), "warm");
    EXPECT_NEAR(form->Params.TAmb, 26.67f, 0.01f);
    // The one beep is for the refused text; the out-of-range values above were bounded silently.
    EXPECT_EQ(services.Beeps, 1);
}

TEST_F(MeasureParamsFormTest, TheScaleFollowsTheDistance)
{
    // Doubling the distance doubles the size of a pixel on the object.
    Preferences.GeneralPrefs.DistUnit = luMetre;
    Type(form->DistEdit, "4");
    EXPECT_FLOAT_EQ(form->Params.Dist, 4.0f);
    // 1.5 * 4 / 2 = 3.
    EXPECT_FLOAT_EQ(form->Params.Scale, 3.0f);

    // 5 cm is below the nearest distance: 0.1 m, shown in centimetres.
    Preferences.GeneralPrefs.DistUnit = luCentimetre;
    EXPECT_EQ(Type(form->DistEdit, "5"), "10.00");
    EXPECT_EQ(form->DistUnitLabel->text().toStdString(), "[cm]");
    EXPECT_FLOAT_EQ(form->Params.Dist, 0.1f);
    // The scale follows the bounded distance, not the typed one: 3 * 0.1 / 4 = 0.075.
    EXPECT_FLOAT_EQ(form->Params.Scale, 0.075f);

    // Without an old distance there is nothing to scale from.
    for (float old : {0.0f, FLT_MAX}) {
        // Zero would be a division by zero and FLT_MAX stands for no value, so the new distance is
        // taken and the scale stays. The unit is still centimetres, so 300 is 3 m.
        form->Params.Dist = old;
        form->Params.Scale = 1.5f;
        Type(form->DistEdit, "300");
        EXPECT_FLOAT_EQ(form->Params.Dist, 3.0f);
        EXPECT_FLOAT_EQ(form->Params.Scale, 1.5f);
    }

    // The defaults leave the scale alone.
    form->DefaultBtnClick();
    EXPECT_FLOAT_EQ(form->Params.Emis, 0.95f);
    EXPECT_FLOAT_EQ(form->Params.Dist, 1.0f);
    EXPECT_FLOAT_EQ(form->Params.RHum, 0.5f);
    EXPECT_FLOAT_EQ(form->Params.Scale, 1.5f);
}

TEST_F(MeasureParamsFormTest, TheEditCommandWritesBackOnlyAfterOk)
{
    VQuirnRecord* record = Select("IR000001");
    ASSERT_TRUE(record);
    window->RefreshMenu();
    EXPECT_TRUE(window->MenuItem("VImageMeasureParamsEditItem")->isEnabled());
    const VMeasureParams before = record->MeasureParams;
    // The timer has to be set before the command, which does not return until the dialog closes;
    // the lambda runs inside the dialog's own event loop.
    QTimer::singleShot(0, [this] {
        Type(form->EmisEdit, "0.5");
        form->CancelBtn->click();
    });
    window->VImageMeasureParamsEditItemClick();
    EXPECT_TRUE(record->MeasureParams == before);
    EXPECT_FALSE(window->Modified);

    QTimer::singleShot(0, [this] {
        Type(form->EmisEdit, "0.5");
        form->OkBtn->click();
    });
    window->VImageMeasureParamsEditItemClick();
    EXPECT_FLOAT_EQ(record->MeasureParams.Emis, 0.5f);
    EXPECT_TRUE(window->Modified);
}

class MeasureFormTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        Application->CreateForm(MeasureForm);
        form = MeasureForm;
        form->ApplyLanguage();
    }
    static std::string Text(const QLabel* label) { return label->text().toStdString(); }
    static QColor Colour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }
    TMeasureForm* form = nullptr;
};

TEST_F(MeasureFormTest, ParametersAndTheCursorOfTheActiveWindow)
{
    VQuirnRecord* record = Select("IR000001");
    ASSERT_TRUE(record);
    form->RefreshRecord();
    EXPECT_EQ(Text(form->EmisPanel), "0.950");
    // Built from the record's fraction, as a whole percentage.
    EXPECT_EQ(Text(form->RHumPanel), FloatToText(record->MeasureParams.RHum * 100, 0));
    EXPECT_EQ(Text(form->TempUnitLabel), "°C");
    EXPECT_TRUE(form->EditBtn->isEnabled());

    // A mouse move over the thermogram reaches the panel.
    const TPoint at = window->ImageToScreen(TPoint(100, 50));
    window->ScanPaintBoxMouseMove(at.x, at.y);
    ASSERT_TRUE(window->Cursor.Valid);
    EXPECT_EQ(Text(form->CursXPanel), std::to_string(window->Cursor.Pos.x));
    EXPECT_EQ(Text(form->CursYPanel), std::to_string(window->Cursor.Pos.y));
    EXPECT_EQ(Text(form->TempPanel), TemperatureToText(window->Cursor.Value, tuCelsius, -1, false));
    EXPECT_EQ(Colour(form->TempPanel), QColor(0, 0, 0));

    // At the calibration's upper limit the value turns red.
    window->Cursor.Value = record->Calib.TMax;
    // The cursor was changed directly, without a mouse move, so the panel must be told to read it
    // again.
    form->RefreshCursor();
    EXPECT_EQ(Text(form->TempPanel), "150.0");
    EXPECT_EQ(Colour(form->TempPanel), QColor(255, 0, 0));
    // Cursor.Valid is still true here, so the empty text comes from the value alone.
    window->Cursor.Value = FLT_MAX;
    form->RefreshCursor();
    EXPECT_EQ(Text(form->TempPanel), "");

    // A raw view: a whole count in navy, no temperature unit.
    window->ImageDisplayTypeRBClick(2);
    ASSERT_NE(window->DisplayType, 0);
    window->Cursor.Valid = true;
    // Rounded to the nearest count; cutting off the fraction would give 1234.
    window->Cursor.Value = 1234.6f;
    form->RefreshRecord();
    EXPECT_EQ(Text(form->TempPanel), "1235");
    EXPECT_EQ(Colour(form->TempPanel), QColor(0, 0, 128));
    EXPECT_EQ(Text(form->TempUnitLabel), "");

    NoProjectWindow();
    form->RefreshRecord();
    for (QLabel* l : {form->CursXPanel, form->TempPanel, form->EmisPanel, form->DistPanel, form->RHumPanel})
        EXPECT_EQ(Text(l), "") << l->objectName().toStdString();
    EXPECT_FALSE(form->EditBtn->isEnabled());
    // Calls the handler directly, past the disabled button: it must return even with no project
    // window.
    form->EditBtnClick();
}
