// The calibration editor on a real display with a curve made from seven
// points; a picture of the screen is saved for a person to look at:
// usage quirn_calib_editor_shot <out.png> <user folder>.
// Fails when the table could not be made or the picture not saved.
#include <QCoreApplication>

#include <cstdio>

#include "device/CPointFromDeviceForm.h"
#include "device/CalibParamsForm.h"
#include "device/CalibPointForm.h"
#include "device/CalibTable.h"
#include "device/RecalcCalibParamsForm.h"
#include "platform/forms/Application.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/ShotSetup.h"

int main(int argc, char** argv)
{
    std::string out, folder;
    if (!Shot::ParseArguments(argc, argv, "<out.png> <user folder>", {&out, &folder})) return 2;
    Shot::FreshUserFolder(folder);
    TApplication app(argc, argv, false);
    ScriptedServices services;
    app.CreateForm(CalibParamsForm);
    app.CreateForm(CalibPointForm);
    app.CreateForm(CPointFromDeviceForm);
    app.CreateForm(RecalcCalibParamsForm);

    TCalibParamsForm* form = CalibParamsForm;
    VCalib& c = form->Calib;
    c.Model = 1;
    c.Range = 0;
    c.Lens = 1;
    c.VFid0 = 3.85f;
    c.VSkim0 = 2.4f;
    c.TMin = -20;
    c.TMax = 250;
    c.NucLevel = 8192;
    c.PLen = 0.95f;
    c.AAtm = 0.006f;
    c.BAtm = -0.05f;
    // A radiometric curve: the signal grows faster than the temperature.
    const CalibPoint points[] = {{-20, 9000, 24.1f, 25.3f, 26.0f}, {0, 11800}, {25, 15600}, {60, 22100},
                                 {100, 30900},                     {160, 46300}, {250, 63000}};
    form->PointCount = 0;
    for (const CalibPoint& p : points) form->Points[form->PointCount++] = p;
    if (!MakeCalibTable(form->Points, form->PointCount, c.Table)) return 1;
    form->move(0, 0);
    form->Show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    if (!Shot::GrabScreen(out)) return 1;
    std::printf("calibration editor: %s\n", out.c_str());
    app.DestroyForms();
    return 0;
}
