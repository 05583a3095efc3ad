// The settings dialog: a working copy that only Apply and OK make live,
// palettes, sensor lists, the database folder, and settings files.
#include <QTimer>

#include <cstring>
#include <filesystem>

#include "core/settings/BuiltinPalettes.h"
#include "platform/base/TextCodec.h"
#include "platform/forms/PaintBox.h"
#include "platform/gfx/Graphics.h"
#include "shell/MainMenuTable.h"
#include "shell/EnvironmentForm.h"
#include "tests/shell/ShellFixture.h"
#include "tools/LanguageFixture.h"

namespace {

// Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the helper
// raises it by hand. Handlers tied to either signal then run as they would for a real pick.
void Choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Each test starts the program, scripts the answers in the queues and then drives the real dialog
// through RunDialog. Checks made inside act see the working copy, and checks after RunDialog
// returns see what became live.
class EnvironmentTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Written before Start so that the program finds a second language when it comes up; the
        // tests choose it as index 1.
        program.Write("lang/QUIRN.lang.src", AddMarkedLanguage(LanguageSource()));
        Start(12);
        form = EnvironmentForm;
        ASSERT_TRUE(form);
        // The palette editor answers as the queue says: OK renames the palette.
        WindowRegistry.Main.EditPalette = [this](PaletteEntry& entry, const std::vector<PaletteEntry>&) {
            // The entry is copied before the rename below, so edited holds the id and name the
            // dialog proposed, not the name "edited".
            edited.push_back(entry);
            // An empty queue counts as Cancel, so a test that forgets an answer gets no new
            // palette rather than an exception.
            const bool ok = !editorAnswers.empty() && editorAnswers.front();
            if (!editorAnswers.empty()) editorAnswers.pop_front();
            if (ok) WriteTextField(entry.Name, PaletteEntry::NameSize, "edited");
            return ok;
        };
    }

    // Runs the settings command; inside the dialog, act runs and then the
    // button ends it.
    void RunDialog(const std::function<void()>& act, QPushButton* TEnvironmentForm::*button)
    {
        // Queued before the command runs, because the command does not return until the dialog
        // closes; the timer fires inside the dialog's own event loop. The captures by reference
        // hold for the same reason: act and button outlive the dialog.
        QTimer::singleShot(0, [&] {
            act();
            (form->*button)->click();
        });
        MainForm->RunMenuItem(*FindMainItem("OptionsSettingsItem"), 0);
    }

    // Every control of the dialog changed once.
    void ChangeEverything()
    {
        // A click toggles a check box, so the result depends on the value the dialog opened with.
        // Running this again after a Cancel starts from the live values and gives the same
        // changes.
        form->LoadToolWinPosCB->click();
        form->MaximizeCB->click();
        form->SaveToolWinPosCB->click();
        form->SavePrefsCB->click();
        Choose(form->UnitCB, 2);
        Choose(form->DistUnitCB, 3);
        Choose(form->DrawUnitCB, 1);
        Choose(form->LanguageCB, 1);
        // The module is chosen before the sensor type, because the type list belongs to the
        // module. With module 1 chosen here, type 4 below ends up in SensorType4018.
        Choose(form->ExternalDeviceTypeCB, 1);
        Choose(form->ExternalCommPortCB, 5);
        Choose(form->ExternalSensorsTypeCB, 4);
        form->DatabaseEdit->setText("/somewhere");
        // Setting the text from code moves no focus, so the exit handler that takes the text into
        // the working copy is called directly.
        form->DatabaseEditExit();
        form->PltDefaultBtn->click();
    }

    // Comparing the serialised settings catches a change in whatever is saved, not just in the
    // fields a test thinks of.
    std::string LiveBytes() { return Preferences.SaveToBytes(); }

    TEnvironmentForm* form = nullptr;
    std::deque<bool> editorAnswers;
    std::vector<PaletteEntry> edited;
};

// Counts the language changes the windows see.
struct RetextCounter {
    // A bare form registered in the histogram window's place; its callback runs when the program
    // re-texts its windows. The callback holds this, so the counter must stay where it was built.
    TForm form;
    int calls = 0;
    RetextCounter() { WindowRegistry.SetLanguageWindow(LanguageWindow::Histogram, &form, [this] { ++calls; }); }
};

}  // namespace

TEST_F(EnvironmentTest, CancelDropsEveryChangeAndApplyKeepsWhatItApplied)
{
    // Taken before the dialog opens, so that after Cancel the live settings can be compared byte
    // for byte.
    const std::string live = LiveBytes();
    RunDialog([&] { ChangeEverything(); }, &TEnvironmentForm::CancelBtn);
    EXPECT_EQ(LiveBytes(), live);

    RunDialog(
        [&] {
            ChangeEverything();
            // Apply makes the working copy live while the dialog stays open. The click on
            // MaximizeCB after it toggles the working copy back to 0, and Cancel drops only that,
            // so the live value stays 1.
            form->ApplyBtn->click();
            form->MaximizeCB->click();
        },
        &TEnvironmentForm::CancelBtn);
    // Box indices are stored as they are: entry 2 of UnitCB becomes TempUnit 2, the third unit,
    // which is why OptionsShowUnit3Item is the checked menu item below.
    EXPECT_EQ(Preferences.GeneralPrefs.TempUnit, 2);
    EXPECT_EQ(Preferences.GeneralPrefs.DistUnit, 3);
    EXPECT_EQ(Preferences.GeneralPrefs.AlwaysMaximize, 1);  // the change after Apply is gone
    EXPECT_EQ(Preferences.Language, 1);
    EXPECT_EQ(Preferences.ExtSensorPrefs.DeviceType, 1);
    EXPECT_EQ(Preferences.ExtSensorPrefs.CommPort, 5);
    // The sensor type went to the field of the module chosen at the time; the other module's field
    // keeps its 0.
    EXPECT_EQ(Preferences.ExtSensorPrefs.SensorType4018, 4);
    EXPECT_EQ(Preferences.ExtSensorPrefs.SensorType4015, 0);
    EXPECT_STREQ(Preferences.DeviceConfigFolder, "/somewhere");
    // The menu follows the applied unit at once.
    EXPECT_TRUE(MainForm->MenuItem("OptionsShowUnit3Item")->isChecked());
}

TEST_F(EnvironmentTest, LanguageChangeRetextsOnceWithOkAndTwiceWithApplyThenOk)
{
    RetextCounter counter;
    RunDialog([&] { Choose(form->LanguageCB, 1); }, &TEnvironmentForm::OkBtn);
    EXPECT_EQ(counter.calls, 1);
    // The form outlives its modal run, so its button can still be read here and must carry the
    // text of the language just chosen.
    EXPECT_EQ(form->OkBtn->text(), QString::fromUtf8(LanguageList.GetText(501503, 1)));

    counter.calls = 0;
    RunDialog(
        [&] {
            Choose(form->LanguageCB, 0);
            form->ApplyBtn->click();
            // The dialog's own texts changed, and the boxes still show the working copy.
            EXPECT_EQ(form->OkBtn->text(), QString::fromUtf8(LanguageList.GetText(501503, 0)));
            EXPECT_EQ(form->LanguageCB->currentIndex(), 0);
        },
        &TEnvironmentForm::OkBtn);
    // One change of language gives two calls here: Apply re-texts the windows, and the OK that
    // follows does so again even though the language is already live.
    EXPECT_EQ(counter.calls, 2);

    // Without a language change nothing is re-texted.
    counter.calls = 0;
    RunDialog([&] { Choose(form->UnitCB, 1); }, &TEnvironmentForm::OkBtn);
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(Preferences.GeneralPrefs.TempUnit, 1);
}

TEST_F(EnvironmentTest, PaletteButtonsFollowTheSelection)
{
    // Emptied before the dialog opens, because the working copy is taken from the live settings.
    Preferences.Palettes.clear();
    RunDialog(
        [&] {
            // No palettes: only New and Default, a button-face list and image.
            EXPECT_TRUE(form->PltNewBtn->isEnabled());
            EXPECT_TRUE(form->PltDefaultBtn->isEnabled());
            for (QPushButton* b : {form->PltUpBtn, form->PltDownBtn, form->PltCopyBtn, form->PltEditBtn, form->PltRemBtn})
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            form->PaletteImage->Repaint();
            // The repaint above draws into the buffer first; without it this pixel could come from
            // an earlier state.
            EXPECT_EQ(PixelToColor(form->PaletteImage->Buffer().ScanLine(10)[100]), ColorToRGB(clBtnFace));

            // New, cancelled in the editor, adds nothing; confirmed, it
            // appends the edited grey ramp under the first free user id.
            editorAnswers = {false, true};
            form->PltNewBtn->click();
            EXPECT_EQ(form->WorkPrefs.PaletteCount(), 0);
            form->PltNewBtn->click();
            ASSERT_EQ(form->WorkPrefs.PaletteCount(), 1);
            // The first proposal was cancelled and so used up no id: the second try gets 1001
            // again, as the list entry below shows.
            EXPECT_EQ(edited.front().Id, 1001);
            EXPECT_EQ(ReadTextField(edited.front().Name, PaletteEntry::NameSize), LanguageText(507019));
            // A list entry is the position counted from 1, the id padded to four digits, and the
            // name, here the one the editor wrote.
            EXPECT_EQ(form->PaletteListBox->item(0)->text(), "1) 1001: edited");
            EXPECT_EQ(form->SelectedPalette, 0);
            // The ramp spans the whole preview, as wide as the list above it.
            form->PaletteImage->Repaint();
            const int width = form->PaletteImage->Width();
            EXPECT_GE(width, form->PaletteListBox->width());
            EXPECT_EQ(PixelToColor(form->PaletteImage->Buffer().ScanLine(5)[0]), TColor(0));
            // Column x of the preview shows colour x * 256 / width in whole numbers. For a width
            // of 300 the middle is 150 * 256 / 300 = 128; for 301 it is 38400 / 301 = 127. By the
            // same rule the last column reaches 255 only when the preview is at least 256 pixels
            // wide.
            const int middle = width / 2 * 256 / width;
            EXPECT_EQ(PixelToColor(form->PaletteImage->Buffer().ScanLine(5)[width / 2]),
                      TColor(middle | middle << 8 | middle << 16));
            EXPECT_EQ(PixelToColor(form->PaletteImage->Buffer().ScanLine(5)[width - 1]), TColor(0xFFFFFF));

            // Default brings the built-in palettes back: copied, never edited or removed.
            form->PltDefaultBtn->click();
            // The count is exactly that of the built-in palettes, so Default replaces the list,
            // and the palette added above is gone.
            ASSERT_EQ(form->WorkPrefs.PaletteCount(), BuiltinPaletteCount);
            EXPECT_EQ(form->PaletteListBox->item(2)->text().toStdString(), "3) 0003: " + BuiltinPaletteName(2));
            EXPECT_EQ(form->SelectedPalette, 0);
            EXPECT_TRUE(form->PltCopyBtn->isEnabled());
            EXPECT_FALSE(form->PltEditBtn->isEnabled());
            EXPECT_FALSE(form->PltRemBtn->isEnabled());
            EXPECT_FALSE(form->PltUpBtn->isEnabled());
            EXPECT_TRUE(form->PltDownBtn->isEnabled());

            // A copy of the last one goes to the end and can be edited and removed.
            form->PaletteListBox->setCurrentRow(BuiltinPaletteCount - 1);
            // Moving the row from code is not a click, so the handler that updates the selection
            // and the buttons is called directly.
            form->PaletteListBoxClick();
            editorAnswers = {true};
            form->PltCopyBtn->click();
            ASSERT_EQ(form->WorkPrefs.PaletteCount(), BuiltinPaletteCount + 1);
            // The id 1001 is free again because Default dropped the palette that had it.
            EXPECT_EQ(form->WorkPrefs.Palettes.back().Id, 1001);
            EXPECT_TRUE(form->PltEditBtn->isEnabled());
            EXPECT_TRUE(form->PltRemBtn->isEnabled());
            EXPECT_FALSE(form->PltDownBtn->isEnabled());
            // Up moves it with the selection.
            form->PltUpBtn->click();
            EXPECT_EQ(form->SelectedPalette, BuiltinPaletteCount - 1);
            EXPECT_EQ(form->WorkPrefs.Palettes[BuiltinPaletteCount - 1].Id, 1001);
            // Puts the copy back at the end, so that the removal below takes the last entry.
            form->PltDownBtn->click();

            // Removing the last entry selects the new last one; Cancel keeps it.
            services.Answers = {IDCANCEL, IDOK};
            form->PltRemBtn->click();
            EXPECT_EQ(form->WorkPrefs.PaletteCount(), BuiltinPaletteCount + 1);
            form->PltRemBtn->click();
            EXPECT_EQ(form->WorkPrefs.PaletteCount(), BuiltinPaletteCount);
            EXPECT_EQ(form->SelectedPalette, BuiltinPaletteCount - 1);
            // The question 506039 appears twice, once for each click on Remove, the cancelled one
            // included.
            EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(506049), LanguageText(506039),
                                                            LanguageText(506039)}));
        },
        &TEnvironmentForm::CancelBtn);
    // The palettes were emptied in the live settings before the dialog opened, and Cancel keeps
    // the restored built-in ones out of them.
    EXPECT_EQ(Preferences.PaletteCount(), 0);
}

TEST_F(EnvironmentTest, WithoutTheEditorsTheirButtonsStayDisabled)
{
    // Cleared after SetUp has installed its own palette editor and before the dialog opens, so the
    // dialog comes up with no editor to call.
    WindowRegistry.Main.EditPalette = nullptr;
    WindowRegistry.Main.EditFilterKernels = nullptr;
    RunDialog(
        [&] {
            EXPECT_FALSE(form->PltNewBtn->isEnabled());
            EXPECT_FALSE(form->PltCopyBtn->isEnabled());
            EXPECT_FALSE(form->FilterMatrixBtn->isEnabled());
            EXPECT_TRUE(form->PltDefaultBtn->isEnabled());
        },
        &TEnvironmentForm::CancelBtn);
}

TEST_F(EnvironmentTest, SensorListFollowsTheModuleAndKeepsEachModulesType)
{
    // Both values are the last index of their lists, 13 of 14 entries and 6 of 7. A type carried
    // over from the first module to the second would not even fit its list.
    Preferences.ExtSensorPrefs.SensorType4015 = 13;
    Preferences.ExtSensorPrefs.SensorType4018 = 6;
    RunDialog(
        [&] {
            EXPECT_EQ(form->ExternalSensorsTypeCB->count(), 14);
            EXPECT_EQ(form->ExternalSensorsTypeCB->currentText(), QString::fromUtf8("Ni 604 (0..100°C)"));
            Choose(form->ExternalDeviceTypeCB, 1);
            EXPECT_EQ(form->ExternalSensorsTypeCB->count(), 7);
            EXPECT_EQ(form->ExternalSensorsTypeCB->currentIndex(), 6);
            Choose(form->ExternalDeviceTypeCB, 0);
            // Going to the other module and back brings 13 again, so neither switch overwrote the
            // type kept for the module it left.
            EXPECT_EQ(form->ExternalSensorsTypeCB->currentIndex(), 13);
        },
        &TEnvironmentForm::CancelBtn);
}

TEST_F(EnvironmentTest, DatabaseFolderIsCutAndChecked)
{
    RunDialog(
        [&] {
            // Cut to the field without splitting a two-byte character.
            form->DatabaseEdit->setText(QString(1022, 'a') + QString::fromUtf8("é") + "tail");
            form->DatabaseEditExit();
            // The two bytes of é would take the text to 1024 bytes, one more than the 1023 that
            // fit. Keeping only its first byte would leave broken UTF-8, so the cut falls before
            // it, at 1022.
            EXPECT_EQ(std::strlen(form->WorkPrefs.DeviceConfigFolder), 1022u);
            form->DatabaseEdit->setText(QString(1500, 'b'));
            form->DatabaseEditExit();
            // The edit shows the shortened text too, so the user sees what is really kept: 1023 of
            // the 1500 letters.
            EXPECT_EQ(form->DatabaseEdit->text(), QString(1023, 'b'));

            const std::string folder = files.Path();
            form->DatabaseEdit->setText(QString::fromStdString(folder));
            form->DatabaseEditExit();
            EXPECT_TRUE(form->DatabaseCheckBtn->isEnabled());
            form->DatabaseCheckBtn->click();
            // The check creates its test folder and removes it again; a folder left behind would
            // make the next check fail, as the step below shows.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / "~test"));
            // A folder that holds a leftover test folder cannot be tested.
            std::filesystem::create_directory(std::filesystem::path(folder) / "~test");
            form->DatabaseCheckBtn->click();
            form->DatabaseEdit->setText(QString::fromStdString(folder + "/missing"));
            form->DatabaseEditExit();
            form->DatabaseCheckBtn->click();
            // One message for each check, in order: the usable folder, the one with a leftover
            // ~test, and the missing one.
            EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LanguageText(507219), LanguageText(507229),
                                                            LanguageText(507239)}));
            form->DatabaseDeleteBtn->click();
            EXPECT_EQ(form->DatabaseEdit->text(), "");
            EXPECT_FALSE(form->DatabaseCheckBtn->isEnabled());
        },
        &TEnvironmentForm::CancelBtn);
}

TEST_F(EnvironmentTest, SettingsFilesLoadIntoTheWorkingCopyOnly)
{
    // A file whose units lie outside the boxes' lists.
    TPreferences stored;
    // 7 has no entry in the unit box. Loading must keep the number and show the box without a
    // selection, not force it into range.
    stored.GeneralPrefs.TempUnit = 7;
    stored.GeneralPrefs.DistUnit = 1;
    stored.Language = 1;
    ASSERT_TRUE(stored.SaveToFile(files.File("good.cfg")));
    files.Write("bad.cfg", "not a settings file at all");
    // Differs from the 1 in the stored file, so the checks can tell a loaded value from the live
    // one.
    Preferences.GeneralPrefs.DistUnit = 4;
    const std::string live = LiveBytes();
    RunDialog(
        [&] {
            Choose(form->DrawUnitCB, 1);
            // The file dialog takes its answer from this queue, so the answer must be there before
            // the click.
            services.FileAnswers.push_back({{files.File("bad.cfg")}});
            form->LoadBtn->click();
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(506019)});
            // The failed load left the working copy as it was.
            EXPECT_EQ(form->WorkPrefs.GeneralPrefs.ImageUnit, 1);
            EXPECT_EQ(form->WorkPrefs.GeneralPrefs.DistUnit, 4);

            services.FileAnswers.push_back({{files.File("good.cfg")}});
            form->LoadBtn->click();
            EXPECT_EQ(form->WorkPrefs.GeneralPrefs.DistUnit, 1);
            EXPECT_EQ(form->DistUnitCB->currentIndex(), 1);
            EXPECT_EQ(form->UnitCB->currentIndex(), -1);
            EXPECT_EQ(form->WorkPrefs.GeneralPrefs.TempUnit, 7);
            EXPECT_EQ(form->LanguageCB->currentIndex(), 1);
            EXPECT_EQ(LiveBytes(), live);

            // A file cut short loads what it holds whole, and says so.
            const std::string good = files.Read("good.cfg");
            // One byte short is enough to make the file count as cut.
            files.Write("cut.cfg", good.substr(0, good.size() - 1));
            // Set away from the file's 1, so that finding 1 after the load proves it was read from
            // the cut file.
            form->WorkPrefs.GeneralPrefs.DistUnit = 2;
            services.FileAnswers.push_back({{files.File("cut.cfg")}});
            form->LoadBtn->click();
            EXPECT_EQ(BoxTexts().back(), LanguageText(506059));
            EXPECT_EQ(form->WorkPrefs.GeneralPrefs.DistUnit, 1);
            EXPECT_EQ(form->WorkPrefs.AlarmLimits, AlarmLimits{});
            EXPECT_EQ(LiveBytes(), live);

            // Saving writes the working copy; a folder that cannot take the file says so.
            services.FileAnswers.push_back({{files.File("saved.cfg")}});
            form->SaveBtn->click();
            TPreferences saved;
            ASSERT_TRUE(saved.LoadFromFile(files.File("saved.cfg")));
            // The live value is still 4, so the 1 in the saved file can only come from the working
            // copy.
            EXPECT_EQ(saved.GeneralPrefs.DistUnit, 1);
            services.FileAnswers.push_back({{files.File("no/such/folder/x.cfg")}});
            form->SaveBtn->click();
            EXPECT_EQ(BoxTexts().back(), LanguageText(506029));
        },
        &TEnvironmentForm::CancelBtn);
    EXPECT_EQ(LiveBytes(), live);
}

TEST_F(EnvironmentTest, LoadingAsksForTheSetPassword)
{
    AnsiString password = "secret";
    Preferences.SecurityPrefs.SetPassword(password);
    ASSERT_TRUE(TPreferences().SaveToFile(files.File("good.cfg")));
    // Handed out one for each click on Load: 3 brings the wrong password message, 2 ends quietly,
    // and 1 lets the load go on.
    std::deque<int> answers = {3, 2, 1};
    WindowRegistry.Main.AskPassword = [&] {
        const int a = answers.front();
        answers.pop_front();
        return a;
    };
    RunDialog(
        [&] {
            // Queued once for three clicks: the first two must stop before the file dialog and
            // leave this answer for the third.
            services.FileAnswers.push_back({{files.File("good.cfg")}});
            form->LoadBtn->click();  // wrong
            form->LoadBtn->click();  // cancelled
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(1304019)});
            EXPECT_TRUE(services.FileDialogsAsked.empty());
            form->LoadBtn->click();  // right
            EXPECT_EQ(services.FileDialogsAsked.size(), 1u);
            // The loaded file holds no password, so the working copy loses its own; the live
            // password stays, because the dialog ends with Cancel.
            EXPECT_FALSE(form->WorkPrefs.SecurityPrefs.HasPassword());
        },
        &TEnvironmentForm::CancelBtn);
    EXPECT_TRUE(Preferences.SecurityPrefs.HasPassword());
}
