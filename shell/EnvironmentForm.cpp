/*
 * Edits a working copy of the program's settings, WorkPrefs, which FormShow takes from the global
 * Preferences. The handlers change the copy and then call Refresh, which sets the controls and
 * their enabled states from it, so the copy and not the widgets holds the truth. Where the palette
 * list itself changes, RefreshPaletteList runs first, because it rebuilds the items and corrects
 * the selection that Refresh then shows. Apply and OK copy WorkPrefs back to Preferences; Cancel
 * only closes, and the next FormShow overwrites the copy.
 */
#include "shell/EnvironmentForm.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/settings/BuiltinPalettes.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/Units.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/WidgetColour.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImageList.h"
#include "shell/MainForm.h"
#include "view/PasswordGate.h"
#include "view/WindowRegistry.h"

TEnvironmentForm* EnvironmentForm = nullptr;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A unit symbol from its fixed field, which a symbol may fill to the last byte.
std::string Symbol(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// The index a box shows for a stored code: none for a code it does not offer.
int BoxIndex(const QComboBox* box, int code) { return code >= 0 && code < box->count() ? code : -1; }

QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QLabel* Label(QWidget* parent, const char* name, const char* caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

QComboBox* Combo(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(false);
    return box;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// The list line of palette entry i: "3) 1001: name".
std::string PaletteLine(int i, const PaletteEntry& entry)
{
    // Room for the longest head: a ten-digit number and a five-digit id take 19 characters. Ids
    // are padded to four digits, so 7 shows as 0007.
    char head[32];
    std::snprintf(head, sizeof head, "%d) %04u: ", i + 1, unsigned(entry.Id));
    return head + ReadTextField(entry.Name, PaletteEntry::NameSize);
}

// A grey ramp from black to white.
PaletteEntry GreyPalette()
{
    PaletteEntry entry;
    // The same value goes into all three colour bytes: i = 16 gives 0x101010.
    for (int i = 0; i < PaletteEntry::ColourCount; ++i) entry.Colours[i] = TColor(i | (i << 8) | (i << 16));
    return entry;
}

// The name a new or copied palette starts with.
void SetNewPaletteName(PaletteEntry& entry)
{
    WriteTextField(entry.Name, PaletteEntry::NameSize, CutUtf8(LanguageText(507019), 47));
}

}  // namespace

// The position in this list is the code kept in SensorType4015, so reordering or inserting entries
// would change the meaning of settings already stored. New types belong at the end.
const std::vector<std::string>& TEnvironmentForm::SensorTypes4015()
{
    static const std::vector<std::string> types = {
        "Pt-100 IEC (-50..150°C)", "Pt-100 IEC (0..100°C)",   "Pt-100 IEC (0..200°C)",   "Pt-100 IEC (0..400°C)",
        "Pt-100 IEC (-200..200°C)", "Pt-100 JIS (-50..150°C)", "Pt-100 JIS (0..100°C)",   "Pt-100 JIS (0..200°C)",
        "Pt-100 JIS (0..400°C)",   "Pt-100 JIS (-200..200°C)", "Pt-1000 (-40..160°C)",    "BALCO 500 (-30..120°C)",
        "Ni 604 (-80..100°C)",     "Ni 604 (0..100°C)"};
    return types;
}

// As with the other list, the position is the stored code, here the one in SensorType4018.
const std::vector<std::string>& TEnvironmentForm::SensorTypes4018()
{
    static const std::vector<std::string> types = {"TC Type J (0..760°C)",    "TC Type K (0..1370°C)",
                                                   "TC Type T (-100..400°C)", "TC Type E (0..1000°C)",
                                                   "TC Type R (500..1750°C)", "TC Type S (500..1750°C)",
                                                   "TC Type B (500..1800°C)"};
    return types;
}

// Builds the pages one after another, then the button row, the table of language texts and last
// the signal bindings. The captions given here are English defaults that ApplyLanguage replaces.
// The table and the bindings use the control pointers, so they have to follow the creation of the
// controls.
TEnvironmentForm::TEnvironmentForm()
{
    // ApplyLanguage goes through texts_ and the controls created below, so the callback has its
    // full effect only after the constructor has finished.
    WindowRegistry.SetLanguageWindow(LanguageWindow::Environment, this, [this] { ApplyLanguage(); });
    setObjectName("EnvironmentForm");
    SetCaption("Settings");
    auto* layout = new QVBoxLayout(this);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    layout->addWidget(PageControl, 1);

    // General.
    PreferencesSheet = new QWidget(PageControl);
    PreferencesSheet->setObjectName("PreferencesSheet");
    PageControl->addTab(PreferencesSheet, "General");
    auto* general = new QGridLayout(PreferencesSheet);
    OnRunGroupBox = Group(PreferencesSheet, "OnRunGroupBox", "On start");
    LoadToolWinPosCB = Check(OnRunGroupBox, "LoadToolWinPosCB", "Restore the tool-window positions");
    MaximizeCB = Check(OnRunGroupBox, "MaximizeCB", "Maximize the main window");
    auto* onRun = new QVBoxLayout(OnRunGroupBox);
    onRun->addWidget(LoadToolWinPosCB);
    onRun->addWidget(MaximizeCB);
    OnExitGroupBox = Group(PreferencesSheet, "OnExitGroupBox", "On exit");
    SaveToolWinPosCB = Check(OnExitGroupBox, "SaveToolWinPosCB", "Save the tool-window positions");
    SavePrefsCB = Check(OnExitGroupBox, "SavePrefsCB", "Save the settings");
    auto* onExit = new QVBoxLayout(OnExitGroupBox);
    onExit->addWidget(SaveToolWinPosCB);
    onExit->addWidget(SavePrefsCB);
    UnitGroupBox = Group(PreferencesSheet, "UnitGroupBox", "Units");
    UnitLabel = Label(UnitGroupBox, "UnitLabel", "Temperature:");
    UnitCB = Combo(UnitGroupBox, "UnitCB");
    DistUnitLabel = Label(UnitGroupBox, "DistUnitLabel", "Distance:");
    DistUnitCB = Combo(UnitGroupBox, "DistUnitCB");
    DrawUnitLabel = Label(UnitGroupBox, "DrawUnitLabel", "Image:");
    DrawUnitCB = Combo(UnitGroupBox, "DrawUnitCB");
    // The items of the unit boxes follow the order of the name tables, because the item index is
    // the unit code stored in the settings. ApplyLanguage later extends each symbol with a
    // translated name.
    for (const auto& name : TemperatureUnitNames) UnitCB->addItem(Q(Symbol(name, sizeof name)));
    // Only the first five length units are offered. A stored code beyond them shows as no choice,
    // through BoxIndex.
    for (int i = 0; i < 5; ++i) DistUnitCB->addItem(Q(Symbol(LengthUnitNames[i], sizeof LengthUnitNames[i])));
    for (const auto& name : ImageUnitNames) DrawUnitCB->addItem(Q(Symbol(name, sizeof name)));
    auto* units = new QGridLayout(UnitGroupBox);
    units->addWidget(UnitLabel, 0, 0);
    units->addWidget(UnitCB, 0, 1);
    units->addWidget(DistUnitLabel, 1, 0);
    units->addWidget(DistUnitCB, 1, 1);
    units->addWidget(DrawUnitLabel, 2, 0);
    units->addWidget(DrawUnitCB, 2, 1);
    RegionalGroupBox = Group(PreferencesSheet, "RegionalGroupBox", "Regional settings");
    LanguageLabel = Label(RegionalGroupBox, "LanguageLabel", "Language:");
    LanguageCB = Combo(RegionalGroupBox, "LanguageCB");
    auto* regional = new QHBoxLayout(RegionalGroupBox);
    regional->addWidget(LanguageLabel);
    regional->addWidget(LanguageCB, 1);
    general->addWidget(OnRunGroupBox, 0, 0);
    general->addWidget(OnExitGroupBox, 0, 1);
    general->addWidget(UnitGroupBox, 1, 0);
    general->addWidget(RegionalGroupBox, 1, 1, Qt::AlignTop);
    general->setRowStretch(2, 1);

    // Visualisation.
    VisualisationSheet = new QWidget(PageControl);
    VisualisationSheet->setObjectName("VisualisationSheet");
    PageControl->addTab(VisualisationSheet, "Visualisation");
    auto* visual = new QVBoxLayout(VisualisationSheet);
    UserFiltersGroupBox = Group(VisualisationSheet, "UserFiltersGroupBox", "User filters");
    FilterMatrixBtn = Button(UserFiltersGroupBox, "FilterMatrixBtn", "Filter matrix...");
    auto* filters = new QHBoxLayout(UserFiltersGroupBox);
    filters->addWidget(FilterMatrixBtn);
    filters->addStretch(1);
    PalettesGroupBox = Group(VisualisationSheet, "PalettesGroupBox", "Palettes");
    PaletteListBox = new QListWidget(PalettesGroupBox);
    PaletteListBox->setObjectName("PaletteListBox");
    PltUpBtn = Button(PalettesGroupBox, "PltUpBtn", "Up");
    PltDownBtn = Button(PalettesGroupBox, "PltDownBtn", "Down");
    PltNewBtn = Button(PalettesGroupBox, "PltNewBtn", "New...");
    PltRemBtn = Button(PalettesGroupBox, "PltRemBtn", "Remove");
    PltCopyBtn = Button(PalettesGroupBox, "PltCopyBtn", "Copy...");
    PltEditBtn = Button(PalettesGroupBox, "PltEditBtn", "Edit...");
    PltDefaultBtn = Button(PalettesGroupBox, "PltDefaultBtn", "Default");
    PalettePanel = new QWidget(PalettesGroupBox);
    PalettePanel->setObjectName("PalettePanel");
    PaletteImage = new TPaintBox(PalettePanel);
    PaletteImage->setObjectName("PaletteImage");
    // As wide as the list above it, at least a pixel per colour.
    PaletteImage->setFixedHeight(18);
    PaletteImage->setMinimumWidth(PaletteEntry::ColourCount);
    auto* panel = new QHBoxLayout(PalettePanel);
    panel->setContentsMargins(1, 1, 1, 1);
    panel->addWidget(PaletteImage);
    auto* palettes = new QGridLayout(PalettesGroupBox);
    // The list spans seven rows, one for each of the seven buttons stacked beside it; the colour
    // strip goes below in row 7. Another button needs a larger span and a lower strip.
    palettes->addWidget(PaletteListBox, 0, 0, 7, 1);
    int row = 0;
    for (QPushButton* b : {PltUpBtn, PltDownBtn, PltNewBtn, PltCopyBtn, PltEditBtn, PltRemBtn, PltDefaultBtn})
        palettes->addWidget(b, row++, 1);
    palettes->addWidget(PalettePanel, 7, 0, 1, 2);
    visual->addWidget(UserFiltersGroupBox);
    visual->addWidget(PalettesGroupBox, 1);

    // External sensors.
    ExternalSheet = new QWidget(PageControl);
    ExternalSheet->setObjectName("ExternalSheet");
    PageControl->addTab(ExternalSheet, "External sensors");
    auto* external = new QVBoxLayout(ExternalSheet);
    ExternalDeviceGroupBox = Group(ExternalSheet, "ExternalDeviceGroupBox", "Module");
    ExternalDeviceTypeLabel = Label(ExternalDeviceGroupBox, "ExternalDeviceTypeLabel", "Type:");
    ExternalDeviceTypeCB = Combo(ExternalDeviceGroupBox, "ExternalDeviceTypeCB");
    ExternalCommPortLabel = Label(ExternalDeviceGroupBox, "ExternalCommPortLabel", "Port:");
    ExternalCommPortCB = Combo(ExternalDeviceGroupBox, "ExternalCommPortCB");
    // Item 0 is COM1, so the stored CommPort is the port number less one: COM3 is kept as 2.
    for (int i = 1; i <= 16; ++i) ExternalCommPortCB->addItem(Q("COM" + std::to_string(i)));
    auto* device = new QGridLayout(ExternalDeviceGroupBox);
    device->addWidget(ExternalDeviceTypeLabel, 0, 0);
    device->addWidget(ExternalDeviceTypeCB, 0, 1);
    device->addWidget(ExternalCommPortLabel, 1, 0);
    device->addWidget(ExternalCommPortCB, 1, 1);
    ExternalSensorsGroupBox = Group(ExternalSheet, "ExternalSensorsGroupBox", "Sensors");
    ExternalSensorsTypeLabel = Label(ExternalSensorsGroupBox, "ExternalSensorsTypeLabel", "Type:");
    ExternalSensorsTypeCB = Combo(ExternalSensorsGroupBox, "ExternalSensorsTypeCB");
    auto* sensors = new QGridLayout(ExternalSensorsGroupBox);
    sensors->addWidget(ExternalSensorsTypeLabel, 0, 0);
    sensors->addWidget(ExternalSensorsTypeCB, 0, 1);
    external->addWidget(ExternalDeviceGroupBox);
    external->addWidget(ExternalSensorsGroupBox);
    external->addStretch(1);

    // Service.
    ServiceSheet = new QWidget(PageControl);
    ServiceSheet->setObjectName("ServiceSheet");
    PageControl->addTab(ServiceSheet, "Service");
    auto* service = new QVBoxLayout(ServiceSheet);
    ServiceDatabaseGroupBox = Group(ServiceSheet, "ServiceDatabaseGroupBox", "Database");
    DatabaseLabel = Label(ServiceDatabaseGroupBox, "DatabaseLabel", "Folder:");
    DatabaseEdit = new QLineEdit(ServiceDatabaseGroupBox);
    DatabaseEdit->setObjectName("DatabaseEdit");
    DatabaseBtn = Button(ServiceDatabaseGroupBox, "DatabaseBtn", "...");
    DatabaseDeleteBtn = Button(ServiceDatabaseGroupBox, "DatabaseDeleteBtn", "Delete");
    DatabaseCheckBtn = Button(ServiceDatabaseGroupBox, "DatabaseCheckBtn", "Check");
    auto* database = new QGridLayout(ServiceDatabaseGroupBox);
    database->addWidget(DatabaseLabel, 0, 0);
    database->addWidget(DatabaseEdit, 0, 1, 1, 3);
    database->addWidget(DatabaseBtn, 0, 4);
    database->addWidget(DatabaseDeleteBtn, 1, 2);
    database->addWidget(DatabaseCheckBtn, 1, 3);
    service->addWidget(ServiceDatabaseGroupBox);
    service->addStretch(1);

    // The bottom panel.
    auto* bottom = new QHBoxLayout;
    LoadBtn = Button(this, "LoadBtn", "Load...");
    SaveBtn = Button(this, "SaveBtn", "Save...");
    DefaultBtn = Button(this, "DefaultBtn", "Default");
    ApplyBtn = Button(this, "ApplyBtn", "Apply");
    OkBtn = Button(this, "OkBtn", "OK");
    CancelBtn = Button(this, "CancelBtn", "Cancel");
    // The stretch between the two loops keeps the file and default buttons on the left and the
    // closing buttons on the right.
    for (QPushButton* b : {LoadBtn, SaveBtn, DefaultBtn}) bottom->addWidget(b);
    bottom->addStretch(1);
    for (QPushButton* b : {ApplyBtn, OkBtn, CancelBtn}) bottom->addWidget(b);
    layout->addLayout(bottom);

    PrefsOpenDialog.DefaultExt = "cfg";
    PrefsOpenDialog.Filter = "Preferences Files|*.cfg";
    PrefsSaveDialog.DefaultExt = "cfg";
    PrefsSaveDialog.Filter = "Preferences Files|*.cfg";
    PrefsSaveDialog.OverwritePrompt = true;

    // Each entry names a control, the text id of its caption and the text id of its hint; 0 means
    // that it has none. A box or list has just a hint here, since its items are filled elsewhere.
    // A new control with translated text needs an entry here.
    texts_ = {
        {LoadBtn, 501103, 501104},
        {SaveBtn, 501203, 501204},
        {DefaultBtn, 501303, 501304},
        {ApplyBtn, 501403, 501404},
        {OkBtn, 501503, 501504},
        {CancelBtn, 501603, 501604},
        {OnRunGroupBox, 502105, 502106},
        {LoadToolWinPosCB, 502115, 0},
        {MaximizeCB, 502125, 0},
        {OnExitGroupBox, 502205, 502206},
        {SaveToolWinPosCB, 502215, 0},
        {SavePrefsCB, 502225, 0},
        {RegionalGroupBox, 502305, 502306},
        {LanguageLabel, 502315, 0},
        {LanguageCB, 0, 502316},
        {UnitGroupBox, 502505, 502506},
        {UnitLabel, 502515, 0},
        {UnitCB, 0, 502516},
        {DistUnitLabel, 502525, 0},
        {DistUnitCB, 0, 502526},
        {DrawUnitLabel, 502535, 0},
        {DrawUnitCB, 0, 502536},
        {UserFiltersGroupBox, 503105, 503106},
        {FilterMatrixBtn, 503115, 0},
        {PalettesGroupBox, 503205, 503206},
        {PltUpBtn, 503215, 503216},
        {PltDownBtn, 503225, 503226},
        {PltNewBtn, 503235, 503236},
        {PltRemBtn, 503245, 503246},
        {PltCopyBtn, 503255, 503256},
        {PltEditBtn, 503265, 503266},
        {PaletteListBox, 0, 503276},
        {PaletteImage, 0, 503286},
        {PltDefaultBtn, 503295, 503296},
        {ExternalDeviceGroupBox, 504105, 504106},
        {ExternalDeviceTypeLabel, 504115, 0},
        {ExternalDeviceTypeCB, 0, 504116},
        {ExternalCommPortLabel, 504125, 0},
        {ExternalCommPortCB, 0, 504126},
        {ExternalSensorsGroupBox, 504205, 504206},
        {ExternalSensorsTypeLabel, 504215, 0},
        {ExternalSensorsTypeCB, 0, 504216},
        {ServiceDatabaseGroupBox, 504605, 504606},
        {DatabaseLabel, 504615, 0},
        {DatabaseEdit, 0, 504626},
        {DatabaseBtn, 0, 504634},
        {DatabaseDeleteBtn, 504643, 504644},
        {DatabaseCheckBtn, 504653, 504654},
    };

    PaletteImage->OnPaint = [this] { PaletteImagePaint(); };
    // Binds a button's click to a member function without parameters; the generic lambda swallows
    // the checked flag that the signal carries. Qt emits clicked for the user's clicks but not for
    // setChecked, so Refresh can set the check boxes without starting their handlers.
    auto click = [this](QAbstractButton* b, void (TEnvironmentForm::*handler)()) {
        Bind(b, &QAbstractButton::clicked, this, [this, handler](auto&&...) { (this->*handler)(); });
    };
    // Boxes report the user's choices only, never the ones Refresh makes.
    auto change = [this](QComboBox* b, void (TEnvironmentForm::*handler)()) {
        Bind(b, &QComboBox::activated, this, [this, handler](auto&&...) { (this->*handler)(); });
    };
    click(LoadToolWinPosCB, &TEnvironmentForm::LoadToolWinPosCBClick);
    click(MaximizeCB, &TEnvironmentForm::MaximizeCBClick);
    click(SaveToolWinPosCB, &TEnvironmentForm::SaveToolWinPosCBClick);
    click(SavePrefsCB, &TEnvironmentForm::SavePrefsCBClick);
    change(UnitCB, &TEnvironmentForm::UnitCBChange);
    change(DistUnitCB, &TEnvironmentForm::DistUnitCBChange);
    change(DrawUnitCB, &TEnvironmentForm::DrawUnitCBChange);
    change(LanguageCB, &TEnvironmentForm::LanguageCBChange);
    click(FilterMatrixBtn, &TEnvironmentForm::FilterMatrixBtnClick);
    // Qt does not emit itemClicked when setCurrentRow moves the selection, so Refresh does not
    // come back here through the list.
    Bind(PaletteListBox, &QListWidget::itemClicked, this, [this](auto&&...) { PaletteListBoxClick(); });
    click(PltUpBtn, &TEnvironmentForm::PltUpBtnClick);
    click(PltDownBtn, &TEnvironmentForm::PltDownBtnClick);
    click(PltNewBtn, &TEnvironmentForm::PltNewBtnClick);
    click(PltCopyBtn, &TEnvironmentForm::PltCopyBtnClick);
    click(PltRemBtn, &TEnvironmentForm::PltRemBtnClick);
    click(PltEditBtn, &TEnvironmentForm::PltEditBtnClick);
    click(PltDefaultBtn, &TEnvironmentForm::PltDefaultBtnClick);
    change(ExternalDeviceTypeCB, &TEnvironmentForm::ExternalDeviceTypeCBChange);
    change(ExternalCommPortCB, &TEnvironmentForm::ExternalCommPortCBChange);
    change(ExternalSensorsTypeCB, &TEnvironmentForm::ExternalSensorsTypeCBChange);
    OnCommit(DatabaseEdit, [this] { DatabaseEditExit(); });
    click(DatabaseBtn, &TEnvironmentForm::DatabaseBtnClick);
    click(DatabaseDeleteBtn, &TEnvironmentForm::DatabaseDeleteBtnClick);
    click(DatabaseCheckBtn, &TEnvironmentForm::DatabaseCheckBtnClick);
    click(LoadBtn, &TEnvironmentForm::LoadBtnClick);
    click(SaveBtn, &TEnvironmentForm::SaveBtnClick);
    click(DefaultBtn, &TEnvironmentForm::DefaultBtnClick);
    click(ApplyBtn, &TEnvironmentForm::ApplyBtnClick);
    click(OkBtn, &TEnvironmentForm::OkBtnClick);
    // Nothing has to be undone: the changes were made to WorkPrefs alone, apart from those already
    // taken over by Apply.
    Bind(CancelBtn, &QPushButton::clicked, this, [this](auto&&...) { SetModalResult(mrCancel); });
}

// Sets what outlasts a single showing: the selection starts at the first palette and the dialog on
// its first page. FormShow resets neither of them.
void TEnvironmentForm::FormCreate()
{
    Refreshing = false;
    SelectedPalette = 0;
    ExternalDeviceTypeCB->clear();
    // The order gives the DeviceType codes, 0 for ADAM-4015 and 1 for ADAM-4018, on which Refresh
    // and ExternalSensorsTypeCBChange branch.
    ExternalDeviceTypeCB->addItems({"ADAM-4015", "ADAM-4018"});
    PageControl->setCurrentWidget(PreferencesSheet);
    resize(560, 420);
}

// Sets each text from the language list: the table of captions and hints, the page tabs, the unit
// items and the file dialogs. It reads neither Preferences nor WorkPrefs and leaves the selections
// alone, so it can run again at each change of language.
void TEnvironmentForm::ApplyLanguage()
{
    SetCaption(LanguageText(500005));
    for (const TextEntry& t : texts_) {
        if (t.captionId) {
            const QString caption = Q(LanguageText(t.captionId));
            // The widget classes have no common caption setter, so the kind is found by casts.
            // QAbstractButton covers both push buttons and check boxes. A control of another kind
            // with a caption id would be passed over here.
            if (auto* b = qobject_cast<QAbstractButton*>(t.control))
                b->setText(caption);
            else if (auto* g = qobject_cast<QGroupBox*>(t.control))
                g->setTitle(caption);
            else if (auto* l = qobject_cast<QLabel*>(t.control))
                l->setText(caption);
        }
        if (t.hintId) t.control->setToolTip(Q(LanguageText(t.hintId)));
    }
    const struct {
        QWidget* page;
        int id;
    } pages[] = {{PreferencesSheet, 502005}, {VisualisationSheet, 503005}, {ExternalSheet, 504005}, {ServiceSheet, 504505}};
    for (const auto& p : pages) {
        const int index = PageControl->indexOf(p.page);
        PageControl->setTabText(index, Q(LanguageText(p.id)));
        // A page's hint has the id after its caption: 502005 for the caption of the first page,
        // 502006 for its hint.
        PageControl->setTabToolTip(index, Q(LanguageText(p.id + 1)));
    }
    // Unit items: the symbol, a blank and the text of base + 10 * item.
    const struct {
        QComboBox* box;
        int base;
    } units[] = {{UnitCB, 502615}, {DistUnitCB, 502715}, {DrawUnitCB, 502815}};
    // The boxes are counted rather than the name tables, so only offered units are translated. For
    // the distance box, item 2 takes text 502715 + 20 = 502735.
    for (const auto& u : units)
        for (int i = 0; i < u.box->count(); ++i) {
            // The last argument is the width of the fixed symbol field, 4 or 3 bytes. It bounds
            // the read, because a symbol that fills its field has no terminating zero.
            const std::string symbol = u.box == UnitCB       ? Symbol(TemperatureUnitNames[i], 4)
                                       : u.box == DistUnitCB ? Symbol(LengthUnitNames[i], 4)
                                                             : Symbol(ImageUnitNames[i], 3);
            // setItemText keeps the item count and the current choice, so the unit boxes need no
            // Refresh after a change of language.
            u.box->setItemText(i, Q(symbol + " " + LanguageText(u.base + 10 * i)));
        }
    PrefsOpenDialog.Title = LanguageText(505207);
    PrefsOpenDialog.Filter = LanguageText(505217);
    PrefsSaveDialog.Title = LanguageText(505307);
    PrefsSaveDialog.Filter = LanguageText(505317);
}

// Starts each showing afresh. The working copy must be taken before the two refresh calls that
// read it, and the language box must be filled before Refresh picks an item in it.
void TEnvironmentForm::FormShow()
{
    LanguageCB->clear();
    for (int i = 0; i < LanguageList.GetLangCount(); ++i) {
        const char* name = LanguageList.GetLangName(i);
        // A language without a name still gets a blank item. Skipping it would shift the later
        // ones, and the item index is the value stored as Language.
        LanguageCB->addItem(QString::fromUtf8(name ? name : ""));
    }
    WorkPrefs = Preferences;
    RefreshPaletteList();
    Refresh();
}

// Tells whether SelectedPalette names an entry of the working copy. It is -1 when the list is
// empty or has no current row, so code that indexes Palettes with it has to ask here first.
bool TEnvironmentForm::Valid() const
{
    return SelectedPalette >= 0 && SelectedPalette < WorkPrefs.PaletteCount();
}

// Shows the whole working copy again: choices, list selection, enabled states, sensor list and
// folder. It leaves the settings themselves unchanged, so handlers may call it after any change.
// The items of the palette list are not rebuilt here; that is the work of RefreshPaletteList.
void TEnvironmentForm::Refresh()
{
    WriteLog("EnvironmentForm->Refresh()");
    // While this is set, the handlers that test it return at once, so a control changed below
    // cannot write back into WorkPrefs or start a second Refresh.
    Refreshing = true;
    const GeneralPrefs& g = WorkPrefs.GeneralPrefs;
    LoadToolWinPosCB->setChecked(g.LoadToolWinPos != 0);
    MaximizeCB->setChecked(g.AlwaysMaximize != 0);
    SaveToolWinPosCB->setChecked(g.SaveToolWinPos != 0);
    SavePrefsCB->setChecked(g.SaveOnExit != 0);
    // The unit codes are signed bytes.
    UnitCB->setCurrentIndex(BoxIndex(UnitCB, std::int8_t(g.TempUnit)));
    // A stored byte of 255 reads as -1 when signed, and BoxIndex turns it into no choice.
    DistUnitCB->setCurrentIndex(BoxIndex(DistUnitCB, std::int8_t(g.DistUnit)));
    DrawUnitCB->setCurrentIndex(BoxIndex(DrawUnitCB, std::int8_t(g.ImageUnit)));
    LanguageCB->setCurrentIndex(BoxIndex(LanguageCB, WorkPrefs.Language));
    LanguageCB->setEnabled(true);

    const int count = WorkPrefs.PaletteCount();
    const bool any = count >= 1;
    const bool valid = Valid();
    // The palette editor is a callback registered by another part of the program. Without it New,
    // Copy and Edit are disabled, while moving and removing still work.
    const bool editor = bool(WindowRegistry.Main.EditPalette);
    QPalette listColours = PaletteListBox->palette();
    // An empty list is drawn in the button colour, so it looks disabled.
    listColours.setColor(QPalette::Base, ToQColor(any ? clWindow : clBtnFace));
    PaletteListBox->setPalette(listColours);
    PaletteListBox->setCurrentRow(valid ? SelectedPalette : 0);
    // Only palettes with a user id may be edited or removed. The others can still be moved and
    // copied, which is why those buttons test valid alone.
    const bool user = valid && IsUserPaletteId(WorkPrefs.Palettes[std::size_t(SelectedPalette)].Id);
    PltUpBtn->setEnabled(valid && SelectedPalette > 0);
    PltDownBtn->setEnabled(valid && SelectedPalette < count - 1);
    PltNewBtn->setEnabled(editor);
    PltDefaultBtn->setEnabled(true);
    PltCopyBtn->setEnabled(editor && valid);
    PltEditBtn->setEnabled(editor && user);
    PltRemBtn->setEnabled(user);
    FilterMatrixBtn->setEnabled(bool(WindowRegistry.Main.EditFilterKernels));
    // The strip is painted from SelectedPalette, which may have changed without the control itself
    // noticing.
    PaletteImage->Invalidate();

    const ExternalSensorPrefs& ext = WorkPrefs.ExtSensorPrefs;
    // The sensor types depend on the module, so the box is refilled before its item is chosen:
    // BoxIndex checks the stored code against the number of items now in the box.
    ExternalSensorsTypeCB->clear();
    for (const std::string& type : ext.DeviceType == 0 ? SensorTypes4015() : SensorTypes4018())
        ExternalSensorsTypeCB->addItem(Q(type));
    ExternalDeviceTypeCB->setCurrentIndex(BoxIndex(ExternalDeviceTypeCB, ext.DeviceType));
    ExternalCommPortCB->setCurrentIndex(BoxIndex(ExternalCommPortCB, ext.CommPort));
    // Each module keeps its own sensor code. Changing from ADAM-4015 to ADAM-4018 and back
    // therefore finds the first choice again.
    if (ext.DeviceType == 0)
        ExternalSensorsTypeCB->setCurrentIndex(BoxIndex(ExternalSensorsTypeCB, ext.SensorType4015));
    else if (ext.DeviceType == 1)
        ExternalSensorsTypeCB->setCurrentIndex(BoxIndex(ExternalSensorsTypeCB, ext.SensorType4018));

    const std::string folder = ReadTextField(WorkPrefs.DeviceConfigFolder, TPreferences::DeviceConfigFolderSize);
    DatabaseEdit->setText(Q(folder));
    // Delete and Check act on the stored folder, so they need one. The state follows WorkPrefs and
    // not the text being typed.
    DatabaseDeleteBtn->setEnabled(!folder.empty());
    DatabaseCheckBtn->setEnabled(!folder.empty());
    Refreshing = false;
}

// Paints the selected palette as a strip of vertical lines, one for each pixel column. It runs
// from the paint box's OnPaint and reads WorkPrefs directly, so Refresh only has to invalidate the
// box.
void TEnvironmentForm::PaletteImagePaint()
{
    TCanvas* canvas = PaletteImage->Canvas();
    const int height = PaletteImage->Height();
    // Without a selected palette the strip is a plain panel, and the lookup below is never reached
    // with an index of -1.
    if (!Valid()) {
        canvas->Brush.SetColor(clBtnFace);
        canvas->FillRect(TRect(0, 0, PaletteImage->Width(), height));
        return;
    }
    const PaletteEntry& entry = WorkPrefs.Palettes[std::size_t(SelectedPalette)];
    // The colours stretched over the whole box, in order.
    const int width = std::max(PaletteImage->Width(), 1);
    for (int x = 0; x < width; ++x) {
        // The column is scaled to a colour index. In a box twice as wide as ColourCount, columns 0
        // and 1 take colour 0 and columns 2 and 3 take colour 1. As x stays below width, the
        // quotient stays below ColourCount.
        canvas->Pen.Color =
            entry.Colours[std::min(x * PaletteEntry::ColourCount / width, PaletteEntry::ColourCount - 1)];
        canvas->MoveTo(x, 0);
        canvas->LineTo(x, height);
    }
}

// Rebuilds the list's items from WorkPrefs, needed after palettes are added, removed, moved or
// renamed, since each line holds the position, id and name. Clearing the list also drops its
// current row, so a call of Refresh has to follow to set it again.
void TEnvironmentForm::RefreshPaletteList()
{
    WriteLog("EnvironmentForm->RefreshPaletteList()");
    PaletteListBox->clear();
    for (int i = 0; i < WorkPrefs.PaletteCount(); ++i)
        PaletteListBox->addItem(Q(PaletteLine(i, WorkPrefs.Palettes[std::size_t(i)])));
    // Removing the last of five palettes leaves SelectedPalette at 4 with a count of 4, so it
    // becomes 3. With no palettes left it becomes -1, which Valid rejects.
    if (SelectedPalette >= WorkPrefs.PaletteCount()) SelectedPalette = WorkPrefs.PaletteCount() - 1;
}

// Shared by the four check boxes, each of which passes the settings byte it stands for. The stored
// byte is flipped and Refresh shows the result, so the box follows the setting and not the other
// way round.
void TEnvironmentForm::ToggleGeneral(byte GeneralPrefs::*field)
{
    if (Refreshing) return;
    byte& value = WorkPrefs.GeneralPrefs.*field;
    // Any value but 0 counts as set, as in Refresh, so a stored 2 turns into 0 and then into 1.
    value = value == 0 ? 1 : 0;
    Refresh();
}

void TEnvironmentForm::LoadToolWinPosCBClick() { ToggleGeneral(&GeneralPrefs::LoadToolWinPos); }
void TEnvironmentForm::MaximizeCBClick() { ToggleGeneral(&GeneralPrefs::AlwaysMaximize); }
void TEnvironmentForm::SaveToolWinPosCBClick() { ToggleGeneral(&GeneralPrefs::SaveToolWinPos); }
void TEnvironmentForm::SavePrefsCBClick() { ToggleGeneral(&GeneralPrefs::SaveOnExit); }

// The item index is the unit code. Only the working copy changes, so nothing outside the dialog
// sees the new unit before Apply or OK.
void TEnvironmentForm::UnitCBChange()
{
    if (Refreshing) return;
    WorkPrefs.GeneralPrefs.TempUnit = byte(UnitCB->currentIndex());
    Refresh();
}

void TEnvironmentForm::DistUnitCBChange()
{
    if (Refreshing) return;
    WorkPrefs.GeneralPrefs.DistUnit = byte(DistUnitCB->currentIndex());
    Refresh();
}

void TEnvironmentForm::DrawUnitCBChange()
{
    if (Refreshing) return;
    WorkPrefs.GeneralPrefs.ImageUnit = byte(DrawUnitCB->currentIndex());
    Refresh();
}

// The windows change language only on Apply or OK.
void TEnvironmentForm::LanguageCBChange() { WorkPrefs.Language = LanguageCB->currentIndex(); }

// Refresh then refills the sensor box with the types of the new module and shows the sensor code
// kept for it.
void TEnvironmentForm::ExternalDeviceTypeCBChange()
{
    if (Refreshing) return;
    WorkPrefs.ExtSensorPrefs.DeviceType = byte(ExternalDeviceTypeCB->currentIndex());
    Refresh();
}

void TEnvironmentForm::ExternalCommPortCBChange()
{
    if (Refreshing) return;
    WorkPrefs.ExtSensorPrefs.CommPort = ExternalCommPortCB->currentIndex();
    Refresh();
}

// Writes to the code that belongs to the current module and leaves the other one untouched. With a
// module code other than 0 or 1 nothing is stored.
void TEnvironmentForm::ExternalSensorsTypeCBChange()
{
    if (Refreshing) return;
    ExternalSensorPrefs& ext = WorkPrefs.ExtSensorPrefs;
    if (ext.DeviceType == 0)
        ext.SensorType4015 = ExternalSensorsTypeCB->currentIndex();
    else if (ext.DeviceType == 1)
        ext.SensorType4018 = ExternalSensorsTypeCB->currentIndex();
    Refresh();
}

// Hands the working kernels to the registered editor by name, so its changes wait for Apply or OK
// like the others. The callback is tested again here, although Refresh disables the button without
// it.
void TEnvironmentForm::FilterMatrixBtnClick()
{
    // The editor writes the kernels back only on OK.
    if (WindowRegistry.Main.EditFilterKernels) WindowRegistry.Main.EditFilterKernels(WorkPrefs.FilterKernels);
    Refresh();
}

// Takes the clicked row as the selection; Refresh then sets the buttons for that palette and
// repaints the strip.
void TEnvironmentForm::PaletteListBoxClick()
{
    SelectedPalette = PaletteListBox->currentRow();
    Refresh();
}

// Swaps whole entries, so each palette keeps its id and only its position changes. With entry 3
// selected, entries 3 and 2 change places and the selection follows the palette to 2. The list is
// rebuilt because its lines carry the position number.
void TEnvironmentForm::PltUpBtnClick()
{
    if (!Valid() || SelectedPalette == 0) return;
    std::swap(WorkPrefs.Palettes[std::size_t(SelectedPalette)], WorkPrefs.Palettes[std::size_t(SelectedPalette - 1)]);
    --SelectedPalette;
    RefreshPaletteList();
    Refresh();
}

// The mirror of PltUpBtnClick. The check against the count less one keeps the last entry from
// being swapped with one past the end.
void TEnvironmentForm::PltDownBtnClick()
{
    if (!Valid() || SelectedPalette >= WorkPrefs.PaletteCount() - 1) return;
    std::swap(WorkPrefs.Palettes[std::size_t(SelectedPalette)], WorkPrefs.Palettes[std::size_t(SelectedPalette + 1)]);
    ++SelectedPalette;
    RefreshPaletteList();
    Refresh();
}

// Runs the registered palette editor on the entry and also hands it the working list. The result
// is false both when there is no editor and when the editor reports false; callers then drop the
// entry.
bool TEnvironmentForm::EditPaletteEntry(PaletteEntry& entry)
{
    return WindowRegistry.Main.EditPalette && WindowRegistry.Main.EditPalette(entry, WorkPrefs.Palettes);
}

// The common end of New and Copy. The entry is a value of its own, so if the editor is cancelled
// WorkPrefs has not been touched and no palette has to be taken out again.
void TEnvironmentForm::AddEditedPalette(PaletteEntry entry)
{
    if (!EditPaletteEntry(entry)) return;
    // The id is asked for again, because the user may have changed it in the editor after the
    // caller picked one.
    WorkPrefs.AddPalette(entry.Colours, ReadTextField(entry.Name, PaletteEntry::NameSize),
                         WorkPrefs.NewPaletteId(entry.Id));
    // The last entry is taken as the one just added, and it becomes the selection before the list
    // and controls are refreshed.
    SelectedPalette = WorkPrefs.PaletteCount() - 1;
    RefreshPaletteList();
    Refresh();
}

// Starts from the grey ramp with a default name and an id requested from 1001 on. The palette
// joins the list only if AddEditedPalette gets it back accepted.
void TEnvironmentForm::PltNewBtnClick()
{
    PaletteEntry entry = GreyPalette();
    SetNewPaletteName(entry);
    entry.Id = WorkPrefs.NewPaletteId(1001);
    AddEditedPalette(entry);
}

// Takes the colours of the selected palette but a new name and id. There is no test for a user id,
// so a built-in palette can serve as the source of one the user may then edit.
void TEnvironmentForm::PltCopyBtnClick()
{
    if (!Valid()) return;
    PaletteEntry entry = WorkPrefs.Palettes[std::size_t(SelectedPalette)];
    SetNewPaletteName(entry);
    entry.Id = WorkPrefs.NewPaletteId(1001);
    AddEditedPalette(entry);
}

// Edits a copy of the entry and writes it back over the old one on acceptance, so a cancelled edit
// changes nothing and the palette keeps its place in the list.
void TEnvironmentForm::PltEditBtnClick()
{
    if (!Valid() || !IsUserPaletteId(WorkPrefs.Palettes[std::size_t(SelectedPalette)].Id)) return;
    PaletteEntry entry = WorkPrefs.Palettes[std::size_t(SelectedPalette)];
    const std::uint16_t id = entry.Id;
    if (!EditPaletteEntry(entry)) return;
    // The list still holds the entry under its old id while this runs. An unchanged id is
    // therefore kept as it is, and only a changed one goes through NewPaletteId.
    if (entry.Id != id) entry.Id = WorkPrefs.NewPaletteId(entry.Id);
    WorkPrefs.Palettes[std::size_t(SelectedPalette)] = entry;
    RefreshPaletteList();
    Refresh();
}

// Removes a user palette after a confirmation. The selected index stays, so the palette that
// followed becomes the selection; after removing the last one, RefreshPaletteList moves the index
// back by one.
void TEnvironmentForm::PltRemBtnClick()
{
    if (!Valid() || !IsUserPaletteId(WorkPrefs.Palettes[std::size_t(SelectedPalette)].Id)) return;
    if (Services().Messages().MessageBox(LanguageText(506039), "QUIRN", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    WorkPrefs.DeletePalette(SelectedPalette);
    RefreshPaletteList();
    Refresh();
}

// After a confirmation drops the whole list, the user's own palettes included, and builds the
// standard ones again from the main window's palette images. As with other edits this touches the
// working copy alone, so Cancel still brings the old list back.
void TEnvironmentForm::PltDefaultBtnClick()
{
    if (Services().Messages().MessageBox(LanguageText(506049), "QUIRN", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    WorkPrefs.Palettes.clear();
    // The images belong to the main window. Without it the list stays empty.
    if (MainForm) {
        const TImageList& images = MainForm->PaletteImageList;
        for (int i = 0; i < images.Count(); ++i) {
            TBitmap image;
            images.GetBitmap(i, &image);
            TColor colours[PaletteEntry::ColourCount];
            // Only the top pixel row is read: pixel k of the image is colour k of the palette.
            for (int k = 0; k < PaletteEntry::ColourCount; ++k) colours[k] = image.Canvas()->Pixel(k, 0);
            // Ids count from 1 in image order: image 0 gets id 1, image 4 gets id 5. The name is
            // looked up by the same index, so the order of the images matters.
            WorkPrefs.AddPalette(colours, BuiltinPaletteName(i), std::uint16_t(i + 1));
        }
    }
    RefreshPaletteList();
    Refresh();
}

// The one way by which a typed or a chosen folder reaches the working copy. Refresh puts the
// stored text back into the edit field, so a folder that had to be cut shows as it was kept, and
// enables Delete and Check.
void TEnvironmentForm::SetDatabaseFolder(const std::string& folder)
{
    // At most 1023 bytes, never a character cut in two.
    WriteTextField(WorkPrefs.DeviceConfigFolder, TPreferences::DeviceConfigFolderSize, folder);
    Refresh();
}

// Stores the text when the edit field commits it, not at each key. The folder is not tested for
// existence here; that is left to the Check button.
void TEnvironmentForm::DatabaseEditExit() { SetDatabaseFolder(DatabaseEdit->text().toStdString()); }

void TEnvironmentForm::DatabaseBtnClick()
{
    const std::string folder = Services().Dialogs().SelectFolder(LanguageText(507209), "");
    // An empty result means that no folder was chosen, and the stored one stays.
    if (!folder.empty()) SetDatabaseFolder(folder);
}

void TEnvironmentForm::DatabaseDeleteBtnClick()
{
    // Clears the whole field and not just its first byte, so no remains of the old path are left
    // behind the terminator. The size comes from the array itself.
    std::memset(WorkPrefs.DeviceConfigFolder, 0, sizeof WorkPrefs.DeviceConfigFolder);
    Refresh();
}

// Tests whether the stored folder can be written to by creating a subfolder with a file in it and
// removing both. Success needs all four steps. The calls with an error code report failures
// without throwing, so each of them ends in the message and not in an exception.
void TEnvironmentForm::DatabaseCheckBtnClick()
{
    namespace fs = std::filesystem;
    const std::string folder = ReadTextField(WorkPrefs.DeviceConfigFolder, TPreferences::DeviceConfigFolderSize);
    // A missing folder gets its own message, apart from that for a folder which exists but fails
    // the test.
    if (!DirectoryExists(folder)) {
        Services().Messages().MessageBox(LanguageText(507239), "QUIRN", MB_OK | MB_ICONSTOP);
        return;
    }
    const fs::path dir = fs::path(folder) / TestFolderName;
    const fs::path file = dir / TestFileName;
    std::error_code error;
    bool ok = false;
    // Returns false also when the subfolder already exists. The test then fails, and a folder that
    // it did not create is not removed.
    if (fs::create_directory(dir, error)) {
        // The stream is a temporary and closes at the end of this statement. The file has to be
        // closed before it is removed, since Windows refuses to delete a file that is open this
        // way.
        const bool created = std::ofstream(file, std::ios::binary | std::ios::trunc).is_open();
        const bool fileGone = created && fs::remove(file, error);
        // The folder goes whatever happened to the file, as long as it is empty.
        const bool dirGone = fs::remove(dir, error);
        ok = fileGone && dirGone;
    }
    Services().Messages().MessageBox(LanguageText(ok ? 507219 : 507229), "QUIRN",
                                     MB_OK | (ok ? MB_ICONINFORMATION : MB_ICONSTOP));
}

// Loads a settings file into the working copy, so the loaded values can be looked at and still be
// cancelled. The password gate comes first: without it not even the file dialog opens.
void TEnvironmentForm::LoadBtnClick()
{
    if (!PassPasswordGate(GuardedAction::LoadSettings)) return;
    const FileDialogResult chosen = Services().Dialogs().OpenFiles(PrefsOpenDialog);
    if (!chosen.Accepted()) return;
    // Read into a separate object: a file that fails leaves the working copy as it was.
    TPreferences loaded;
    bool cutShort = false;
    // Two kinds of failure are told apart. An unreadable file ends the load here, while one that
    // was cut short gives a warning and then goes on with what could be read.
    if (!loaded.LoadFromFile(chosen.Files.front(), &cutShort)) {
        if (!cutShort) {
            Services().Messages().MessageBox(LanguageText(506019), "QUIRN", MB_OK | MB_ICONSTOP);
            return;
        }
        // What the file holds whole is still the user's.
        Services().Messages().MessageBox(LanguageText(506059), "QUIRN", MB_OK | MB_ICONEXCLAMATION);
    }
    WorkPrefs = loaded;
    // The file may hold fewer palettes than before, so the selection has to be corrected before
    // Refresh uses it.
    RefreshPaletteList();
    Refresh();
}

// Writes the working copy, including changes not yet applied, and leaves Preferences alone. The
// dialog stays open whether or not the file could be written.
void TEnvironmentForm::SaveBtnClick()
{
    const FileDialogResult chosen = Services().Dialogs().SaveFile(PrefsSaveDialog);
    if (!chosen.Accepted()) return;
    if (!WorkPrefs.SaveToFile(chosen.Files.front())) {
        Services().Messages().MessageBox(LanguageText(506029), "QUIRN", MB_OK | MB_ICONSTOP);
        return;
    }
    Refresh();
}

// Resets only the general settings and the user filter kernels. Palettes have a default button of
// their own, and the language, the sensors and the database folder stay as they are.
void TEnvironmentForm::DefaultBtnClick()
{
    WorkPrefs.GeneralPrefs = GeneralPrefs{};
    WorkPrefs.ConstructUserFilterKernels();
    Refresh();
}

// Makes the working copy the program's settings and updates the main window while the dialog stays
// open. After this, Cancel goes back no further than to the state applied here.
void TEnvironmentForm::ApplyBtnClick()
{
    // The old language has to be read before the assignment; afterwards both sides would be equal
    // and the change could not be seen.
    const int language = Preferences.Language;
    Preferences = WorkPrefs;
    if (MainForm) {
        // Texts are set again only if the language changed. This comes before the refreshes, so
        // that they already run with the new language.
        if (language != WorkPrefs.Language) MainForm->ApplyLanguage();
        MainForm->RefreshAll();
        MainForm->RefreshMenu();
    }
    Refresh();
}

// Takes the working copy over and closes. Unlike Apply it does not update the main window itself;
// the caller learns of the change from mrOk.
void TEnvironmentForm::OkBtnClick()
{
    Preferences = WorkPrefs;
    SetModalResult(mrOk);
}
