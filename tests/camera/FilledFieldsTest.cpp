// Fields that the camera's answers fill paint no selection unless the keys
// go to them, in English and in the long test language: the camera window's
// measurement parameters as frames arrive, and every page of the camera
// settings dialog as it opens and after the camera echoed what Apply sent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <string>
#include <vector>

#include "camera/QM2ConnectForm.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "device/CursorsForm.h"
#include "device/DeviceSettingsForm.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/camera/CamSimConnection.h"
#include "tests/support/CommandWalk.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LongLanguage.h"
#include "tests/support/Refusals.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WhenModal.h"
#include "tools/camsim/CamSim.h"

namespace {

// The fields of the window shown now that paint a selection though the
// keys go elsewhere, by name; the count of fields with text looked at.
std::vector<std::string> SelectedUnfocused(QWidget* window, int& looked)
{
    std::vector<std::string> found;
    QWidget* focus = window->focusWidget();
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (e->window() != window || !e->isVisible() || e->text().isEmpty()) continue;
        if (focus && (e == focus || e->isAncestorOf(focus) || focus->isAncestorOf(e))) continue;
        ++looked;
        if (!e->selectedText().isEmpty() || SelectionPixels(e) > 0) found.push_back(e->objectName().toStdString());
    }
    return found;
}

class FilledFieldsTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        AddBuiltinPalettes(Preferences);
        LoadLongLanguage();
        Preferences.Language = GetParam();
        Application->CreateForm(DeviceSettingsForm);
        Application->CreateForm(CursorsForm);
        Application->CreateForm(QM2ConnectForm);
        form = QM2ConnectForm;
        form->ApplyLanguage();
        DeviceSettingsForm->ApplyLanguage();
        ASSERT_TRUE(ConnectToCamSim(form, sim, services));
    }
    void TearDown() override
    {
        form->CloseLink();
        Pump(50);
        Application->DestroyForms();
        Preferences.Language = 0;
    }

    ScriptedServices services;
    VCamSim sim;
    TQM2ConnectForm* form = nullptr;
};

}  // namespace

TEST_P(FilledFieldsTest, OnlyTheFieldTheKeysGoToShowsASelection)
{
    form->Show();
    QApplication::setActiveWindow(form);
    QLineEdit* const params[] = {form->ParamsEmisEdit, form->ParamsDistEdit, form->ParamsTAmbEdit,
                                 form->ParamsTAtmEdit, form->ParamsRHumEdit};
    ASSERT_TRUE(WaitUntil([&] {
        for (QLineEdit* e : params)
            if (e->text().isEmpty()) return false;
        return true;
    })) << "no frame filled the measurement parameters";
    int looked = 0;
    for (QLineEdit* e : params) {
        SCOPED_TRACE(e->objectName().toStdString());
        if (e->hasFocus()) continue;
        ++looked;
        EXPECT_TRUE(e->selectedText().isEmpty());
        EXPECT_EQ(SelectionPixels(e), 0);
    }
    EXPECT_EQ(looked, 5);

    std::vector<std::string> opened, echoed;
    int pages = 0, fields = 0;
    bool done = false;
    WhenModal(DeviceSettingsForm, [&] {
        TDeviceSettingsForm* dialog = DeviceSettingsForm;
        WaitUntil([dialog] { return QApplication::activeWindow() == dialog; }, 5000);
        auto everyPage = [&](std::vector<std::string>& found) {
            for (int i = 0; i < dialog->PageControl->count(); ++i) {
                if (!dialog->PageControl->isTabEnabled(i)) continue;
                dialog->PageControl->setCurrentIndex(i);
                QApplication::processEvents();
                for (const std::string& name : SelectedUnfocused(dialog, fields))
                    found.push_back(dialog->PageControl->tabText(i).toStdString() + ": " + name);
                ++pages;
            }
        };
        everyPage(opened);
        // The camera's echo fills the open dialog again.
        dialog->PageControl->setCurrentIndex(0);
        QTest::mouseClick(dialog->ApplyBtn, Qt::LeftButton, {}, dialog->ApplyBtn->rect().center());
        EXPECT_TRUE(LinkReaches(form, lsReady));
        everyPage(echoed);
        dialog->SetModalResult(mrCancel);
        done = true;
    });
    // The dialog opens with the camera's answer.
    form->DeviceSettingsBtnClick();
    ASSERT_TRUE(WaitUntil([&] { return done && !DeviceSettingsForm->Visible(); })) << "the settings did not open";
    EXPECT_GT(pages, 2);
    EXPECT_GT(fields, 10);
    EXPECT_TRUE(opened.empty()) << opened.front();
    EXPECT_TRUE(echoed.empty()) << echoed.front();
}

// The settings dialog as the camera's answer opens it: text that is no
// value in a number field holds every button of the dialog (Apply would
// send the settings to the camera, Save... write them to a file) but those
// that discard it.
TEST_P(FilledFieldsTest, NothingActsOnRefusedTextButWhatDiscardsIt)
{
    form->Show();
    QApplication::setActiveWindow(form);
    TCommandWalk walk;
    walk.Openings(DeviceSettingsForm, "Camera settings, camera connected", [this] { form->DeviceSettingsBtnClick(); },
                  true);
    const std::string language = GetParam() ? "Long" : "English";
    walk.Print("Camera settings with a camera connected, " + language,
               "every-command-table-camera-" + language + ".md");
}

INSTANTIATE_TEST_SUITE_P(Languages, FilledFieldsTest, testing::Values(0, LongLanguage),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "Long" : "English");
                         });
