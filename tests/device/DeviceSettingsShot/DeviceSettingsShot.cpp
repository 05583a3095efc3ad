// The camera settings dialog on a real display, filled with what the camera
// simulator answers for its present camera: six of its tabs side by side in
// one picture, for a person to look at:
// usage quirn_device_settings_shot <out.png> <work folder>.
// Fails when the simulator gives no settings or the picture is not saved.
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "device/CursorsForm.h"
#include "device/DeviceSettingsForm.h"
#include "platform/forms/Application.h"
#include "tests/support/ShotSetup.h"
#include "tools/camsim/CamCamera.h"

namespace {

// The simulator's answer to the settings order.
bool SimulatorSettings(VDeviceParams& params, VDeviceSettings& settings)
{
    VCamProfile profile;
    if (!CamProfileFor(71, &profile)) return false;
    VCamCamera camera(profile);
    std::uint8_t order[8];
    // The order is a bare header: its length of 8 counts the header itself, so no body follows.
    TagPutHeader(order, 8, Tag::ORD_GETDEVICESETTINGS, 8);
    std::vector<VCamReply> replies;
    camera.Order(order, 8, 0, replies);
    params = profile.Params;
    // Exactly one reply must have come before the first is read; with none, the && stops short of
    // indexing an empty vector. The parameters are filled in even when this fails, so the caller
    // has to go by the result.
    return replies.size() == 1 && settings.ReadTag(replies[0].Element.data());
}

}  // namespace

int main(int argc, char** argv)
{
    std::string out, folder;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder>", {&out, &folder})) return 2;
    Shot::FreshUserFolder(folder);
    TApplication app(argc, argv, true);
    Preferences.SetDefaults();
    AddBuiltinPalettes(Preferences);
    app.CreateForm(DeviceSettingsForm);
    app.CreateForm(CursorsForm);
    TDeviceSettingsForm* form = DeviceSettingsForm;
    // The settings go in before the form is shown, so its first showing already fills the controls
    // from them.
    if (!SimulatorSettings(form->DeviceParams, form->Settings)) {
        std::fprintf(stderr, "no settings from the simulator\n");
        return 1;
    }
    form->move(10, 10);
    form->resize(540, 420);
    form->Show();

    QWidget* const sheets[] = {form->MeasureSheet, form->ParamsSheet, form->ImageSheet,
                               form->OSDSheet,     form->NetworkSheet, form->ClockSheet};
    std::vector<QImage> pictures;
    // Stays a failure until the picture has been saved, so every other way out of the event loop
    // returns 1.
    int rc = 1;
    // Each call picks a sheet and leaves the grab to a timer, so the event loop can paint the tab
    // in between. The lambda refers to itself and to the locals by reference, which holds because
    // they outlive app.exec(); k is copied into the timer's lambda, as this call has returned by
    // then.
    std::function<void(std::size_t)> next = [&](std::size_t k) {
        if (k < std::size(sheets)) {
            form->PageControl->setCurrentWidget(sheets[k]);
            QTimer::singleShot(500, [&, k] {
                pictures.push_back(Shot::GrabFrame(*form));
                next(k + 1);
            });
            return;
        }
        const QImage& first = pictures.front();
        // Three columns by two rows, each cell the size of the first picture: index 4 lands in
        // column 1, row 1.
        QImage all(3 * first.width(), 2 * first.height(), QImage::Format_RGB32);
        all.fill(Qt::white);
        QPainter p(&all);
        bool grabbed = true;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            // A failed grab leaves its cell white and the remaining sheets are still drawn, but
            // the result is not saved.
            grabbed &= !pictures[i].isNull();
            p.drawImage(int(i % 3) * first.width(), int(i / 3) * first.height(), pictures[i]);
        }
        // The painter has to let go of the image before it is saved.
        p.end();
        if (grabbed && all.save(QString::fromStdString(out))) rc = 0;
        std::printf("settings of camera %d shown, address %s.%s.%s.%s\n", int(form->DeviceParams.DeviceType),
                    form->NetworkAddressEdits[0]->text().toStdString().c_str(),
                    form->NetworkAddressEdits[1]->text().toStdString().c_str(),
                    form->NetworkAddressEdits[2]->text().toStdString().c_str(),
                    form->NetworkAddressEdits[3]->text().toStdString().c_str());
        std::fflush(stdout);
        // This only ends the event loop; the exit code of the program is rc.
        QCoreApplication::exit(0);
    };
    QTimer::singleShot(300, [&] { next(0); });
    app.exec();
    app.DestroyForms();
    return rc;
}
