// A number far out of every field's range, typed into each number field of
// every window that has them (on every page) and left with Tab, and typed
// again and left with a click in another field: the field shows at once
// the value the window showed for it as it stored the number (the clamped
// value), not the typed text, or refuses it where it is typed.
#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <optional>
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
#include "platform/forms/EditCommit.h"
#include "shell/FramesRangeForm.h"
#include "tests/shell/CommittingWindows.h"
#include "tests/support/CommandWalk.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WhenModal.h"

namespace {

// The values the program shows in a field while it is watched: every
// ShowValue and every text the program sets notes its text on the field,
// whether or not the field takes it then.
class ShownValues : public QObject {
public:
    explicit ShownValues(QLineEdit* field) : field_(field) { field->installEventFilter(this); }
    ~ShownValues() override { field_->removeEventFilter(this); }

    std::optional<QString> last;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "quirnProgramText")
            last = field_->property("quirnProgramText").toString();
        return false;
    }

private:
    QLineEdit* field_;
};

class StoredValueTest : public WithCommittingWindows<> {
protected:
    // The number typed over the field's text (a mask may drop the sign).
    void Type(TForm* form, const char* number)
    {
        QWindow* window = form->windowHandle();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        for (const char* c = number; *c; ++c) QTest::keyClick(window, *c);
    }

    // The field left, by Tab or by a click in other: refused, or showing
    // the last value the program showed for it since it was typed.
    void Judge(TForm* form, QLineEdit* field, const ShownValues& shown, const std::string& road)
    {
        QApplication::processEvents();
        ++left;
        if (RefusedField(form) == field) {
            ++refused;
            DiscardRefusedText(form);
            return;
        }
        if (!shown.last) return;
        ++showed;
        if (field->text() != *shown.last)
            faults.push_back(form->Caption() + " " + field->objectName().toStdString() + " after " + road +
                             ": shows " + field->text().toStdString() + ", the program " +
                             shown.last->toStdString());
    }

    void EveryField(TForm* form)
    {
        std::set<QLineEdit*> done;
        auto page = [&] {
            const std::vector<QLineEdit*> fields = NumberFields(form);
            for (std::size_t i = 0; i < fields.size(); ++i) {
                QLineEdit* field = fields[i];
                if (!done.insert(field).second) continue;
                QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
                if (!WaitUntil([field] { return field->hasFocus(); }, 5000)) {
                    faults.push_back(form->Caption() + " " + field->objectName().toStdString() + " takes no focus");
                    continue;
                }
                Type(form, "-999999999");
                {
                    ShownValues shown(field);
                    QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
                    Judge(form, field, shown, "Tab");
                }
                if (!form->Visible()) return false;
                // A click in another field of the page leaves it too.
                if (fields.size() < 2 || !field->isEnabled()) continue;
                QLineEdit* other = fields[(i + 1) % fields.size()];
                QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
                if (!WaitUntil([field] { return field->hasFocus(); }, 5000)) continue;
                Type(form, "999999999");
                ShownValues shown(field);
                QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
                Judge(form, field, shown, "a click elsewhere");
                if (!form->Visible()) return false;
            }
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

    int left = 0, refused = 0, showed = 0;
    std::vector<std::string> faults;
};

}  // namespace

TEST_F(StoredValueTest, AFieldLeftShowsWhatIsStoredInEveryWindow)
{
    Start(12);
    project = OpenSampleAtIR000001();
    ASSERT_TRUE(project);
    ScriptedPrinter printer(files.File("page.pdf"));

    int windows = 0;
    for (const CommittingWindow& row : CommittingWindows(printer)) {
        if (row.form == EnvironmentForm) continue;
        SCOPED_TRACE(row.name);
        if (row.prepare) row.prepare();
        QApplication::processEvents();
        WhenModal(row.form, [&] {
            TForm* form = row.form;
            WaitUntil([form] { return QApplication::activeWindow() == form; }, 5000);
            EveryField(form);
            if (form->Visible()) form->SetModalResult(mrCancel);
        });
        row.open();
        QApplication::processEvents();
        ++windows;
    }
    const std::vector<TForm*> modal = {
        EditFilterForm,     ImageAdjustForm, ImageMergeForm,        WorkspaceSizeForm, AlarmsForm,
        RecordingForm,      AddBadLineForm,  AutoCalibForm,         BadPixelEditForm,  CalibPointForm,
        DeviceSettingsForm, NUC2PDataForm,   RecalcCalibParamsForm, FramesRangeForm};
    for (TForm* form : modal) {
        SCOPED_TRACE(form->Caption());
        WhenModal(form, [&] {
            WaitUntil([form] { return QApplication::activeWindow() == form; }, 5000);
            // A size of one's own takes numbers.
            if (form == WorkspaceSizeForm) QTest::mouseClick(WorkspaceSizeForm->WCustomRadioButton, Qt::LeftButton);
            EveryField(form);
            if (form->Visible()) form->SetModalResult(mrCancel);
        });
        form->ShowModal();
        QApplication::processEvents();
        ++windows;
    }
    for (TForm* form : std::initializer_list<TForm*>{QM2ConnectForm, SetFPAForm, PaletteForm}) {
        SCOPED_TRACE(form->Caption());
        form->Show();
        form->activateWindow();
        if (form == QM2ConnectForm) {
            QTest::mouseClick(QM2ConnectForm->ConnTypeNetworkRB, Qt::LeftButton);
            if (QM2ConnectForm->ConnDefPortCB->isChecked())
                QTest::mouseClick(QM2ConnectForm->ConnDefPortCB, Qt::LeftButton);
        }
        WaitUntil([form] { return QApplication::activeWindow() == form; }, 5000);
        EveryField(form);
        form->Hide();
        QApplication::processEvents();
        ++windows;
    }
    for (const std::string& f : faults) ADD_FAILURE() << f;
    EXPECT_GT(left, 2 * windows);
    EXPECT_GT(showed, windows);
    std::printf("[ table    ] %d windows, %d fields left holding a number out of range: %d refused it, after %d the "
                "program showed a value\n",
                windows, left, refused, showed);
}
