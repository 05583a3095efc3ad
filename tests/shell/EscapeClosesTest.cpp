// Escape, pressed in a small window with a cancel or close button, closes it
// as that button does.
#include <QTest>
#include <QTimer>

#include <functional>

#include "analysis/EditAreaForm.h"
#include "analysis/EditFilterForm.h"
#include "analysis/HistogramForm.h"
#include "analysis/ImageMergeForm.h"
#include "analysis/MeasureParamsForm.h"
#include "analysis/RecordNameForm.h"
#include "camera/ChooseOutputForm.h"
#include "output/ExportAviForm.h"
#include "output/PicturePropertiesForm.h"
#include "output/PrintPropertiesForm.h"
#include "output/report/ReportWizardForm.h"
#include "shell/CamFilesSelectForm.h"
#include "shell/EnvironmentForm.h"
#include "shell/FramesRangeForm.h"
#include "shell/ScanDetailsForm.h"
#include "shell/SecurityForm.h"
#include "shell/SelectRecordForm.h"
#include "shell/ShortcutsForm.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/EventLoop.h"
#include "tools/SampleProject.h"

TEST_F(ShellTest, EscapeClosesTheSmallWindowsWithACancelButton)
{
    Start(12);
    const std::pair<const char*, TForm*> windows[] = {
        {"ShortcutsForm", ShortcutsForm}, {"ScanDetailsForm", ScanDetailsForm}, {"ChooseOutputForm", ChooseOutputForm}};
    for (const auto& [name, window] : windows) {
        ASSERT_TRUE(window) << name;
        bool pressed = false;
        QTimer::singleShot(0, [&, window = window] {
            // A key goes to the active window's focus, as the keyboard sends it.
            WaitUntil([window] { return QApplication::activeWindow() == window; });
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
            pressed = true;
            // Still open: close it so that the test goes on.
            if (window->Visible()) window->SetModalResult(mrAbort);
        });
        EXPECT_EQ(window->ShowModal(), mrCancel) << name;
        EXPECT_TRUE(pressed) << name;
        EXPECT_FALSE(window->Visible()) << name;
    }
}

// Every dialog with a cancel or close button closes on Escape as that button
// closes it, whichever control has the focus; a modal graph window closes as
// its close box closes it.
TEST_F(ShellTest, EscapeClosesEveryDialogWithACancelKindButton)
{
    Start(12);
    TMDIChild* project = OpenSampleAtIR000001();
    ASSERT_TRUE(project);
    ASSERT_TRUE(project->GetSelectedRecord());

    struct Case {
        const char* name;
        TForm* window;
        std::function<void()> prepare;  // what the command does before it shows the window
    } cases[] = {
        {"SelectRecordForm", SelectRecordForm, nullptr},
        {"FramesRangeForm", FramesRangeForm, nullptr},
        {"CamFilesSelectForm", CamFilesSelectForm, nullptr},
        {"EnvironmentForm", EnvironmentForm, nullptr},
        {"SecurityForm", SecurityForm, nullptr},
        {"PrintPropertiesForm", PrintPropertiesForm, nullptr},
        {"ReportWizardForm", ReportWizardForm, nullptr},
        {"EditAreaForm", EditAreaForm, nullptr},
        {"EditFilterForm", EditFilterForm, nullptr},
        {"MeasureParamsForm", MeasureParamsForm, nullptr},
        {"PicturePropertiesForm", PicturePropertiesForm, nullptr},
        {"ImageMergeForm", ImageMergeForm, nullptr},
        {"RecordNameForm", RecordNameForm, nullptr},
        {"HistogramForm", HistogramForm, [project] { ASSERT_TRUE(project->ShowHistogram(true)); }},
        {"ExportAviForm", ExportAviForm, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.window);
        bool pressed = false, shown = false;
        // Scoped: a window that never shows leaves no press pending.
        QTimer press;
        press.setSingleShot(true);
        QObject::connect(&press, &QTimer::timeout, [&, window = c.window] {
            shown = WaitUntil([window] { return QApplication::activeWindow() == window; }, 5000);
            if (shown) {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus && focus->window() == window ? focus : window, Qt::Key_Escape);
                pressed = true;
            }
            // Still open: close it so that the test goes on.
            if (window->Visible()) window->SetModalResult(mrAbort);
        });
        press.start(0);
        if (c.prepare) c.prepare();
        const int result = c.window->ShowModal();
        EXPECT_TRUE(shown) << "the window did not show";
        EXPECT_TRUE(pressed);
        EXPECT_FALSE(c.window->Visible());
        EXPECT_EQ(result, mrCancel);
    }
}

// The new record's name, typed and confirmed with Enter.
TEST_F(ShellTest, EnterConfirmsTheNewRecordsName)
{
    Start(12);
    ASSERT_TRUE(RecordNameForm);
    RecordNameForm->Name.clear();
    QTimer::singleShot(0, [] {
        if (!WaitUntil([] { return QApplication::activeWindow() == RecordNameForm; })) return;
        QTest::keyClicks(RecordNameForm->NameEdit, "Roof east");
        QTest::keyClick(RecordNameForm->NameEdit, Qt::Key_Return);
        if (RecordNameForm->Visible()) RecordNameForm->SetModalResult(mrAbort);
    });
    EXPECT_EQ(RecordNameForm->ShowModal(), mrOk);
    EXPECT_EQ(RecordNameForm->Name, "Roof east");
}
