// The record-parameters dialog and its edit dialog, through the project
// window's command: add (an existing name takes the value), the report's
// data set, in-place value edits, a text that is full, OK and Cancel.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "analysis/RecordParamEditForm.h"
#include "analysis/RecordParamsForm.h"
#include "core/records/QuirnRecord.h"
#include "core/text/Log.h"
#include "platform/forms/Application.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WhenModal.h"
#include "tests/view/ProjectWindowSupport.h"
#include "tools/FixtureProjects.h"

namespace {

// Works the record-parameters dialog the way a user would, starting from the project window's
// command, and compares the record's parameters as "name=value" lines afterwards. The fixture adds
// a record with two parameters to an open project. Both dialogs are modal, so each answer is
// queued before the call that opens the dialog and runs inside its loop. Changes gather in the
// dialog's own Info and reach the record only through OK.
std::vector<std::string> Params(const VRecordInfo& info)
{
    std::vector<std::string> lines;
    for (int i = 0; i < info.GetParamCount(); ++i) lines.push_back(info.GetParamName(i) + "=" + info.GetParamValue(i));
    return lines;
}

class RecordParamsFormTest : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        window = Open("Project1", true);
        QApplication::processEvents();
        // The record starts with exactly two known parameters, so each test can compare the whole
        // list, including its order.
        std::unique_ptr<VQuirnRecord> made = FixtureProjects::MakeRecord(FixtureProjects::Fixture::Areas);
        made->Info.ClearParams();
        made->Info.AddParam("Place", "Hall A");
        made->Info.AddParam("Load", "50 %");
        // The plain pointer is taken before ownership passes on through release and AddItem. It
        // stays usable as long as the window keeps the record.
        record = made.get();
        std::unique_ptr<VRecord> item(made.release());
        ASSERT_TRUE(window->AddItem(item, true));
        // Adding the record is itself a change to the project, so the flag is cleared for the
        // tests to see only the dialog's effect.
        window->Modified = false;
        QApplication::processEvents();
        Application->CreateForm(RecordParamsForm);
        Application->CreateForm(RecordParamEditForm);
        form = RecordParamsForm;
        edit = RecordParamEditForm;
    }
    void TearDown() override
    {
        // The dialogs go before the base class takes down the project windows they were opened
        // from.
        Application->DestroyForms();
        ProjectWindowTest::TearDown();
        CloseLog();
    }

    // The edit dialog, when it shows next: the fields typed, then accepted
    // by OK.
    void AnswerEdit(const std::string& name, const std::string& value)
    {
        // Call this before the step that opens the edit dialog. The texts are captured by value,
        // because this method has returned by the time the function runs.
        QTimer::singleShot(0, [this, name, value] {
            edit->NameEdit->setText(QString::fromStdString(name));
            edit->ValueEdit->setText(QString::fromStdString(value));
            // Setting texts from code does not leave the fields. The exit handler is what updates
            // the OK button, and a click on a disabled button does nothing.
            edit->AnyEditExit();
            edit->OkBtn->click();
        });
    }

    // The project window's command with the dialog worked by steps and
    // closed by the button given.
    void EditParams(const std::function<void()>& steps, QPushButton* close)
    {
        // Capturing by reference works because the command below returns only after the dialog is
        // closed, so the arguments outlive the queued function.
        QTimer::singleShot(0, [&] {
            steps();
            close->click();
        });
        window->PEditParamsItemClick();
    }

    TMDIChild* window = nullptr;
    VQuirnRecord* record = nullptr;
    TRecordParamsForm* form = nullptr;
    TRecordParamEditForm* edit = nullptr;
};

// Add, a name typed and Enter: the parameter is taken, whether Enter comes
// in the name field or, after Tab and a value, in the value field.
TEST_F(RecordParamsFormTest, EnterInEitherFieldOfAddTakesTheParameter)
{
    const struct {
        const char* what;
        const char* keys;  // Tab and Enter as \t and \r
    } cases[] = {
        {"Enter in the name", "Room\r"},
        {"Enter in the value", "Hall\t2\r"},
    };
    EditParams(
        [&] {
            for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                WhenModal(edit, [&] {
                    edit->activateWindow();
                    // The keys go to the dialog's window and from there to the field with the
                    // focus, so typing must wait until the name field has it.
                    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == edit->NameEdit; }));
                    for (const char* k = c.keys; *k; ++k) {
                        if (*k == '\t')
                            QTest::keyClick(edit->windowHandle(), Qt::Key_Tab);
                        else if (*k == '\r')
                            QTest::keyClick(edit->windowHandle(), Qt::Key_Return);
                        else
                            QTest::keyClick(edit->windowHandle(), *k);
                    }
                    // If Enter did not close the dialog, it is closed here. Otherwise AddBtnClick
                    // would never return and the test would hang instead of failing.
                    if (edit->Visible()) edit->SetModalResult(mrAbort);
                });
                form->AddBtnClick();
            }
        },
        form->OkBtn);
    // Both cases run in one session of the dialog, so both additions appear, in order. The name
    // without a value is kept with an empty one.
    EXPECT_EQ(Params(record->Info), (std::vector<std::string>{"Place=Hall A", "Load=50 %", "Room=", "Hall=2"}));
}

TEST_F(RecordParamsFormTest, AddReplacesAnExistingNameAndOkKeepsTheChanges)
{
    EditParams(
        [&] {
            EXPECT_EQ(form->ParamsStringGrid->rowCount(), 2);
            EXPECT_EQ(form->ParamsStringGrid->item(1, 1)->text(), "50 %");
            // "Load" exists already, so its value is replaced in its place. Only the next name
            // adds a row, which gives the 3 rows checked below.
            AnswerEdit("Load", "75 %");
            form->AddBtnClick();
            AnswerEdit("Operator", "J. Nowak");
            form->AddBtnClick();
            // An empty name adds nothing.
            QTimer::singleShot(0, [&] { edit->CancelBtn->click(); });
            form->AddBtnClick();
            EXPECT_EQ(form->ParamsStringGrid->rowCount(), 3);
        },
        form->OkBtn);
    EXPECT_EQ(Params(record->Info), (std::vector<std::string>{"Place=Hall A", "Load=75 %", "Operator=J. Nowak"}));
    EXPECT_TRUE(window->Modified);
}

TEST_F(RecordParamsFormTest, CancelLeavesTheRecordUnchanged)
{
    // Adding, removing and the data set each change the dialog's list; Cancel must drop all three
    // together.
    const std::vector<std::string> before = Params(record->Info);
    EditParams(
        [&] {
            AnswerEdit("New", "1");
            form->AddBtnClick();
            form->ParamsStringGrid->setCurrentCell(0, 0);
            form->RemoveBtnClick();
            form->DataSet1BtnClick();
        },
        form->CancelBtn);
    EXPECT_EQ(Params(record->Info), before);
    EXPECT_FALSE(window->Modified);
}

TEST_F(RecordParamsFormTest, DataSetOneLeavesTheFourReportNames)
{
    EditParams([&] { form->DataSet1BtnClick(); }, form->OkBtn);
    // The set replaces the old parameters and leaves each value empty. The literals are split
    // after the \x escapes because a hex escape takes in all hex digits that follow, and the next
    // letters, d and e, are such digits.
    EXPECT_EQ(Params(record->Info), (std::vector<std::string>{"Miejsce=", "Nazwa_urz\xC4\x85" "dzenia=", "Informacje=",
                                                               "Obci\xC4\x85\xC5\xBC" "enie="}));
}

TEST_F(RecordParamsFormTest, EmptyRecordEnablesOnlyAdd)
{
    record->Info.ClearParams();
    EditParams(
        [&] {
            // The grid keeps one blank row when there are no parameters, so the row count alone
            // does not tell an empty list; the disabled grid does.
            EXPECT_EQ(form->ParamsStringGrid->rowCount(), 1);
            EXPECT_EQ(form->ParamsStringGrid->item(0, 0)->text(), "");
            EXPECT_FALSE(form->ParamsStringGrid->isEnabled());
            EXPECT_TRUE(form->AddBtn->isEnabled());
            EXPECT_FALSE(form->RemoveBtn->isEnabled());
            EXPECT_FALSE(form->EditBtn->isEnabled());
            EXPECT_FALSE(form->ClearBtn->isEnabled());
        },
        form->CancelBtn);
}

TEST_F(RecordParamsFormTest, EditDialogNeedsANameAndEditsOnlyTheValueOfOne)
{
    // Without a name OK stays off and the dialog open.
    std::string name, value;
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        edit->ValueEdit->setText("v");
        edit->AnyEditExit();
        // The name is still empty, so this click must have no effect. The second click, after a
        // name is set, closes the dialog.
        edit->OkBtn->click();
        stillOpen = edit->Visible() && !edit->OkBtn->isEnabled();
        edit->NameEdit->setText("n");
        edit->AnyEditExit();
        edit->OkBtn->click();
    });
    EXPECT_TRUE(edit->Execute(name, value, true));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(name, "n");
    EXPECT_EQ(value, "v");

    // Edit: the name is locked, the value changes.
    EditParams(
        [&] {
            // Row 1 is "Load". Edit works on the grid's current row, so it has to be chosen first.
            form->ParamsStringGrid->setCurrentCell(1, 0);
            // Queued from within the steps, this runs in the inner loop of the edit dialog, which
            // EditBtnClick opens on top of the first one.
            QTimer::singleShot(0, [&] {
                EXPECT_FALSE(edit->NameEdit->isEnabled());
                EXPECT_EQ(edit->NameEdit->text(), "Load");
                edit->ValueEdit->setText("90 %");
                edit->OkBtn->click();
            });
            form->EditBtnClick();
        },
        form->OkBtn);
    EXPECT_EQ(Params(record->Info), (std::vector<std::string>{"Place=Hall A", "Load=90 %"}));
}

TEST_F(RecordParamsFormTest, InPlaceEditsChangeOnlyValuesAndRefuseWhatDoesNotFit)
{
    EditParams(
        [&] {
            QTableWidget* grid = form->ParamsStringGrid;
            EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);
            EXPECT_TRUE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
            // Changing the cell's text is enough: the grid's change handler carries it into the
            // dialog's Info.
            grid->item(0, 1)->setText("Hall B");
            EXPECT_EQ(form->Info.GetParamValue(0), "Hall B");
            // A value the 10240-byte text has no room for: refused with a beep.
            grid->item(1, 1)->setText(QString(RecordParamsSize, 'x'));
            EXPECT_EQ(services.Beeps, 1);
            EXPECT_EQ(form->Info.GetParamValue(1), "50 %");
            // A refused value is also taken back in the cell, so the grid never differs from Info
            // here.
            EXPECT_EQ(grid->item(1, 1)->text(), "50 %");
            AnswerEdit("Long", std::string(RecordParamsSize, 'y'));
            form->AddBtnClick();
            // The beeps add up over the test: one for the cell, one for the refused addition,
            // which leaves the count at 2 parameters.
            EXPECT_EQ(services.Beeps, 2);
            EXPECT_EQ(form->Info.GetParamCount(), 2);
        },
        form->OkBtn);
    EXPECT_EQ(Params(record->Info), (std::vector<std::string>{"Place=Hall B", "Load=50 %"}));
}

}  // namespace
