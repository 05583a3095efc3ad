// The fire analysis window on the sample project's sequence and the fire
// calculator: the edits' bounds, Calculate and the saved files, the
// palette, memory running out, a close while busy, and the calculator from
// the window and from the main menu.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <new>

#include "analysis/FireAnalysysForm.h"
#include "analysis/FireCalculateForm.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/base/Files.h"
#include "tests/analysis/ToolWindowSupport.h"
#include "tools/FixtureProjects.h"
#include "view/draw/FireCharts.h"

namespace {

// What the window shows in a chart without data.
bool ShowsNoData(const TBitmap& bitmap)
{
    // The message is drawn into a fresh bitmap of the same size and the two images are compared
    // whole, so one stray pixel of a chart makes this false. The text and the drawing call must
    // therefore match what the window uses for an empty chart.
    TBitmap expected(bitmap.Width(), bitmap.Height());
    const TRect rect(0, 0, bitmap.Width(), bitmap.Height());
    DrawCenteredMessage(expected.Canvas(), &rect, "NO DATA");
    return expected.Image() == bitmap.Image();
}

// Finds the last CR LF, then the last tab before it, and returns what lies between: a last line of
// "a\t2.5\t0.3375" gives "0.3375". The text must end in CR LF and its last line must hold a tab.
std::string LastCell(const std::string& text)
{
    const std::size_t end = text.rfind("\r\n");
    const std::size_t tab = text.rfind('\t', end);
    return text.substr(tab + 1, end - tab - 1);
}

}  // namespace

// Drives the global form directly on a record of the sample project. File dialogs and message
// boxes are answered by the scripted services, so no test waits for a person.
class FireAnalysysFormTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        Application->CreateForm(FireAnalysysForm);
        Application->CreateForm(FireCalculateForm);
        form = FireAnalysysForm;
        form->ApplyLanguage();
        record = Select("IR000002");
        // The tests count on 36 frames: a window of 35 leaves two images, one of 2 leaves 35.
        ASSERT_EQ(record->Frames.GetCount(), 36);
    }
    // Record is set before Show, since the tests read the controls' state straight after. Show
    // does not block, unlike the menu command. A test may point record at another item first, as
    // the large-frame test does.
    void Open()
    {
        form->Record = record;
        form->Show();
    }
    // Setting the text from code does not count as finished editing in Qt, so the exit handler
    // that reads and bounds the number is called by hand.
    void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(text);
        form->AnyEditExit(edit);
    }
    // Anything that is not a line edit is cast to QLabel unchecked, so pass only these two kinds
    // of widget.
    std::string Shown(QWidget* w) const
    {
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
        return static_cast<QLabel*>(w)->text().toStdString();
    }
    // The answer is queued before the click because the file dialog is asked for during it. When
    // the file can't be read the test is marked failed but runs on with the text that was read, if
    // any.
    std::string SaveVia(QPushButton* button, const std::string& name)
    {
        const std::string file = dir.File(name);
        services.FileAnswers.push_back(FileDialogResult{{file}, 1});
        button->click();
        std::string text;
        EXPECT_TRUE(ReadFileToString(file, text)) << name;
        return text;
    }

    TFireAnalysysForm* form = nullptr;
    VQuirnRecord* record = nullptr;
};

TEST_F(FireAnalysysFormTest, WithoutResultsAndTheEditsBounds)
{
    Open();
    EXPECT_EQ(form->Caption(), "Fire analysis");
    EXPECT_TRUE(ShowsNoData(form->HistBitmap));
    EXPECT_TRUE(ShowsNoData(form->GraphBitmap));
    EXPECT_EQ(Shown(form->FrameIdxLabel), "");
    EXPECT_EQ(Shown(form->EnergyPanel), "");
    EXPECT_FALSE(form->PowerRecalcBtn->isEnabled());
    EXPECT_FALSE(form->HistSaveBtn->isEnabled());
    EXPECT_FALSE(form->FrameIdxScrollBar->isEnabled());
    EXPECT_TRUE(form->AvgRecalcBtn->isEnabled());

    // Window width: 2 .. 35 for 36 frames; no number changes nothing.
    Type(form->AvgWindowEdit, "1");
    EXPECT_EQ(form->New.Window, 2);
    Type(form->AvgWindowEdit, "500");
    EXPECT_EQ(form->New.Window, 35);
    Type(form->AvgWindowEdit, "abc");
    EXPECT_EQ(form->New.Window, 35);
    EXPECT_EQ(Shown(form->AvgWindowEdit), "abc") << "refused where it was typed";
    EXPECT_EQ(form->Current.Window, 10) << "the current set changes only at Calculate";

    // Flux limits keep 1 W/m^2 apart, temperature limits 2 degrees.
    form->HistTypeComboBox->setCurrentIndex(1);
    // Calling the handler explicitly keeps the test independent of which combo box signal the form
    // listens to.
    form->HistTypeComboBoxChange();
    EXPECT_EQ(Shown(form->HistTMinUnitLabel), "W/m^2");
    // The bound comes from the other limit: 9999.5 is less than 1 below an upper limit of 10000,
    // so it is moved down to 9999.
    Type(form->HistTMinEdit, "9999.5");
    EXPECT_FLOAT_EQ(form->FluxHistogram.Low, 9999.0f);
    Type(form->HistRangesEdit, "1000");
    EXPECT_EQ(form->FluxHistogram.Ranges, 100);
    form->HistTypeComboBox->setCurrentIndex(0);
    form->HistTypeComboBoxChange();
    // The upper limit goes first, so that 95 lies above it and is pulled down to 80 - 2 = 78.
    Type(form->HistTMaxEdit, "80");
    Type(form->HistTMinEdit, "95");
    EXPECT_FLOAT_EQ(form->TempHistogram.RangeLow, 78.0f);
    Type(form->HistTMinEdit, "-100");
    EXPECT_FLOAT_EQ(form->TempHistogram.RangeLow, record->Calib.TMin);
    // The 1000 typed earlier went to the flux histogram alone; each histogram type keeps its own
    // number of ranges.
    EXPECT_EQ(form->TempHistogram.Ranges, 10);

    // Power parameters; Tb in the preferred unit, kept in Celsius.
    Type(form->RadiationEdit, "0");
    EXPECT_FLOAT_EQ(form->New.Radiation, 0.01f);
    Type(form->ScaleEdit, "5000");
    EXPECT_FLOAT_EQ(form->New.Scale, 1000.0f);
    Type(form->BackTempEdit, "1000");
    EXPECT_FLOAT_EQ(form->New.BackTemp, record->Calib.TMax);
    // With Fahrenheit preferred, 212 is stored as (212 - 32) / 1.8 = 100 degrees Celsius, while
    // the edit goes on showing 212.0.
    Preferences.GeneralPrefs.TempUnit = 2;
    Type(form->BackTempEdit, "212");
    EXPECT_FLOAT_EQ(form->New.BackTemp, 100.0f);
    EXPECT_EQ(Shown(form->BackTempEdit), "212.0");
    EXPECT_EQ(Shown(form->BackTempUnitLabel), "°F");
}

TEST_F(FireAnalysysFormTest, CalculateShowsAndSavesTheResults)
{
    // Calculate reads all the frames of the record, so its current frame and palette are noted
    // here to prove that they come through unchanged.
    const int frameBefore = record->Frames.GetCurrentIndex();
    const VViewParams viewBefore = record->ViewParams;
    Open();
    Type(form->AvgWindowEdit, "35");
    form->AvgRecalcBtn->click();
    ASSERT_EQ(form->Analysis.Averages.size(), 2u);
    ASSERT_EQ(form->Analysis.Power.size(), 2u);
    EXPECT_EQ(form->Current.Window, 35);
    EXPECT_EQ(Shown(form->FrameIdxLabel), "1 / 2");
    // The bar counts from 0 and the label from 1, so two images give a maximum of 1.
    EXPECT_EQ(form->FrameIdxScrollBar->maximum(), 1);
    EXPECT_FALSE(ShowsNoData(form->HistBitmap));
    EXPECT_FALSE(ShowsNoData(form->GraphBitmap));
    EXPECT_TRUE(form->PowerSaveBtn->isEnabled());
    EXPECT_EQ(record->Frames.GetCurrentIndex(), frameBefore);
    EXPECT_EQ(record->ViewParams.PaletteId, viewBefore.PaletteId);

    // The panel shows the energy of the power file's last line.
    const std::string power = SaveVia(form->PowerSaveBtn, "power.txt");
    ASSERT_FALSE(services.FileDialogsAsked.empty());
    EXPECT_EQ(services.FileDialogsAsked.back().Title, "Export Data To File");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(power.rfind("Date\tTime\tPower\tEnergy\r\n\t\t[kW]\t[MJ]\r\n", 0), 0u);
    const std::string energy = Shown(form->EnergyPanel);
    EXPECT_FALSE(energy.empty());
    // The cell is read as a number and formatted again, so the values are compared at the panel's
    // precision and not by the file's spelling.
    EXPECT_EQ(FloatToText(std::stof(LastCell(power)), 3), energy);
    const std::string histogram = SaveVia(form->HistSaveBtn, "histogram.txt");
    EXPECT_EQ(histogram.rfind("TMin\tTMax\tPixels\tArea\r\n[°C]\t[°C]\t\t[mm^2]\r\n", 0), 0u);
    // Two heading lines and one line for each of the 10 ranges.
    EXPECT_EQ(std::count(histogram.begin(), histogram.end(), '\n'), 12);

    // The image on show follows the bar and stays inside the images after
    // any Calculate.
    form->FrameIdxScrollBar->setValue(1);
    EXPECT_EQ(Shown(form->FrameIdxLabel), "2 / 2");
    Type(form->AvgWindowEdit, "2");
    form->AvgRecalcBtn->click();
    EXPECT_EQ(Shown(form->FrameIdxLabel), "2 / 35");
    // Index 30 is valid among 35 images but not among the 2 that the next Calculate makes, so it
    // has to drop to the last one, 1.
    form->FrameIdxScrollBar->setValue(30);
    Type(form->AvgWindowEdit, "35");
    form->AvgRecalcBtn->click();
    EXPECT_EQ(form->ImageIndex, 1);
    EXPECT_EQ(form->FrameIdxScrollBar->value(), 1);

    // A new Tb is used only from the power's Calculate on.
    const float before = form->Analysis.Energy;
    // Typing changes only the New set. After the power's Calculate, fewer pixels reach the higher
    // Tb and each gives a smaller flux, so the energy must fall.
    Type(form->BackTempEdit, "60");
    EXPECT_EQ(form->Analysis.Energy, before);
    form->PowerRecalcBtn->click();
    EXPECT_FLOAT_EQ(form->Current.BackTemp, 60.0f);
    EXPECT_LT(form->Analysis.Energy, before);
}

TEST_F(FireAnalysysFormTest, PaletteButtonsWrapAroundTheList)
{
    // With a single palette the first would also be the last, and wrapping could not be told from
    // standing still.
    ASSERT_GE(Preferences.PaletteCount(), 2);
    const std::uint16_t first = Preferences.Palettes.front().Id, last = Preferences.Palettes.back().Id;
    Open();
    form->View.PaletteId = last;
    form->PaletteNextBtn->click();
    EXPECT_EQ(form->View.PaletteId, first);
    EXPECT_EQ(Shown(form->PaletteLabel), "1");
    form->PalettePrevBtn->click();
    EXPECT_EQ(form->View.PaletteId, last);
    EXPECT_EQ(Shown(form->PaletteLabel), std::to_string(Preferences.PaletteCount()));
    EXPECT_NE(record->ViewParams.PaletteId, int(last)) << "the record keeps its own palette";
}

TEST_F(FireAnalysysFormTest, LargeFramesAreAnalysedWholeAndShownWholeInTheBox)
{
    // 640 x 480 frames, 100 degrees hotter outside the top-left 384 x 288.
    using namespace FixtureProjects;
    std::unique_ptr<VRecord> item = MakeRecord(Fixture::Large);
    ASSERT_TRUE(window->AddItem(item, true));
    // The fixture's record has to be replaced before Open, which hands it to the form.
    record = window->GetSelectedRecord();
    ASSERT_TRUE(record && record->Frames.GetCount() == LargeFrames);
    Open();
    Type(form->AvgWindowEdit, "2");
    form->AvgRecalcBtn->click();
    ASSERT_EQ(form->Analysis.Averages.size(), std::size_t(LargeFrames - 1));
    EXPECT_EQ(form->Analysis.Averages[0]->Width, LargeWidth);
    EXPECT_EQ(form->Analysis.Averages[0]->Height, LargeHeight);
    ASSERT_FALSE(form->Analysis.Power.empty());

    const FireParams& p = form->Current;
    // A window of 2 makes the first image the mean of frames 0 and 1. The block holds 384 * 288 =
    // 110592 of the 307200 pixels; the other 196608 are 100 degrees hotter, and the two parts are
    // summed separately because flux is not linear in temperature.
    const float t = 0.5f * (UniformTemperature(0) + UniformTemperature(1));
    const double inner = 384.0 * 288.0, outer = double(LargeWidth) * LargeHeight - inner;
    const double flux = inner * double(RadiativeHeatFlux(t, p.BackTemp)) +
                        outer * double(RadiativeHeatFlux(t + 100.0f, p.BackTemp));
    const double kilowatts =
        0.001 * 6.28318530717958 * flux * FirePixelArea(record->MeasureParams.Scale) * p.Scale / p.Radiation;
    EXPECT_NEAR(form->Analysis.Power[0].Power, kilowatts, 1e-5 * kilowatts);

    // The box holds the whole image scaled down: the hot corner shows, in
    // another colour than the cold one and not as pixels without value.
    const TColor cold = form->AvgBitmap.Canvas()->Pixel(10, 10);
    const TColor hot = form->AvgBitmap.Canvas()->Pixel(FireImageWidth - 10, FireImageHeight - 10);
    EXPECT_NE(hot, cold);
    EXPECT_NE(hot, TColor(0xA0A0A0));
}

TEST_F(FireAnalysysFormTest, MemoryRunningOutShowsTheMessageAndNoResults)
{
    Open();
    // A successful run comes first, so that there are results for the failing one to clear.
    Type(form->AvgWindowEdit, "30");
    form->AvgRecalcBtn->click();
    ASSERT_FALSE(form->Analysis.Averages.empty());
    // Three tables are granted and the fourth throws, long before a window of 30 frames is filled.
    int left = 3;
    form->Analysis.NewTable = [&left](int width, int height) {
        if (left-- == 0) throw std::bad_alloc();
        return std::make_unique<VTempTableEx>(width, height);
    };
    form->AvgRecalcBtn->click();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text,
              "Błąd podczas rezerwacji pamięci dla wykonania obliczeń !\n"
              "Za mało dostęnej pamięci lub zbyt dużo obrazów w sekwencji");
    EXPECT_EQ(services.Boxes[0].caption, "QUIRN");
    EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_TRUE(form->Analysis.Averages.empty());
    EXPECT_TRUE(form->Analysis.Power.empty());
    EXPECT_TRUE(ShowsNoData(form->HistBitmap));
    EXPECT_EQ(Shown(form->FrameIdxLabel), "");
    // Busy must be cleared on failure too, because Calculate is refused while it is set.
    EXPECT_FALSE(form->Busy);
}

TEST_F(FireAnalysysFormTest, TheCommandShowsTheWindowWhichStaysOpenWhileBusy)
{
    ASSERT_TRUE(WindowRegistry.Main.FireAnalysis);
    // These start at the failing values, so the test also fails if the inner timer never fires.
    bool closedWhileBusy = true, reentered = false, hadResults = false;
    int progressSteps = 0;
    // The command is modal and returns only once the window closes, so the steps are queued
    // beforehand and run in its event loop.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(form->Modal());
        form->Analysis.NewTable = [&](int width, int height) {
            // The first table goes before any frame is read: the closes and
            // the second Calculate come while the averaging runs.
            if (progressSteps++ == 0)
                QTimer::singleShot(0, [&] {
                    form->Close();
                    closedWhileBusy = !form->Visible();
                    const std::size_t before = form->Analysis.Averages.size();
                    form->AvgRecalcBtnClick();
                    form->PowerRecalcBtnClick();
                    // A second calculation that got in would change the number of images or leave
                    // Busy cleared.
                    reentered = form->Analysis.Averages.size() != before || !form->Busy;
                });
            return std::make_unique<VTempTableEx>(width, height);
        };
        form->AvgRecalcBtn->click();
        // Noted before the close, which empties both lists.
        hadResults = !form->Analysis.Averages.empty() && !form->Analysis.Power.empty();
        form->CloseBtn->click();
    });
    window->VToolsFireAnalysysItemClick();
    EXPECT_FALSE(closedWhileBusy);
    EXPECT_FALSE(reentered);
    EXPECT_TRUE(hadResults);
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(form->Analysis.Averages.empty()) << "closing frees the results";
    EXPECT_EQ(form->Record, nullptr);

    // A record of one image opens nothing.
    Select("IR000001");
    window->VToolsFireAnalysysItemClick();
    EXPECT_FALSE(form->Visible());
}

TEST_F(FireAnalysysFormTest, CalculatorDefaultsBoundsAndFailure)
{
    TFireCalculateForm* calc = FireCalculateForm;
    // The form keeps its values between uses, so the defaults are put back and the controls
    // refreshed from them.
    calc->Prefs = FireCalcPrefs{};
    calc->RefreshControls();
    EXPECT_EQ(calc->Caption(), "Kalkulator pożarowy");
    EXPECT_EQ(calc->DensityEdit->text().toStdString(), "6.795E+02");
    EXPECT_EQ(calc->TimePanel->text().toStdString(), "");
    calc->CalcBtn->click();
    EXPECT_NEAR(calc->Prefs.BurningTime, 0.735835, 1e-6);
    EXPECT_NEAR(calc->Prefs.AveragePower, 6.53679e7, 1e2);
    EXPECT_NEAR(calc->Prefs.TotalEnergy, 4.81e7, 1e1);
    EXPECT_EQ(calc->TimePanel->text().toStdString(), "7.358E-01");
    EXPECT_EQ(calc->PowerPanel->text().toStdString(), "6.537E+07");
    EXPECT_EQ(calc->EnergyPanel->text().toStdString(), "4.810E+07");

    // A typed number clears the results; 0 becomes 1e-12 and is computed.
    calc->DensityEdit->setText("0");
    calc->AnyEditExit(calc->DensityEdit);
    EXPECT_EQ(calc->Prefs.Density, 1e-12f);
    EXPECT_EQ(calc->TimePanel->text().toStdString(), "");
    calc->CalcBtn->click();
    EXPECT_TRUE(services.Boxes.empty());
    // The time goes inversely with density: 0.735835 * 679.5 is about 500, and 500 / 1e-12 gives
    // 5e14.
    EXPECT_NEAR(calc->Prefs.BurningTime / 5e14, 1.0, 1e-5);

    // A burning time beyond the float range fails with the message.
    calc->MassEdit->setText("3e38");
    calc->AnyEditExit(calc->MassEdit);
    calc->CalcBtn->click();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, "Nieprawidłowe dane !");
    EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(calc->TimePanel->text().toStdString(), "");
    calc->MassEdit->setText("many");
    calc->AnyEditExit(calc->MassEdit);
    // Text that is not a number leaves the stored mass alone.
    EXPECT_EQ(calc->Prefs.Mass, 3e38f);
}

TEST_F(FireAnalysysFormTest, CalculatorFromTheMainMenuWorksOnTheSettings)
{
    const auto* command = WindowRegistry.MainCommand("ToolsFireCalculateItem");
    ASSERT_TRUE(command);
    // Differs from the default, so the dialog shows 2 only if it really loads the settings.
    Preferences.FireCalcPrefs.Mass = 2.0f;
    // OK writes the values back into the settings.
    QTimer::singleShot(0, [] {
        EXPECT_EQ(FireCalculateForm->MassEdit->text().toStdString(), "2.000E+00");
        FireCalculateForm->MassEdit->setText("4");
        // setText clears Qt's modified flag, so it is set by hand to make the text look typed; the
        // click on Calculate must then pick it up without an exit handler.
        FireCalculateForm->MassEdit->setModified(true);
        FireCalculateForm->CalcBtn->click();
        FireCalculateForm->OkBtn->click();
    });
    (*command)();
    EXPECT_EQ(Preferences.FireCalcPrefs.Mass, 4.0f);
    // The time is proportional to the mass: 4 * 0.735835 = 2.94334.
    EXPECT_NEAR(Preferences.FireCalcPrefs.BurningTime, 2.94334, 1e-5);
    // Cancel leaves them, though the dialog keeps what was typed.
    QTimer::singleShot(0, [] {
        FireCalculateForm->MassEdit->setText("8");
        FireCalculateForm->AnyEditExit(FireCalculateForm->MassEdit);
        FireCalculateForm->CancelBtn->click();
    });
    (*command)();
    EXPECT_EQ(Preferences.FireCalcPrefs.Mass, 4.0f);

    // From the analysis window it opens with what it holds and gives nothing back.
    form->Record = record;
    QTimer::singleShot(0, [] {
        // 8 is what the cancelled dialog still held; loading the settings would have shown 4.
        EXPECT_EQ(FireCalculateForm->MassEdit->text().toStdString(), "8.000E+00");
        FireCalculateForm->OkBtn->click();
    });
    form->FireCalculateBtnClick();
    EXPECT_EQ(Preferences.FireCalcPrefs.Mass, 4.0f);
}
