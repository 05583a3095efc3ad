// The "Defined areas" window and the area editor beside the sample project
// on a real display; a picture of the screen is saved for a person to look
// at: usage quirn_areas_shot <out.png> <work folder> <language source>.
// Fails when the list does not show the still image's areas or the picture
// could not be saved.
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

#include "analysis/EditAreaForm.h"
#include "analysis/SelectAreaForm.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/forms/Application.h"
#include "platform/forms/ScriptedServices.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"
#include "view/draw/BoxIcons.h"
#include "view/draw/TemperatureIcons.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <out.png> <work folder> <language source>\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1], folder = argv[2], language = argv[3];
    TApplication app(argc, argv, false);
    ScriptedServices services;
    Preferences.SetDefaults();
    AddBuiltinPalettes(Preferences);
    LanguageList.LoadFromFile(language, false);
    const std::string file = folder + "/Areas.vpr";
    std::string error;
    if (!SampleProject::Write(file, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    TImageList markerIcons(TemperatureIconWidth, TemperatureIconHeight);
    AddTemperatureIcons(markerIcons);
    TImageList boxes(BoxIconSize, BoxIconSize);
    AddBoxIcons(boxes);
    WindowRegistry.Main.TempIcons = &markerIcons;
    WindowRegistry.Main.Boxes = &boxes;
    auto* window = new TMDIChild(false, file);
    WindowRegistry.Main.ActiveProjectWindow = [window] { return window; };
    window->Create();
    window->move(0, 0);
    window->Show();
    window->resize(900, 640);
    app.CreateForm(SelectAreaForm);
    app.CreateForm(EditAreaForm);
    SelectAreaForm->ApplyLanguage();
    EditAreaForm->ApplyLanguage();
    SelectAreaForm->move(884, 40);
    SelectAreaForm->Show();
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == "IR000001") window->TreeView->setCurrentItem(n);
    // The ellipse chosen, one area hidden, so that the marks differ.
    if (VQuirnRecord* record = window->GetSelectedRecord()) {
        record->Areas.GetArea(1)->Visible = false;
        record->Areas.Selected = 3;
        window->Refresh(rfAll);
    }
    // The editor on the chosen area, beside the list.
    if (const VArea* area = window->GetSelectedArea()) EditAreaForm->Area = *area;
    EditAreaForm->Mode = 1;
    EditAreaForm->Bounds = TRect(0, 0, SampleProject::ImageWidth, SampleProject::ImageHeight);
    EditAreaForm->move(960, 300);
    EditAreaForm->Show();

    int rc = 1;
    QTimer::singleShot(1500, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        QImage image = screen ? screen->grabWindow(0).toImage() : QImage();
        const int rows = SelectAreaForm->AreasListBox->count();
        if (rows == 5 && !image.isNull() && image.save(QString::fromStdString(out))) rc = 0;
        std::printf("%d rows\n", rows);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    app.exec();
    app.DestroyForms();
    delete window;
    WindowRegistry.Clear();
    return rc;
}
