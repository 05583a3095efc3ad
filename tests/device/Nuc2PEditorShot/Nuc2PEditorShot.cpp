// The two-point correction editor on a real display after a generator run
// on the camera simulator's flat fields: the gain and offset maps with the
// planted defects in their class colours and the two listed by the camera
// in red, for a person to look at:
// usage quirn_nuc2p_editor_shot <out.png> <work folder>.
// Fails when a planted defect is not classed or the picture is not saved.
#include <QTimer>

#include <cstdio>

#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "device/Nuc2PDataForm.h"
#include "platform/base/UserInterface.h"
#include "platform/forms/Application.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/ShotSetup.h"
#include "tools/camsim/CamFlatField.h"

int main(int argc, char** argv)
{
    std::string out, folder;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <work folder>", {&out, &folder})) return 2;
    Shot::FreshUserFolder(folder);
    TApplication app(argc, argv, true);
    // The confirmations are answered Yes without a person.
    ScriptedServices services;
    Preferences.SetDefaults();
    AddBuiltinPalettes(Preferences);
    app.CreateForm(NUC2PDataForm);
    TNUC2PDataForm* form = NUC2PDataForm;

    const int w = 320, h = 240;
    VCamFlatField field;
    const CamBytes nuc = CamFlatFieldNuc(w, h, field);
    VNucData received;
    received.ReadTag(nuc.data());
    form->NucData = received;
    form->RawFrame = form->BufferA = CamFlatFieldFrame(w, h, field, false);
    field.Level = 1;
    form->BufferB = CamFlatFieldFrame(w, h, field, false);
    form->move(0, 0);
    form->Show();
    services.Answers = {IDYES, IDYES};
    form->MakeGainBtnClick();
    form->GenerateBtnClick();
    // The camera's own two: listed again by hand, in red.
    for (const BadPixel& p : received.BadPixels()) {
        form->NucData.AddBadPixel(p, false);
        form->PixelClasses[std::size_t(p.Index)] = pcListed;
    }
    form->AutoRange(TNUC2PDataForm::piGain);
    form->AutoRange(TNUC2PDataForm::piOffset);
    form->RefreshAll();
    form->AnyImageMouseMove(CamFlatFieldDefects(w, h)[3].X, CamFlatFieldDefects(w, h)[3].Y);

    bool classed = true;
    for (const VCamDefect& d : CamFlatFieldDefects(w, h)) classed = classed && form->PixelClass(d.Y * w + d.X) == d.Class;
    int rc = 1;
    QTimer::singleShot(800, [&] {
        const QImage shot = Shot::GrabFrame(*form);
        if (classed && !shot.isNull() && shot.save(QString::fromStdString(out))) rc = 0;
        std::printf("defects classed %d, %d bad pixels, gain readout \"%s\"\n", classed,
                    form->NucData.GetBadPixelCount(), form->GainPanel->text().toStdString().c_str());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    app.exec();
    app.DestroyForms();
    return rc;
}
