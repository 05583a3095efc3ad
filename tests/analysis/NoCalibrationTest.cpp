// A thermogram whose calibration was lost (as a load leaves one whose
// calibration data was damaged) has no temperatures: the tool windows show
// empty values, never the no-value marker as a number, and the measurement
// panel says why.
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include "analysis/HistogramForm.h"
#include "analysis/MeasureForm.h"
#include "analysis/PaletteForm.h"
#include "analysis/SelectAreaForm.h"
#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "core/text/Units.h"
#include "tests/analysis/ToolWindowSupport.h"
#include "tools/SampleProject.h"
#include "view/RefreshPipeline.h"

namespace {

// Every text a widget shows: labels, edits and the cells of item views.
std::vector<std::string> Texts(QWidget* w)
{
    std::vector<std::string> out;
    if (auto* l = qobject_cast<QLabel*>(w)) out.push_back(l->text().toStdString());
    if (auto* e = qobject_cast<QLineEdit*>(w)) out.push_back(e->text().toStdString());
    if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model())
        for (int r = 0; r < v->model()->rowCount(); ++r)
            for (int c = 0; c < v->model()->columnCount(); ++c)
                out.push_back(v->model()->index(r, c).data().toString().toStdString());
    return out;
}

// The no-value marker or anything grown from it: an exponent, a run of
// digits no temperature has, an overflow.
bool ShowsHugeNumber(const std::string& text)
{
    static const QRegularExpression huge(R"([0-9][eE][+-]?[0-9]|[0-9]{7,}|\binf\b|\bnan\b)",
                                         QRegularExpression::CaseInsensitiveOption);
    return huge.match(QString::fromStdString(text)).hasMatch();
}

}  // namespace

class NoCalibrationTest : public ToolWindowTest {};

TEST_F(NoCalibrationTest, ToolWindowsShowNoTemperatureAndMeasureSaysWhy)
{
    VQuirnRecord* record = Select("IR000001");
    ASSERT_TRUE(record);
    ASSERT_GT(record->Areas.Count, 0) << "the sample's areas have statistics to show";
    record->Calib = VCalib();
    window->Refresh(rfAll);
    QApplication::processEvents();

    Application->CreateForm(MeasureForm);
    Application->CreateForm(SelectAreaForm);
    Application->CreateForm(PaletteForm);
    Application->CreateForm(HistogramForm);  // the command refuses: nothing to count
    for (TToolForm* f : std::initializer_list<TToolForm*>{MeasureForm, SelectAreaForm, PaletteForm}) {
        f->ApplyLanguage();
        f->Show();
    }
    EXPECT_FALSE(window->ShowHistogram(true)) << "no temperature to count";

    // The cursor over the warm object, in Celsius and Fahrenheit (the
    // conversion must not grow the marker into a number).
    for (byte unit : {tuCelsius, tuFahrenheit}) {
        Preferences.GeneralPrefs.TempUnit = unit;
        const TPoint at = window->ImageToScreen(TPoint(SampleProject::ObjectCentreX, SampleProject::ObjectCentreY));
        window->ScanPaintBoxMouseMove(at.x, at.y);
        EXPECT_FALSE(window->Cursor.Valid);
        MeasureForm->RefreshRecord();
        SelectAreaForm->RefreshRecord();
        PaletteForm->RefreshRecord();
        QApplication::processEvents();

        const struct {
            const char* window;
            QWidget* form;
            std::vector<QLabel*> empty;  // where a temperature would stand
        } cases[] = {
            {"Measure", MeasureForm, {MeasureForm->CursXPanel, MeasureForm->CursYPanel}},
            {"Selected Areas", SelectAreaForm,
             {SelectAreaForm->TMinPanel, SelectAreaForm->TMaxPanel, SelectAreaForm->TAvgPanel}},
            {"Palette", PaletteForm, {}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.window) + (unit == tuCelsius ? " °C" : " °F"));
            for (QLabel* l : c.empty) EXPECT_EQ(l->text().toStdString(), "") << l->objectName().toStdString();
            std::size_t shown = 0;
            for (QWidget* w : c.form->findChildren<QWidget*>())
                for (const std::string& t : Texts(w)) {
                    EXPECT_FALSE(ShowsHugeNumber(t)) << w->objectName().toStdString() << ": " << t;
                    shown += !t.empty();
                }
            EXPECT_GT(shown, 0u) << "the scan reads the window's texts";
        }
        EXPECT_EQ(MeasureForm->TempPanel->text().toStdString(), LanguageText(5701037));
    }

    // A thermogram with its calibration shows its value again.
    Preferences.GeneralPrefs.TempUnit = tuCelsius;
    VQuirnRecord* sequence = Select("IR000002");
    ASSERT_TRUE(sequence);
    const TPoint at = window->ImageToScreen(TPoint(SampleProject::ObjectCentreX, SampleProject::ObjectCentreY));
    window->ScanPaintBoxMouseMove(at.x, at.y);
    ASSERT_TRUE(window->Cursor.Valid);
    MeasureForm->RefreshRecord();
    EXPECT_NE(MeasureForm->TempPanel->text().toStdString(), LanguageText(5701037));
    EXPECT_FALSE(MeasureForm->TempPanel->text().isEmpty());
}
