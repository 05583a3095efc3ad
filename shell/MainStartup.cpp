// The main window's first showing, the global timer and the window layout.
#include <QAction>
#include <QActionGroup>

#include <algorithm>
#include <cstdint>

#include "analysis/VoiceMemoForm.h"
#include "camera/AlarmMessageForm.h"
#include "camera/AlarmsForm.h"
#include "camera/QM2ConnectForm.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/Globals.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NameTables.h"
#include "output/ExportAviForm.h"
#include "output/PicturePropertiesForm.h"
#include "output/PrintPropertiesForm.h"
#include "platform/base/Clock.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/base/Folders.h"
#include "platform/base/WorkArea.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Services.h"
#include "platform/forms/StatusBar.h"
#include "platform/gfx/Canvas.h"
#include "shell/AboutForm.h"
#include "shell/MainForm.h"
#include "shell/ScanDetailsForm.h"
#include "shell/SelectRecordForm.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"

namespace {

std::string Text(int id) { return LanguageText(id); }

}  // namespace

void TMainForm::FormShow()
{
    if (shown_) return;
    shown_ = true;
    GlobalTimer.SetEnabled(true);

    // The language file is built from its source in the program folder; it
    // is written to the user folder, so a read-only program folder is fine.
    std::string source = ProgramFolder + "lang/QUIRN.lang.src";
    std::string languageFile = UserDirectory() + "QUIRN.lang";
    if (FileExists(source)) {
        if (LanguageList.LoadFromFile(source, false)) LanguageList.SaveToFile(languageFile);
        LanguageList.Clear();
    }
    if (!LanguageList.LoadFromFile(languageFile)) {
        Services().Messages().MessageBox("Language file not found or corrupted !\rApplication could not run !", "QUIRN",
                                         MB_OK | MB_ICONSTOP);
        StartupFailed = true;
        return;
    }

    auto* group = new QActionGroup(OptionsLanguageItem);
    group->setExclusive(true);
    for (int i = 0; i < LanguageList.GetLangCount(); ++i) {
        const char* name = LanguageList.GetLangName(i);
        QAction* item = OptionsLanguageItem->addAction(QString::fromUtf8(name ? name : ""));
        item->setData(i);
        item->setCheckable(true);
        item->setActionGroup(group);
        Bind(item, &QAction::triggered, this, [this, item](bool) { OptionsLanguageAnyItemClick(item); });
    }

    if (AboutForm) AboutForm->ShowModal();
    ApplyLanguage();
    AddBuiltinPalettes(Preferences, PaletteImageList.Count(), [this](int i, TColor* colours) {
        TBitmap image;
        PaletteImageList.GetBitmap(i, &image);
        for (int k = 0; k < PaletteEntry::ColourCount; ++k) colours[k] = image.Canvas()->Pixel(k, 0);
    });
    // No project window yet: the project commands start disabled.
    RefreshMenu();
    Started = true;
}

std::string TMainForm::ClockText() const { return FormatDateTime("yyyy-mm-dd, dddd, hh:nn:ss", Now()) + " "; }

void TMainForm::GlobalTimerTimer()
{
    ++GlobalTickCount;
    if (StartupFailed) Close();
    if (AboutForm && AboutForm->Visible()) AboutForm->Refresh();
    if (!FirstTickDone && Started) {
        // Set first: a tick arriving inside a dialog of the work must not repeat it.
        FirstTickDone = true;
        FirstTickWork();
    }
    // Playback has no timer of its own: the active project window steps here.
    if (TMDIChild* window = ActiveProjectWindow()) window->PlaySequenceStep();
    // The other windows' periodic work, in its fixed order.
    WindowRegistry.RunTickOperations();
    if (GlobalTickCount % 20 == 0) StatusBar->SetPanelText(2, ClockText());
}

void TMainForm::FirstTickWork()
{
    const auto& general = Preferences.GeneralPrefs;
    const auto& security = Preferences.SecurityPrefs;
    if (general.LoadToolWinPos) LoadWindowLayout();
    if (general.AlwaysMaximize) showMaximized();
    if (security.AskOnRun && security.HasPassword()) {
        if (AskPassword() != 1) {
            Services().Messages().MessageBox(Text(123029), "QUIRN", MB_OK | MB_ICONSTOP);
            Close();
            return;
        }
    }
    if (CommandLine.empty()) return;
    int result = 1;
    if (!security.AskOnRun && security.AskOnOpen && security.HasPassword()) {
        result = AskPassword();
        if (result == 3) Services().Messages().MessageBox(Text(123079), "QUIRN", MB_OK | MB_ICONSTOP);
    }
    if (result == 1) OpenFileList(CommandLine);
}

int TMainForm::AskPassword()
{
    if (!PasswordQuestion) return 2;
    return PasswordQuestion();
}

namespace {

// A stored placement as an outer rectangle on the screens of this run.
TRect PlacedBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    return PlaceStoredBounds(left, top, width, height, Services().System().WorkAreas());
}

}  // namespace

// The layout keeps outer rectangles, frame included, both ways, so a start,
// an exit and a start give the same place.
void TMainForm::LoadWindowLayout()
{
    const WindowPlacement& main = Preferences.WindowLayoutPrefs[0];
    SetBounds(PlacedBounds(main.Left, main.Top, main.Width, main.Height));
    if (main.Maximized) showMaximized();
    for (int i = 1; i < WindowLayoutCount; ++i) {
        TForm* window = WindowRegistry.LayoutWindow(i);
        if (!window) continue;
        const WindowPlacement& p = Preferences.WindowLayoutPrefs[i];
        // Only the photo preview keeps a size of its own (entry 7); the
        // others move at the size they have.
        if (i == 6) {
            window->SetBounds(PlacedBounds(p.Left, p.Top, p.Width, p.Height));
        } else {
            const TRect now = window->BoundsRect();
            const TRect placed = PlacedBounds(p.Left, p.Top, now.Width(), now.Height());
            window->move(placed.left, placed.top);
        }
        window->SetVisible(p.Visible != 0);
    }
}

void TMainForm::SaveWindowLayout()
{
    auto store = [](WindowPlacement& p, const TRect& r) {
        p.Left = r.left;
        p.Top = r.top;
        p.Width = r.Width();
        p.Height = r.Height();
    };
    WindowPlacement& main = Preferences.WindowLayoutPrefs[0];
    if (!isMaximized() && !isMinimized()) store(main, BoundsRect());
    main.Maximized = isMaximized() ? 1 : 0;
    main.Visible = 1;
    for (int i = 1; i < WindowLayoutCount; ++i) {
        TForm* window = WindowRegistry.LayoutWindow(i);
        if (!window) continue;
        WindowPlacement& p = Preferences.WindowLayoutPrefs[i];
        store(p, window->BoundsRect());
        p.Maximized = 0;
        p.Visible = window->Visible() ? 1 : 0;
    }
}

namespace {

struct MenuText {
    int id;
    QMenu* TMainForm::*menu;
    QAction* TMainForm::*action;
};

}  // namespace

void TMainForm::ApplyLanguage()
{
    int language = Preferences.Language;
    if (language < 0) return;
    ApplyLanguageToNameTables(language);
    // Captions (K = 1) and hints (K = 2) of the menu items built so far.
    static const MenuText texts[] = {
        {101000, &TMainForm::FileItem, nullptr},
        {101010, nullptr, &TMainForm::FileNewItem},
        {101020, nullptr, &TMainForm::FileOpenItem},
        {101030, nullptr, &TMainForm::FileCloseItem},
        {101040, nullptr, &TMainForm::FileSaveItem},
        {101050, nullptr, &TMainForm::FileSaveAsItem},
        {101070, nullptr, &TMainForm::FilePrintItem},
        {101810, nullptr, &TMainForm::FileExportAviItem},
        {101990, nullptr, &TMainForm::FileExitItem},
        {103000, &TMainForm::ViewItem, nullptr},
        {103470, nullptr, &TMainForm::ViewVoiceMemoItem},
        {108000, &TMainForm::OptionsItem, nullptr},
        {108300, &TMainForm::OptionsLanguageItem, nullptr},
        {111000, &TMainForm::WindowItem, nullptr},
        {112000, &TMainForm::HelpItem, nullptr},
        {112600, nullptr, &TMainForm::HelpAboutItem},
        {113000, &TMainForm::ServiceItem, nullptr},
        {113500, nullptr, &TMainForm::ServiceShowFileItem},
    };
    for (const auto& t : texts) {
        QAction* action = t.menu ? (this->*t.menu)->menuAction() : this->*t.action;
        action->setText(QString::fromStdString(Text(t.id + 1)));
        action->setStatusTip(QString::fromStdString(Text(t.id + 2)));
    }
    RefreshOpenedFile();
    for (TMDIChild* window : ProjectWindows()) window->ApplyLanguage();
    if (AboutForm) AboutForm->ApplyLanguage();
    if (PrintPropertiesForm) PrintPropertiesForm->ApplyLanguage();
    if (PicturePropertiesForm) PicturePropertiesForm->ApplyLanguage();
    if (ExportAviForm) ExportAviForm->ApplyLanguage();
    if (SelectRecordForm) SelectRecordForm->ApplyLanguage();
    if (ScanDetailsForm) ScanDetailsForm->ApplyLanguage();
    if (VoiceMemoForm) VoiceMemoForm->ApplyLanguage();
    if (AlarmsForm) AlarmsForm->ApplyLanguage();
    if (AlarmMessageForm) AlarmMessageForm->ApplyLanguage();
}

void TMainForm::OptionsLanguageAnyItemClick(QAction* item)
{
    int language = item->data().toInt();
    if (language < 0 || language >= LanguageList.GetLangCount()) return;
    Preferences.Language = language;
    ApplyLanguage();
    RefreshMenu();
}

void TMainForm::RefreshAll()
{
    WriteLog("MainForm->RefreshAll()");
    WindowRegistry.RefreshRecordWindows(RecordRefreshOrder::RefreshAll);
    for (TMDIChild* window : ProjectWindows()) window->Refresh(rfRefreshAll);
}

void TMainForm::RefreshMenu()
{
    WriteLog("MainForm->RefreshMenu()");
    const auto items = OptionsLanguageItem->actions();
    for (int i = 0; i < items.size(); ++i) items[i]->setChecked(i == Preferences.Language);
    bool project = ActiveProjectWindow() != nullptr;
    for (QAction* item : {FileCloseItem, FileSaveItem, FileSaveAsItem}) item->setEnabled(project);
    const VQuirnRecord* selected = project ? ActiveProjectWindow()->GetSelectedRecord() : nullptr;
    FilePrintItem->setEnabled(selected != nullptr);
    FileExportAviItem->setEnabled(selected && selected->Frames.GetCount() >= 2);
    ViewVoiceMemoItem->setChecked(VoiceMemoForm && VoiceMemoForm->Visible());
    DeviceQM2WindowItem->setChecked(QM2ConnectForm && QM2ConnectForm->Visible());
}
