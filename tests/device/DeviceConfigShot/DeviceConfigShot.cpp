// The device configuration window's Range Config page on a real display,
// filled with the simulator's configuration profile: a picture of the
// calibration curve above one of the gain map with its readout and the
// bad-pixel table, for a person to look at:
// usage quirn_device_config_shot <out.png> <work folder> <language source>.
// Fails when a range configuration is missing or the picture is not saved.
#include <QPainter>
#include <QTimer>

#include <cstdio>

#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "device/DeviceConfigForm.h"
#include "device/DeviceParamsForm.h"
#include "platform/forms/Application.h"
#include "tests/support/ShotSetup.h"
#include "tools/camsim/CamConfig.h"

namespace {

VDeviceConfig SimulatorConfig()
{
    VCamProfile profile;
    CamProfileFor(5, &profile);
    MakeConfigProfile(&profile);
    VDeviceConfig config;
    config.DeviceParams = profile.Params;
    for (int range = 0; range < 2; ++range)
        for (int resolution = 0; resolution < 3; ++resolution) {
            VRangeConfig r;
            r.MeasureConfig.RangeIdx = range;
            r.MeasureConfig.LensIdx = 0;
            r.MeasureConfig.Resolution = resolution;
            const CamBytes calib = CamRangeCalib(profile, r.MeasureConfig);
            const CamBytes nuc = CamRangeNuc(profile, r.MeasureConfig);
            r.Calib.ReadTag(calib.data());
            r.NucData.ReadTag(nuc.data());
            config.AddRange(&r);
        }
    return config;
}

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder> <language source>", args)) return 2;
    Shot::FreshUserFolder(args.Folder);
    TApplication app(argc, argv, true);
    Preferences.SetDefaults();
    AddBuiltinPalettes(Preferences);
    app.CreateForm(DeviceParamsForm);
    app.CreateForm(DeviceConfigForm);
    TDeviceConfigForm* form = DeviceConfigForm;
    form->DeviceConfig = SimulatorConfig();
    form->move(10, 10);
    form->Show();
    form->PageControl->setCurrentWidget(form->RangeConfigSheet);
    // The upper range: its curve climbs more gently.
    form->RangeComboBox->setCurrentIndex(1);
    form->AnyComboBoxChange(form->RangeComboBox);

    int rc = 1;
    QImage curve;
    QTimer::singleShot(800, [&] {
        curve = Shot::GrabFrame(*form);
        form->RangePageControl->setCurrentWidget(form->TabSheet1);
        form->GainAutoBtnClick();
        QTimer::singleShot(600, [&] {
            // The mouse on the middle bad pixel: its gain reads red.
            const int w = form->PixelsMapPaintBox->Width(), h = form->PixelsMapPaintBox->Height();
            form->PixelsMapPaintBoxMouseMove(w / 2, h / 2 - 240 / 2 + 240 / 3 + 1);
            QTimer::singleShot(600, [&] {
                const QImage map = Shot::GrabFrame(*form);
                const bool filled = form->GetSelectedRange() && form->BPTableStringGrid->rowCount() == 4;
                if (filled && !curve.isNull() && !map.isNull()) {
                    QImage both(std::max(curve.width(), map.width()), curve.height() + map.height(),
                                QImage::Format_RGB32);
                    both.fill(Qt::white);
                    QPainter p(&both);
                    p.drawImage(0, 0, curve);
                    p.drawImage(0, curve.height(), map);
                    p.end();
                    if (both.save(QString::fromStdString(args.Out))) rc = 0;
                }
                std::printf("range configuration shown %d, gain readout \"%s\"\n", filled,
                            form->GainValuePanel->text().toStdString().c_str());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        });
    });
    app.exec();
    app.DestroyForms();
    return rc;
}
