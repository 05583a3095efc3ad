// The palette window over the sample project: its edits, the scale's drags
// and clicks, the temperature popup on the scale, and what viewing leaves
// alone.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <cfloat>
#include <optional>

#include "analysis/GetTempForm.h"
#include "analysis/PaletteForm.h"
#include "core/records/Frame.h"
#include "core/text/Units.h"
#include "platform/base/Numeric.h"
#include "platform/gfx/Bitmap.h"
#include "tests/analysis/ToolWindowSupport.h"
#include "tests/view/LogLines.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/PaletteScale.h"
#include "view/draw/Thermogram.h"

namespace {

// Checks the palette window at two levels. The plain tests call the functions that bound typed
// values, drag the sub-range and place the popup, with a measuring range built here. The fixture
// tests drive the form's own handlers on a selected record and compare three things: the record's
// view parameters, what the form shows, and the project window's Modified flag. Stored
// temperatures are Celsius whatever unit is typed, and FLT_MAX stands for a limit without a value.
// Tests that open the popup must queue their input first, because the opening call blocks until
// the popup closes.
VCalib Range(float tmin, float tmax)
{
    VCalib c;
    c.TMin = tmin;
    c.TMax = tmax;
    return c;
}

}  // namespace

TEST(PaletteEdits, TypedValuesAreBoundedAndStoredInCelsius)
{
    // The upper end of 120 is what 150 degrees C and 302 degrees F (also 150 C) are cut to in the
    // table below.
    const VCalib calib = Range(-20.0f, 120.0f);
    struct Case {
        PaletteEdit edit;
        const char* text;
        byte unit;
        // The low and high values matter even when only one is edited, because the two limits must
        // stay 2 degrees apart. With high at 100, a typed low of 99 becomes 98; with low at 0, a
        // typed high of 1 becomes 2.
        float low, high, iso;  // before
        // False means the text was refused and the old value must survive. An empty text is a
        // valid entry for a limit, storing FLT_MAX, but is refused for the isotherm width, which
        // cannot be without a value.
        bool stored;
        float expected;  // the edited value after
    } cases[] = {
        {PaletteEdit::LimitHigh, "150", tuCelsius, 0, 100, 1, true, 120.0f},
        {PaletteEdit::LimitHigh, "302", tuFahrenheit, 0, 100, 1, true, 120.0f},
        {PaletteEdit::LimitLow, "99", tuCelsius, 0, 100, 1, true, 98.0f},
        {PaletteEdit::LimitLow, "210.2", tuFahrenheit, 0, 100, 1, true, 98.0f},
        {PaletteEdit::LimitHigh, "1", tuCelsius, 0, 100, 1, true, 2.0f},
        {PaletteEdit::LimitLow, "-50", tuCelsius, 0, 100, 1, true, -20.0f},
        {PaletteEdit::LimitHigh, "", tuCelsius, 0, 100, 1, true, FLT_MAX},
        {PaletteEdit::LimitLow, "  ", tuCelsius, 0, 100, 1, true, FLT_MAX},
        // The other limit without value: only the measuring range bounds it.
        {PaletteEdit::LimitHigh, "200", tuCelsius, FLT_MAX, 100, 1, true, 120.0f},
        {PaletteEdit::LimitHigh, "-30", tuCelsius, FLT_MAX, 100, 1, true, -30.0f},
        {PaletteEdit::LimitLow, "-50", tuCelsius, 0, FLT_MAX, 1, true, -20.0f},
        // The isotherm width is a difference: 18 degrees F are 10 K.
        {PaletteEdit::IsoRange, "0", tuCelsius, 0, 100, 1, true, 0.1f},
        {PaletteEdit::IsoRange, "25", tuCelsius, 0, 100, 1, true, 10.0f},
        {PaletteEdit::IsoRange, "3", tuKelvin, 0, 100, 1, true, 3.0f},
        {PaletteEdit::IsoRange, "0.9", tuFahrenheit, 0, 100, 1, true, 0.5f},
        {PaletteEdit::IsoRange, "", tuCelsius, 0, 100, 1, false, 1.0f},
        {PaletteEdit::LimitHigh, "abc", tuCelsius, 0, 100, 1, false, 100.0f},
        {PaletteEdit::LimitLow, "1e50", tuCelsius, 0, 100, 1, false, 0.0f},
        {PaletteEdit::IsoRange, "2x", tuCelsius, 0, 100, 1, false, 1.0f},
    };
    for (const Case& c : cases) {
        // A fresh view for each case, so that a value stored by one case cannot bound the next.
        VViewParams view;
        view.LimitLow = c.low;
        view.LimitHigh = c.high;
        view.IsoRange = c.iso;
        EXPECT_EQ(ApplyPaletteEdit(c.edit, c.text, c.unit, calib, view), c.stored) << c.text;
        const float after = c.edit == PaletteEdit::LimitHigh  ? view.LimitHigh
                            : c.edit == PaletteEdit::LimitLow ? view.LimitLow
                                                              : view.IsoRange;
        EXPECT_FLOAT_EQ(after, c.expected) << "'" << c.text << "' in unit " << int(c.unit);
    }
    EXPECT_EQ(IsoRangeText(1.0f, tuCelsius), "1.0");
    EXPECT_EQ(IsoRangeText(1.0f, tuKelvin), "1.0");
    // The width is shown as a difference too: 1 K is 1.8 degrees F, without the offset of 32.
    EXPECT_EQ(IsoRangeText(1.0f, tuFahrenheit), "1.8");
}

TEST(PaletteScaleDrag, MarkersKeepTheMinimumSpanAndTheBarKeepsItsWidth)
{
    const VCalib calib = Range(-20.0f, 150.0f);  // minimum span 2.0
    VViewParams view;
    view.SubRangeMin = 15.0f;
    view.SubRangeMax = 70.0f;
    // Rows: 255 rows span 170 degrees.
    EXPECT_TRUE(DragSubRange(psLowMarker, 15.0f, 70.0f, 200, 0, calib, view));
    // 200 rows up are 200 * 170 / 255 = 133.3 degrees, which would put the marker at 148.3. It
    // stops at 70 - 2 = 68.
    EXPECT_FLOAT_EQ(view.SubRangeMin, 68.0f);
    EXPECT_FLOAT_EQ(view.SubRangeMax, 70.0f);
    // The result tells whether the view changed. This drag also ends at 68, where the marker
    // already is, so it returns false.
    EXPECT_FALSE(DragSubRange(psLowMarker, 15.0f, 70.0f, 200, -50, calib, view)) << "already at the stop";

    view.SubRangeMin = 15.0f;
    // The two temperatures passed are those at the start of the drag, and the rows are the start
    // and current ones. Row numbers grow downwards, so 155 rows down lower the marker by 103.3
    // degrees, and it stops at 15 + 2 = 17.
    EXPECT_TRUE(DragSubRange(psHighMarker, 15.0f, 70.0f, 100, 255, calib, view));
    EXPECT_FLOAT_EQ(view.SubRangeMax, 17.0f);

    view.SubRangeMax = 70.0f;
    // The bar moves both ends together. 255 rows up would lift the top to 240; it stops at 150 and
    // the lower end follows to 95, which keeps the width of 55.
    EXPECT_TRUE(DragSubRange(psRangeBar, 15.0f, 70.0f, 255, 0, calib, view));
    EXPECT_FLOAT_EQ(view.SubRangeMax, 150.0f);
    EXPECT_FLOAT_EQ(view.SubRangeMax - view.SubRangeMin, 55.0f);
    EXPECT_TRUE(DragSubRange(psRangeBar, 95.0f, 150.0f, 0, 255, calib, view));
    EXPECT_FLOAT_EQ(view.SubRangeMin, -20.0f);
    EXPECT_FLOAT_EQ(view.SubRangeMax, 35.0f);

    // The colour bar is no draggable part, so the view stays as it is.
    EXPECT_FALSE(DragSubRange(psColourBar, -20.0f, 35.0f, 0, 100, calib, view));
    view.SubRangeMin = FLT_MAX;
    EXPECT_FALSE(DragSubRange(psRangeBar, FLT_MAX, 35.0f, 0, 100, calib, view)) << "no sub-range, no drag";
    EXPECT_FALSE(DragSubRange(psLowMarker, 0, 35.0f, 0, 100, Range(50, 50), view)) << "an empty range";
}

TEST(TemperaturePopup, StaysInsideTheScreen)
{
    // Two pixels stay free at the right and bottom edges: 1920 - 64 - 2 = 1854 and 1080 - 24 - 2 =
    // 1054. A position that fits is used unchanged.
    EXPECT_EQ(PopupPosition({1919, 1079}, {1920, 1080}, 64, 24), TPoint(1854, 1054));
    EXPECT_EQ(PopupPosition({100, 200}, {1920, 1080}, 64, 24), TPoint(100, 200));
}

class PaletteFormTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        Application->CreateForm(GetTempForm);
        Application->CreateForm(PaletteForm);
        form = PaletteForm;
        form->ApplyLanguage();
        form->Show();
    }
    // A typed text, as the user leaves the edit.
    void Type(QLineEdit* edit, const char* text)
    {
        // Setting the text from code does not count as leaving the edit, so the exit handler,
        // which does the storing, is called by hand.
        edit->setText(text);
        form->AnyEditExit(edit);
    }
    TPaletteForm* form = nullptr;
};

TEST_F(PaletteFormTest, EditsStoreBoundedValuesAndMarkTheProject)
{
    VQuirnRecord* record = Select("IR000001");
    ASSERT_TRUE(record->Foto.HasData());
    // Cleared here so that the checks below see only what the edits do.
    window->Modified = false;
    EXPECT_EQ(form->PaletteLabel->text().toStdString(), "1");
    EXPECT_TRUE(form->MixingRB->isEnabled());
    EXPECT_EQ(form->LimitHighEdit->text().toStdString(), "100.0");

    Type(form->LimitHighEdit, "abc");
    EXPECT_FLOAT_EQ(record->ViewParams.LimitHigh, 100.0f);
    EXPECT_FALSE(window->Modified) << "text that is no number changes nothing";
    EXPECT_EQ(form->LimitHighEdit->text().toStdString(), "abc") << "refused where it was typed";

    // The record's measuring range ends at 150, so 200 is cut to that, and the edit is rewritten
    // with the stored value.
    Type(form->LimitHighEdit, "200");
    EXPECT_FLOAT_EQ(record->ViewParams.LimitHigh, 150.0f);
    EXPECT_TRUE(window->Modified);
    EXPECT_EQ(form->LimitHighEdit->text().toStdString(), "150.0");

    Type(form->LimitHighEdit, "");
    // Exact comparison is right here: FLT_MAX is a marker for "no limit", not a computed
    // temperature.
    EXPECT_EQ(record->ViewParams.LimitHigh, FLT_MAX);
    EXPECT_EQ(form->LimitHighEdit->text().toStdString(), "");

    // The preferred unit is read when the edit is left: 9 degrees F of width are 9 / 1.8 = 5 K.
    Preferences.GeneralPrefs.TempUnit = tuFahrenheit;
    Type(form->IsoRangeEdit, "9");
    EXPECT_FLOAT_EQ(record->ViewParams.IsoRange, 5.0f);
    EXPECT_EQ(form->IsoRangeEdit->text().toStdString(), "9.0");
    EXPECT_EQ(form->IsoRangeUnitLabel->text().toStdString(), "°F");

    // The mode buttons: a change marks the project, the same mode does not.
    window->Modified = false;
    // The record is already in this mode, so the handler must find nothing to change.
    form->ModeRBClick(0, 0);
    EXPECT_FALSE(window->Modified);
    form->RangeRB->click();
    EXPECT_EQ(record->ViewParams.DisplayMode, 2);
    EXPECT_EQ(record->ViewParams.MixType, 2);
    EXPECT_TRUE(window->Modified);
    EXPECT_TRUE(form->RangeRB->isChecked());
    EXPECT_FALSE(form->InfraredRB->isChecked());
    // isVisibleTo asks about the slider's own state relative to the form, so the answer does not
    // depend on whether the form itself is on screen.
    EXPECT_TRUE(form->TransparencyTrackBar->isVisibleTo(form));
}

TEST_F(PaletteFormTest, ViewingNeverMovesTheTransparencyNorMarksTheProject)
{
    VQuirnRecord* record = Select("IR000001");
    // A value between two slider steps, chosen so that writing the slider's position back would
    // show: step 11 stands for 1 - 11 / 16 = 0.3125, not 0.33.
    record->ViewParams.Transparency = 0.33f;
    // Set up as loaded: the change above is the project's, not the viewer's.
    window->Refresh(rfAll);
    window->Modified = false;
    form->RefreshRecord();
    window->Refresh(rfAll);
    // The slider runs against the transparency in sixteenths: (1 - 0.33) * 16 = 10.72, rounded to
    // 11.
    EXPECT_EQ(form->TransparencyTrackBar->value(), 11);
    EXPECT_FLOAT_EQ(record->ViewParams.Transparency, 0.33f);
    EXPECT_FALSE(window->Modified);

    // The user's move stores sixteenths and marks the project.
    form->TransparencyTrackBar->setValue(4);
    // Step 4 gives 1 - 4 / 16 = 0.75.
    EXPECT_FLOAT_EQ(record->ViewParams.Transparency, 0.75f);
    EXPECT_TRUE(window->Modified);
}

TEST_F(PaletteFormTest, ScaleClicksAndDrags)
{
    VQuirnRecord* record = Select("IR000001");
    window->Modified = false;
    // A click on the colour bar: the whole measuring range.
    form->PalettePaintBoxMouseDown(30, 100);
    EXPECT_FLOAT_EQ(record->ViewParams.SubRangeMin, -20.0f);
    EXPECT_FLOAT_EQ(record->ViewParams.SubRangeMax, 150.0f);
    // The button must be released before the next press, since the form keeps the dragged part
    // from press to release.
    form->PalettePaintBoxMouseUp();

    // The lower marker dragged past the upper stops at the minimum span.
    record->ViewParams.SubRangeMin = 15.0f;
    record->ViewParams.SubRangeMax = 70.0f;
    // Row 261 is the bottom of the scale, -20 degrees, and 255 rows above it lie 150 degrees. 15
    // degrees is 35 * 255 / 170 = 52.5 rows up, so the press lands on the lower marker.
    const int lowRow = RoundToInt(261 - (15.0f + 20.0f) * 255 / 170.0f);
    form->PalettePaintBoxMouseDown(47, lowRow);
    EXPECT_EQ(form->DragPart, psLowMarker);
    // Row 10 is almost at the top of the scale, far beyond the upper marker at 70, so the minimum
    // span decides: 70 - 2 = 68.
    form->PalettePaintBoxMouseMove(47, 10);
    EXPECT_FLOAT_EQ(record->ViewParams.SubRangeMin, 68.0f);
    form->PalettePaintBoxMouseUp();
    EXPECT_EQ(form->DragPart, psNothing);
    EXPECT_TRUE(window->Modified) << "the display range is saved with the thermogram, so the close asks";

    // Hovering highlights the part under the mouse without a refresh of the
    // project window.
    StartLog();
    form->PalettePaintBoxMouseMove(30, 100);
    EXPECT_EQ(form->MousePart, psColourBar);
    // A refresh of the project window would leave a log line with this name in it.
    for (const std::string& line : LogTexts()) EXPECT_EQ(line.find("MDIChild"), std::string::npos) << line;
}

TEST_F(PaletteFormTest, TheTemperaturePopupSetsAnEndOfTheRange)
{
    VQuirnRecord* record = Select("IR000001");
    // A small screen, so that the popup's place can be checked against its right edge.
    services.Screen = {800, 600};
    Preferences.GeneralPrefs.TempUnit = tuFahrenheit;
    // The upper label, double-clicked: the popup shows the upper end in F.
    std::string shown;
    TPoint at;
    // The double click opens the popup modally and returns only when it closes. The queued
    // function runs inside that modal loop, while the locals it captures by reference still exist.
    QTimer::singleShot(0, [&] {
        shown = GetTempForm->VEdit->text().toStdString();
        at = {GetTempForm->x(), GetTempForm->y()};
        GetTempForm->VEdit->setText("212");
        GetTempForm->VEditKeyPress(Qt::Key_Return);
    });
    // The double click acts on the part last found under the mouse, so setting it replaces a mouse
    // move.
    form->MousePart = psHighLabel;
    form->PalettePaintBoxDblClick();
    // The upper end is 70 degrees C, shown as 70 * 1.8 + 32 = 158 F. The typed 212 F comes back as
    // 100 C.
    EXPECT_EQ(shown, "158.00");
    EXPECT_LE(at.x, 800 - GetTempForm->width() - 2);
    EXPECT_FLOAT_EQ(record->ViewParams.SubRangeMax, 100.0f);
    EXPECT_EQ(form->MousePart, psNothing);

    // Esc leaves the range as it is.
    QTimer::singleShot(0, [&] { GetTempForm->VEditKeyPress(Qt::Key_Escape); });
    form->MousePart = psLowMarker;
    form->PalettePaintBoxDblClick();
    EXPECT_EQ(GetTempForm->ModalResult(), mrCancel);
    EXPECT_FLOAT_EQ(record->ViewParams.SubRangeMin, 15.0f);
}

// On a RAW thermogram the scale shows codes, and so does the popup on it,
// whatever the preferred unit: a typed code is the end the scale then shows
// (ShownScaleView: the codes exports and prints give), kept inside the
// measuring range. Back on temperatures the popup takes Fahrenheit again.
TEST_F(PaletteFormTest, ThePopupTakesTheValuesTheScaleShows)
{
    VQuirnRecord* record = Select("IR000001");
    Preferences.GeneralPrefs.TempUnit = tuFahrenheit;
    VViewParams& view = record->ViewParams;
    // Switches all frames of the record and then refreshes the window, lets pending events run and
    // refreshes the form, so that both work from the new kind of values.
    auto dataMode = [&](byte mode) {
        for (int i = 0; i < record->Frames.GetCount(); ++i) record->Frames.GetFrame(i)->DataMode = mode;
        window->Refresh(rfAll);
        QApplication::processEvents();
        form->RefreshRecord();
    };
    // Opens the popup on a part of the scale, types a text and accepts it with Enter. Returns what
    // the popup showed before the typing. The input is queued first because the double click
    // blocks.
    auto enter = [&](byte part, const char* typed) {
        std::string shown;
        QTimer::singleShot(0, [&] {
            shown = GetTempForm->VEdit->text().toStdString();
            GetTempForm->VEdit->setText(typed);
            GetTempForm->VEditKeyPress(Qt::Key_Return);
        });
        form->MousePart = part;
        form->PalettePaintBoxDblClick();
        return shown;
    };
    view.SubRangeMin = 15.0f;
    view.SubRangeMax = 70.0f;
    dataMode(fdmRaw);
    // A nonzero display type means the window shows codes; without this the values below would be
    // temperatures.
    ASSERT_NE(window->DisplayType, 0);
    // 14-bit codes over -20..150 degrees.
    EXPECT_EQ(enter(psHighLabel, "12000"), "8673");
    EXPECT_EQ(ShownScaleView(*record, window->DisplayType).SubRangeMax, 12000.0f);
    // 15 degrees give 16383 * 35 / 170 = 3372.97, shown as 3372: the fraction is dropped, not
    // rounded.
    EXPECT_EQ(enter(psLowText, "3375"), "3372");
    EXPECT_EQ(ShownScaleView(*record, window->DisplayType).SubRangeMin, 3375.0f);
    // The popup first shows the 12000 entered before. 20000 is above the highest 14-bit code, so
    // the end stops at 150 degrees, which is code 16383.
    EXPECT_EQ(enter(psHighMarker, "20000"), "12000");
    EXPECT_FLOAT_EQ(view.SubRangeMax, 150.0f) << "the measuring range's top";
    EXPECT_EQ(ShownScaleView(*record, window->DisplayType).SubRangeMax, 16383.0f);

    dataMode(fdmNormal);
    ASSERT_EQ(window->DisplayType, 0);
    // The codes entered above moved both ends, so the range is set again before the Fahrenheit
    // check.
    view.SubRangeMin = 15.0f;
    view.SubRangeMax = 70.0f;
    EXPECT_EQ(enter(psHighLabel, "212"), "158.00");
    EXPECT_FLOAT_EQ(view.SubRangeMax, 100.0f);
}

TEST_F(PaletteFormTest, PopupResults)
{
    Preferences.GeneralPrefs.TempUnit = tuFahrenheit;
    struct Case {
        const char* text;
        int key;
        int result;
        float value;
    } cases[] = {
        {"212", Qt::Key_Return, mrOk, 100.0f},   {"5000", Qt::Key_Enter, mrOk, 1500.0f},
        {"-400", Qt::Key_Return, mrOk, -100.0f}, {"x", Qt::Key_Return, mrAbort, 7.0f},
        {"300", Qt::Key_Escape, mrCancel, 7.0f},
    };
    for (const Case& c : cases) {
        // A start value that no accepted case yields, so an untouched value can be told from a
        // stored one.
        GetTempForm->Value = 7.0f;
        // Without the reset, the result of the previous case could pass for this one's.
        GetTempForm->SetModalResult(mrNone);
        GetTempForm->VEdit->setText(c.text);
        GetTempForm->VEditKeyPress(c.key);
        EXPECT_EQ(GetTempForm->ModalResult(), c.result) << c.text;
        EXPECT_NEAR(GetTempForm->Value, c.value, 1e-3) << c.text;
    }
}

TEST_F(PaletteFormTest, TheGlobalTimerRunsOnInsideThePopupAndLeavesItAlone)
{
    int alarmTicks = 0;
    WindowRegistry.SetTickOperation(TickWindow::AlarmMessage, nullptr, [&] { ++alarmTicks; });
    GetTempForm->Value = 50.0f;
    bool open = false;
    std::string typed;
    // Runs inside the popup's modal loop: the timer's rounds come between typing and Enter, where
    // a round that rewrote the edit or closed the popup would show.
    QTimer::singleShot(0, [&] {
        GetTempForm->VEdit->setText("61.5");
        for (int i = 0; i < 5; ++i) WindowRegistry.RunTickOperations();
        open = GetTempForm->Visible();
        typed = GetTempForm->VEdit->text().toStdString();
        GetTempForm->VEditKeyPress(Qt::Key_Return);
    });
    EXPECT_EQ(GetTempForm->ShowModal(), mrOk);
    EXPECT_EQ(alarmTicks, 5);
    EXPECT_TRUE(open);
    EXPECT_EQ(typed, "61.5");
    EXPECT_FLOAT_EQ(GetTempForm->Value, 61.5f);

    // Gone with the other windows, the popup is out of the timer's round.
    Application->DestroyForms();
    // One more round after the forms are destroyed: the alarm operation still counts, to 6, and
    // the round must not reach the popup.
    WindowRegistry.RunTickOperations();
    EXPECT_EQ(alarmTicks, 6);
}

// The window's scale and unit labels follow the values of the picture, not
// the preferred unit alone: a thermogram's temperatures in Kelvin, the codes
// of a RAW one as the picture maps them and without a unit.
TEST_F(PaletteFormTest, AScaleOfCodesHasNoTemperatureUnit)
{
    VQuirnRecord* record = Select("IR000001");
    Preferences.GeneralPrefs.TempUnit = tuKelvin;
    // Draws the expected scale on a bitmap of the form's size, with no part highlighted. An empty
    // argument draws temperatures, a data mode draws codes.
    auto scale = [&](std::optional<byte> codes) {
        TBitmap b(form->ScaleBitmap.Width(), form->ScaleBitmap.Height());
        ClearBitmap(&b, clBtnFace);
        DrawPaletteScale(b.Canvas(), ThermogramPalette(record->ViewParams), &record->Calib, &record->ViewParams,
                         psNothing, codes);
        // A deep copy, since the bitmap is destroyed when the function returns.
        return b.Image().copy();
    };
    // The order matters: the RAW pass changes the record's frames for good, so temperatures come
    // first.
    for (const bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "RAW thermogram" : "thermogram of temperatures");
        if (raw) {
            // Codes without a reference plane: the window can show nothing else.
            for (int i = 0; i < record->Frames.GetCount(); ++i) record->Frames.GetFrame(i)->DataMode = fdmRaw;
            window->Refresh(rfAll);
            QApplication::processEvents();
        }
        form->RefreshRecord();
        ASSERT_EQ(window->DisplayType != 0, raw);
        for (const QLabel* unit : {form->LimitHighUnitLabel, form->LimitLowUnitLabel, form->IsoRangeUnitLabel})
            EXPECT_EQ(unit->text().toStdString(), raw ? "" : "K") << unit->objectName().toStdString();
        const QImage shown = form->ScaleBitmap.Image();
        const QImage codes = scale(fdmRaw), temperatures = scale(std::nullopt);
        // If both drawings were equal, the comparison below could not tell which one the form
        // shows.
        ASSERT_FALSE(codes == temperatures);
        EXPECT_TRUE(shown == (raw ? codes : temperatures));
    }
}

TEST_F(PaletteFormTest, EmptyStates)
{
    // A record without photo: infrared only.
    VQuirnRecord* sequence = Select("IR000002");
    ASSERT_FALSE(sequence->Foto.HasData());
    // The stored mode asks for a mix with the photo. Without one the form shows infrared only,
    // whatever the record holds.
    sequence->ViewParams.DisplayMode = 2;
    form->RefreshRecord();
    EXPECT_TRUE(form->InfraredRB->isChecked());
    for (QRadioButton* b : {form->MixingRB, form->LimitRB, form->RangeRB}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(b->isChecked());
    }
    EXPECT_FALSE(form->TransparencyTrackBar->isVisibleTo(form));
    EXPECT_FALSE(form->LimitHighEdit->isEnabled());
    EXPECT_EQ(form->LimitHighEdit->text().toStdString(), "");
    // The mask drops the alpha byte, leaving the grey of a disabled edit.
    EXPECT_EQ(form->LimitHighEdit->palette().color(QPalette::Base).rgb() & 0xFFFFFF, 0xE3E3E3u);
    EXPECT_TRUE(form->IsoRangeEdit->isEnabled());

    // A palette no longer in the settings: no label, no scale, no buttons.
    sequence->ViewParams.PaletteId = 4321;
    form->RefreshRecord();
    EXPECT_EQ(form->PaletteLabel->text().toStdString(), "");
    EXPECT_FALSE(form->PalNextBtn->isEnabled());

    // No project window: everything empty, handlers write nothing.
    NoProjectWindow();
    form->RefreshRecord();
    EXPECT_FALSE(form->InfraredRB->isEnabled());
    EXPECT_FALSE(form->IsoEnabledCB->isEnabled());
    EXPECT_EQ(form->IsoRangeEdit->text().toStdString(), "");
    // The window object still exists although it is no longer the current project window, so its
    // flag can show a stray write.
    window->Modified = false;
    form->ModeRBClick(2, 1);
    form->PalettePaintBoxMouseDown(30, 100);
    EXPECT_FALSE(window->Modified);
}
