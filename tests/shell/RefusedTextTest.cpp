// Text that is no value, typed into a field that commits what it holds, is
// refused where it is typed, and no OK acts on it, in English and in the
// long test language: every
// window with such fields is opened with the sample project open (through
// the program's command where it has one in the window table, else as the
// program shows it), and in each of its fields (on every page) the user
// clicks, selects what the field holds, types letters over it and presses
// Enter. The machine beeps once; the field keeps the typed text, whole
// selected; the window stays open; its other fields show what they showed;
// and what the program keeps of the window's work is the same afterwards.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/EditFilterForm.h"
#include "analysis/ImageAdjustForm.h"
#include "analysis/ImageMergeForm.h"
#include "analysis/PaletteForm.h"
#include "analysis/WorkspaceSizeForm.h"
#include "camera/AlarmsForm.h"
#include "camera/QM2ConnectForm.h"
#include "camera/RecordingForm.h"
#include "device/AddBadLineForm.h"
#include "device/AutoCalibForm.h"
#include "device/BadPixelEditForm.h"
#include "device/CalibPointForm.h"
#include "device/DeviceSettingsForm.h"
#include "device/Nuc2PDataForm.h"
#include "device/RecalcCalibParamsForm.h"
#include "device/SetFPAForm.h"
#include "shell/FramesRangeForm.h"
#include "tests/shell/CommittingWindows.h"
#include "tests/shell/LanguagesFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/CommandWalk.h"
#include "tests/support/WhenModal.h"

namespace {

std::map<QLineEdit*, QString> Texts(TForm* form)
{
    std::map<QLineEdit*, QString> texts;
    for (QLineEdit* e : form->findChildren<QLineEdit*>()) texts[e] = e->text();
    return texts;
}

class RefusedTextTest : public InLanguages<WithCommittingWindows<>> {
protected:
    // The gesture in one field; false when the window is gone.
    bool TypeNoValue(TForm* form, QLineEdit* field)
    {
        done.insert(field);
        SCOPED_TRACE(field->objectName().toStdString());
        const QString shown = field->text();
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        if (!WaitUntil([field] { return field->hasFocus(); }, 5000)) {
            ADD_FAILURE() << "the field takes no focus";
            return true;
        }
        QWindow* window = form->windowHandle();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        // Letters: a masked field of digits takes none and stays blank.
        for (char c : {'x', 'q'}) QTest::keyClick(window, c);
        const QString typed = field->text();
        // A field typed into before shows the stored value again once left.
        std::map<QLineEdit*, QString> others = Texts(form);
        for (QLineEdit* e : done) others.erase(e);
        const int beeps = services.Beeps;
        QTest::keyClick(window, Qt::Key_Return);
        QApplication::processEvents();
        if (!form->Visible()) {
            ADD_FAILURE() << "Enter closed the window";
            return false;
        }
        EXPECT_EQ(services.Beeps, beeps + 1) << "the refusal is not told";
        EXPECT_EQ(field->text().toStdString(), typed.toStdString()) << "the typed text is gone";
        EXPECT_EQ(field->selectedText().toStdString(), field->displayText().toStdString())
            << "the typed text is not selected";
        std::map<QLineEdit*, QString> after = Texts(form);
        for (const auto& [edit, text] : others)
            EXPECT_EQ(after[edit].toStdString(), text.toStdString())
                << edit->objectName().toStdString() << " was written again";
        // The refusal holds the window until the program's value is back.
        field->setText(shown);
        ++fields;
        return true;
    }

    // Every field of the window, page after page.
    void TypeNoValueEverywhere(TForm* form)
    {
        done.clear();
        auto page = [&] {
            for (QLineEdit* e : NumberFields(form))
                if (!done.count(e) && !TypeNoValue(form, e)) return false;
            return true;
        };
        if (!page()) return;
        for (QTabWidget* pages : form->findChildren<QTabWidget*>()) {
            if (pages->window() != form || !pages->isVisible()) continue;
            for (int i = 0; i < pages->count(); ++i) {
                if (!pages->isTabEnabled(i)) continue;
                QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
                if (!page()) return;
            }
        }
    }

    int fields = 0;
    std::set<QLineEdit*> done;  // the fields of the window typed into
};

}  // namespace

TEST_P(RefusedTextTest, TextThatIsNoValueIsRefusedWhereItIsTyped)
{
    Start(12);
    ChooseLanguage(GetParam());
    project = OpenSampleAtIR000001();
    ASSERT_TRUE(project);
    ScriptedPrinter printer(files.File("page.pdf"));

    int windows = 0;
    for (const CommittingWindow& row : CommittingWindows(printer)) {
        SCOPED_TRACE(row.name);
        const int before = fields;
        project->Modified = false;
        if (row.prepare) row.prepare();
        QApplication::processEvents();
        std::string kept = row.inside ? "" : row.kept(), after;
        WhenModal(row.form, [&] {
            TForm* form = row.form;
            WaitUntil([form] { return QApplication::activeWindow() == form; }, 5000);
            if (row.inside) kept = row.kept();
            TypeNoValueEverywhere(form);
            if (row.inside) after = row.kept();
            if (form->Visible()) form->SetModalResult(mrCancel);
        });
        row.open();
        QApplication::processEvents();
        if (!row.inside) after = row.kept();
        // The settings' only field takes a folder's name.
        if (row.form != EnvironmentForm) {
            EXPECT_GT(fields, before) << "no field was typed into";
        }
        EXPECT_TRUE(after == kept) << "what the program keeps changed: " << Difference(kept, after);
        ++windows;
    }

    // The other windows with such fields, shown as the program shows them;
    // what they keep lives in the window while it is open, and the other
    // fields tell whether anything was stored.
    const std::vector<TForm*> modal = {
        EditFilterForm,     ImageAdjustForm, ImageMergeForm,        WorkspaceSizeForm, AlarmsForm,
        RecordingForm,      AddBadLineForm,  AutoCalibForm,         BadPixelEditForm,  CalibPointForm,
        DeviceSettingsForm, NUC2PDataForm,   RecalcCalibParamsForm, FramesRangeForm};
    for (TForm* form : modal) {
        SCOPED_TRACE(form->Caption());
        const int before = fields;
        WhenModal(form, [&] {
            WaitUntil([form] { return QApplication::activeWindow() == form; }, 5000);
            // A size of one's own takes numbers.
            if (form == WorkspaceSizeForm) QTest::mouseClick(WorkspaceSizeForm->WCustomRadioButton, Qt::LeftButton);
            TypeNoValueEverywhere(form);
            if (form->Visible()) form->SetModalResult(mrCancel);
        });
        form->ShowModal();
        QApplication::processEvents();
        EXPECT_GT(fields, before) << "no field was typed into";
        ++windows;
    }
    for (TForm* form : std::initializer_list<TForm*>{QM2ConnectForm, SetFPAForm, PaletteForm}) {
        SCOPED_TRACE(form->Caption());
        const int before = fields;
        form->Show();
        form->activateWindow();
        // The camera's address and port take numbers on a network link
        // with a port of its own.
        if (form == QM2ConnectForm) {
            QTest::mouseClick(QM2ConnectForm->ConnTypeNetworkRB, Qt::LeftButton);
            if (QM2ConnectForm->ConnDefPortCB->isChecked())
                QTest::mouseClick(QM2ConnectForm->ConnDefPortCB, Qt::LeftButton);
        }
        WaitUntil([form] { return QApplication::activeWindow() == form; }, 5000);
        TypeNoValueEverywhere(form);
        form->Hide();
        QApplication::processEvents();
        EXPECT_GT(fields, before) << "no field was typed into";
        ++windows;
    }
    std::printf("[ table    ] %s: %d windows, %d fields refused their text\n", GetParam() ? "Long" : "English", windows,
                fields);
}

namespace {

class EveryCommandTest : public RefusedTextTest {
protected:
    TCommandWalk walk{[](TForm* form) {
        // A size of one's own takes numbers.
        if (form == WorkspaceSizeForm) QTest::mouseClick(WorkspaceSizeForm->WCustomRadioButton, Qt::LeftButton);
    }};
};

}  // namespace

// Every number field of every window the tests open: "abc", Tab, then every
// button of the window by a click, Space and Enter. Only the buttons that
// close the window act, and discard: what the program keeps of the window's
// work is the same afterwards.
TEST_P(EveryCommandTest, NothingActsOnRefusedTextButWhatDiscardsIt)
{
    Start(12);
    ChooseLanguage(GetParam());
    project = OpenSampleAtIR000001();
    ASSERT_TRUE(project);
    ScriptedPrinter printer(files.File("page.pdf"));

    for (const CommittingWindow& row : CommittingWindows(printer)) {
        // The settings' only field takes a folder's name.
        if (row.form == EnvironmentForm) continue;
        SCOPED_TRACE(row.name);
        project->Modified = false;
        if (row.prepare) row.prepare();
        QApplication::processEvents();
        const std::string kept = row.inside ? "" : row.kept();
        walk.Openings(row.form, row.name, row.open, true);
        if (!row.inside) {
            const std::string after = row.kept();
            EXPECT_TRUE(after == kept) << "what the program keeps changed: " << Difference(kept, after);
        }
    }
    const struct {
        const char* name;
        TForm* form;
        std::function<void()> prepare;
    } modal[] = {
        {"Filter matrix", EditFilterForm, nullptr},
        {"Image adjust", ImageAdjustForm, nullptr},
        {"Image merge", ImageMergeForm, nullptr},
        {"Workspace size", WorkspaceSizeForm, nullptr},
        {"Alarms", AlarmsForm, nullptr},
        {"Recording", RecordingForm, nullptr},
        {"Add bad line", AddBadLineForm, nullptr},
        {"Automatic calibration", AutoCalibForm, nullptr},
        {"Bad pixel", BadPixelEditForm,
         [] {
             BadPixelEditForm->NucData.ResetGains(640 * 480);
             BadPixelEditForm->NucData.ClearBadPixels();
             BadPixelEditForm->NewMode = false;
             BadPixelEditForm->Pixel = BadPixel{641, 642};
         }},
        {"Calibration point", CalibPointForm, nullptr},
        {"Camera settings", DeviceSettingsForm, nullptr},
        {"Two-point correction", NUC2PDataForm, nullptr},
        {"Recalculate calibration", RecalcCalibParamsForm,
         [] { RecalcCalibParamsForm->Values = {20.0f, 1000, 80.0f, 3000, 22.0f, 0.97f}; }},
        {"Frames range", FramesRangeForm, nullptr},
    };
    for (const auto& [name, form, prepare] : modal) {
        SCOPED_TRACE(name);
        walk.Openings(form, name, [form = form] { form->ShowModal(); }, true, prepare);
    }
    const struct {
        const char* name;
        TForm* form;
    } shown[] = {{"Camera", QM2ConnectForm}, {"Detector", SetFPAForm}, {"Palette", PaletteForm}};
    for (const auto& [name, form] : shown) {
        SCOPED_TRACE(name);
        walk.Openings(form, name, [form = form] {
            form->Show();
            // The camera's address and port take numbers on a network link
            // with a port of its own.
            if (form == QM2ConnectForm) {
                QTest::mouseClick(QM2ConnectForm->ConnTypeNetworkRB, Qt::LeftButton);
                if (QM2ConnectForm->ConnDefPortCB->isChecked())
                    QTest::mouseClick(QM2ConnectForm->ConnDefPortCB, Qt::LeftButton);
            }
        }, false);
    }
    const std::string language = GetParam() ? "Long" : "English";
    walk.Print("Every command with refused text, " + language, "every-command-table-" + language + ".md");
}

INSTANTIATE_TEST_SUITE_P(Languages, RefusedTextTest, testing::Values(0, LongLanguage), LanguageName);
INSTANTIATE_TEST_SUITE_P(Languages, EveryCommandTest, testing::Values(0, LongLanguage), LanguageName);
