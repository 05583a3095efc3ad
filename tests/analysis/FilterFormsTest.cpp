// The filter window and the filter-matrix editor over the sample project:
// typed weights, what OK and Cancel leave in the settings and the window's
// copy, and each project window keeping its own filter choice.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "analysis/EditFilterForm.h"
#include "analysis/FilterBrowserForm.h"
#include "tests/analysis/ToolWindowSupport.h"

class FilterFormsTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        for (FilterKernel& k : Preferences.FilterKernels) k = FilterKernel();
        Application->CreateForm(FilterBrowserForm);
        Application->CreateForm(EditFilterForm);
        form = FilterBrowserForm;
        editor = EditFilterForm;
        form->ApplyLanguage();
        editor->ApplyLanguage();
        form->Show();
    }
    void TearDown() override
    {
        for (FilterKernel& k : Preferences.FilterKernels) k = FilterKernel();
        ToolWindowTest::TearDown();
    }

    // Types text into the edit of element tag and leaves it.
    void Type(int tag, const char* text)
    {
        editor->Edits[tag]->setText(text);
        editor->Edits[tag]->setModified(true);
        editor->AnyEditExit(tag);
    }

    TFilterBrowserForm* form = nullptr;
    TEditFilterForm* editor = nullptr;
};

TEST_F(FilterFormsTest, TypedWeightsAreClampedAndNonNumbersBeep)
{
    editor->Select(1);
    editor->Refresh();
    EXPECT_EQ(editor->Edits[12]->objectName(), "K22Edit");
    EXPECT_EQ(editor->Edits[5 * 1 + 3]->objectName(), "K31Edit") << "column first, then row";
    const struct {
        const char* text;
        int stored;
        int beeps;
    } cases[] = {
        {"250", 100, 0}, {"-250", -100, 0}, {" 7 ", 7, 0}, {"abc", 7, 1}, {"3.5", 7, 1}, {"", 7, 1},
        {"99999999999", 7, 1},
    };
    for (const auto& c : cases) {
        const int beeps = services.Beeps;
        Type(8, c.text);
        EXPECT_EQ(editor->Kernels[1].Weights[8], c.stored) << c.text;
        EXPECT_EQ(services.Beeps - beeps, c.beeps) << c.text;
        // A refused text stays where it was typed.
        EXPECT_EQ(editor->Edits[8]->text().toStdString(), c.beeps ? std::string(c.text) : std::to_string(c.stored));
    }
    EXPECT_EQ(editor->Kernels[0], FilterKernel()) << "only the kernel shown changes";
    editor->ClearBtnClick();
    EXPECT_EQ(editor->Kernels[1], FilterKernel());
}

TEST_F(FilterFormsTest, OkSetsTheImageFilterToTheKernelShownAndCancelChangesNothing)
{
    Select("IR000001");
    form->CalcFilterCB->setCurrentIndex(3);
    ASSERT_EQ(window->FilterSettings.TempFilter, 3);

    // The image filter is user 2: the editor opens on kernel 2, the user
    // edits kernel 3 and cancels.
    form->ShowFilterCB->setCurrentIndex(9);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(editor->Selected(), 1);
        editor->Select(2);
        Type(0, "-4");
        editor->CancelBtn->click();
    });
    form->EditBtnClick();
    EXPECT_EQ(Preferences.FilterKernels[2], FilterKernel());
    EXPECT_EQ(window->FilterSettings.ImageFilter, 9);

    // Again with OK: kernel 3 now holds the edit and is the image filter;
    // the temperature filter stays.
    QTimer::singleShot(0, [&] {
        editor->Select(2);
        editor->Refresh();
        editor->Edits[4]->setText("5");
        editor->Edits[4]->setModified(true);
        editor->OkBtn->click();  // the edit left without Enter counts
    });
    form->EditBtnClick();
    EXPECT_EQ(Preferences.FilterKernels[2].Weights[4], 5);
    EXPECT_EQ(Preferences.FilterKernels[2].Weights[12], 1);
    EXPECT_EQ(window->FilterSettings.ImageFilter, 10);
    EXPECT_EQ(window->FilterSettings.TempFilter, 3);
    EXPECT_EQ(form->ShowFilterCB->currentIndex(), 10);

    // The settings dialog's road: its own kernels in and out.
    ASSERT_TRUE(WindowRegistry.Main.EditFilterKernels);
    FilterKernel work[3];
    QTimer::singleShot(0, [&] {
        Type(24, "9");
        editor->OkBtn->click();
    });
    EXPECT_TRUE(WindowRegistry.Main.EditFilterKernels(work));
    EXPECT_EQ(work[2].Weights[24], 9);
    EXPECT_EQ(Preferences.FilterKernels[2].Weights[24], 0) << "the settings themselves stay";
}

TEST_F(FilterFormsTest, EachProjectWindowKeepsItsOwnChoice)
{
    Select("IR000001");
    form->ShowFilterCB->setCurrentIndex(2);
    form->SmoothCB->click();
    EXPECT_EQ(window->FilterSettings.ImageFilter, 2);
    EXPECT_EQ(window->FilterSettings.SmoothStretch, 1);

    const std::string second = dir.File("second.vpr");
    ASSERT_TRUE(SampleProject::Write(second));
    QPointer<TMDIChild> other = Open(second);
    QApplication::processEvents();
    for (TTreeNode* n = other->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == "IR000002") other->TreeView->setCurrentItem(n);
    QApplication::processEvents();
    WindowRegistry.Main.ActiveProjectWindow = [&] { return other.data(); };
    form->RefreshRecord();
    EXPECT_EQ(form->CalcFilterCB->currentText(), "None");
    EXPECT_EQ(form->ShowFilterCB->currentText(), "None");
    EXPECT_FALSE(form->SmoothCB->isChecked());
    form->CalcFilterCB->setCurrentIndex(4);

    WindowRegistry.Main.ActiveProjectWindow = [&] { return window.data(); };
    form->RefreshRecord();
    EXPECT_EQ(form->CalcFilterCB->currentIndex(), 0);
    EXPECT_EQ(form->ShowFilterCB->currentIndex(), 2);
    EXPECT_TRUE(form->SmoothCB->isChecked());
    EXPECT_EQ(other->FilterSettings.TempFilter, 4);
    EXPECT_EQ(other->FilterSettings.ImageFilter, 0);

    // Without a project window the controls are empty and a change writes nothing.
    NoProjectWindow();
    form->RefreshRecord();
    EXPECT_FALSE(form->CalcFilterCB->isEnabled());
    EXPECT_EQ(form->CalcFilterCB->currentIndex(), -1);
    EXPECT_TRUE(form->EditBtn->isEnabled());
    form->CalcFilterCBChange();
    form->SmoothCBClick();
    EXPECT_EQ(window->FilterSettings.SmoothStretch, 1);
}
