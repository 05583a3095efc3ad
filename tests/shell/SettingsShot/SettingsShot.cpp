// The settings dialog on a real display in both languages of the marked
// language fixture, each saved as a picture of the screen for a person to
// look at: usage quirn_settings_shot <out folder> <language source>.
// Fails when a picture could not be saved.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "shell/EnvironmentForm.h"
#include "tests/support/ShotSetup.h"
#include "tools/LanguageFixture.h"

namespace {

bool Grab(const std::string& file)
{
    QApplication::processEvents();
    const bool saved = Shot::GrabScreen(file);
    std::printf("%s: %s\n", saved ? "screenshot" : "not saved", file.c_str());
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string out, language;
    if (!Shot::ParseArguments(argc, argv, "<out folder> <language source>", {&out, &language})) return 2;
    std::ifstream in(language, std::ios::binary);
    const std::string english((std::istreambuf_iterator<char>(in)), {});
    const std::string fixture = out + "/quirn-settings-languages.src";
    std::ofstream(fixture, std::ios::binary) << AddMarkedLanguage(english);

    Shot::TProjectShot shot(argc, argv, fixture);
    std::snprintf(Preferences.DeviceConfigFolder, sizeof Preferences.DeviceConfigFolder, "%s", "/srv/quirn/devices");
    FollowSettingsLanguage();
    if (LanguageList.GetLangCount() != 2) return 1;
    Application->CreateForm(EnvironmentForm);
    EnvironmentForm->move(20, 20);

    int failures = 0;
    QTimer::singleShot(500, [&] {
        const struct {
            int language;
            QWidget* page;
            const char* name;
        } shots[] = {{0, EnvironmentForm->PreferencesSheet, "general"},
                     {0, EnvironmentForm->VisualisationSheet, "palettes"},
                     {1, EnvironmentForm->PreferencesSheet, "general-marked"},
                     {1, EnvironmentForm->ServiceSheet, "service-marked"}};
        for (const auto& shot : shots) {
            Preferences.Language = shot.language;
            EnvironmentForm->ApplyLanguage();
            EnvironmentForm->PageControl->setCurrentWidget(shot.page);
            EnvironmentForm->Show();
            failures += !Grab(out + "/quirn-settings-" + shot.name + ".png");
            EnvironmentForm->Hide();
        }
        QCoreApplication::exit(0);
    });
    shot.App.exec();
    Application->DestroyForms();
    return failures == 0 ? 0 : 1;
}
