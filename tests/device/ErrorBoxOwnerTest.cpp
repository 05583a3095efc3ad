// An error box that follows a sub-dialog just closed (no window is active
// then) opens as a box of the window the user works in - the calibration
// editor after its Recalc dialog, the correction data editor after the
// generator's question - never of the main window, which would come
// forward over the editor. The boxes are the program's own, shown by the
// Qt message service and answered as they show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/Preferences.h"
#include "device/AddBadLineForm.h"
#include "device/BadPixelEditForm.h"
#include "device/CalibParamsForm.h"
#include "device/Nuc2PDataForm.h"
#include "device/RecalcCalibParamsForm.h"
#include "platform/forms/QtServices.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WhenModal.h"

namespace {

class ErrorBoxOwnerTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        Application->CreateForm(mainWindow);
        Application->CreateForm(CalibParamsForm);
        Application->CreateForm(RecalcCalibParamsForm);
        Application->CreateForm(NUC2PDataForm);
        Application->CreateForm(BadPixelEditForm);
        Application->CreateForm(AddBadLineForm);
        // Made once the application is there: it follows the keyboard's way.
        boxes = std::make_unique<QtMessageService>();
        Services().SetMessages(boxes.get());
        mainWindow->SetCaption("QUIRN");
        mainWindow->resize(900, 600);
        mainWindow->Show();
        mainWindow->activateWindow();
        ASSERT_TRUE(WaitUntil([this] { return QApplication::activeWindow() == mainWindow; }));
        // Each box is noted with the window it belongs to and answered Yes
        // or OK, by a click on its button.
        QObject::connect(&answerer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == answered) return;
            answered = box;
            shown.push_back({box->text().toStdString(), box->parentWidget() ? box->parentWidget()->window() : nullptr});
            QAbstractButton* button = box->button(QMessageBox::Yes);
            if (!button) button = box->button(QMessageBox::Ok);
            if (button) QTest::mouseClick(button, Qt::LeftButton);
        });
        answerer.start(5);
    }
    void TearDown() override
    {
        answerer.stop();
        Application->DestroyForms();
    }

    struct Shown {
        std::string text;
        QWidget* owner;
    };
    ScriptedServices services;
    std::unique_ptr<QtMessageService> boxes;
    QTimer answerer;
    // A box on the stack may take the place of the one before.
    QPointer<QMessageBox> answered;
    std::vector<Shown> shown;
    TForm* mainWindow = nullptr;
};

// The calibration editor's Recalc with an ambient temperature outside the
// points: the dialog closes and the editor tells why nothing changed.
void RecalcOutsideThePoints()
{
    TCalibParamsForm* editor = CalibParamsForm;
    editor->Calib.Model = 1;
    editor->PointCount = 0;
    for (const CalibPoint& p : {CalibPoint{20, 10000}, CalibPoint{40, 20000}, CalibPoint{60, 30000}})
        editor->Points[editor->PointCount++] = p;
    editor->RefreshPointsGrid();
    editor->RefreshControls();
    // The dialog shows the values it holds.
    RecalcCalibParamsForm->Values = {25, 12000, 55, 28000, 90, 1};
    WhenModal(RecalcCalibParamsForm, [] { QTest::mouseClick(RecalcCalibParamsForm->OkBtn, Qt::LeftButton); });
    QTest::mouseClick(editor->RecalcTableBtn, Qt::LeftButton);
}

// The correction data editor's generator, confirmed, on data without an
// image: the question closes and the editor tells the failure.
void GenerateWithoutAnImage() { QTest::mouseClick(NUC2PDataForm->GenerateBtn, Qt::LeftButton); }

}  // namespace

TEST_F(ErrorBoxOwnerTest, AnErrorAfterASubDialogBelongsToTheEditor)
{
    struct Case {
        const char* name;
        TForm* editor;
        bool modal;  // as the program opens it; else beside the main window
        std::function<void()> gesture;
    };
    const Case cases[] = {
        {"calibration editor, Recalc", CalibParamsForm, true, RecalcOutsideThePoints},
        {"correction data editor, generator", NUC2PDataForm, true, GenerateWithoutAnImage},
        {"calibration editor shown beside the main window, Recalc", CalibParamsForm, false, RecalcOutsideThePoints},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        answered = nullptr;
        auto run = [&] {
            c.editor->activateWindow();
            ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == c.editor; }));
            c.gesture();
            ASSERT_TRUE(WaitUntil([&] { return !shown.empty() && shown.back().text.find("?") == std::string::npos; }))
                << "no error box came";
        };
        if (c.modal) {
            WhenModal(c.editor, [&] {
                run();
                c.editor->SetModalResult(mrCancel);
            });
            c.editor->ShowModal();
        } else {
            c.editor->Show();
            run();
            c.editor->Hide();
        }
        ASSERT_FALSE(shown.empty());
        for (const Shown& box : shown) EXPECT_EQ(box.owner, c.editor) << box.text;
    }
}
