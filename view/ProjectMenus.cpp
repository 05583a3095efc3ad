// The project window's pop-up menus built from their table, the state of
// their items at every refresh, and the window's language texts.
#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStackedWidget>
#include <QTableWidget>

#include "core/records/Area.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/base/TextCodec.h"
#include "platform/forms/Guard.h"
#include "view/MDIChild.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The view menu's submenus in the order the menu shows them.
const char* const kViewMenuOrder[] = {"VViewItem",  "VPaletteItem", "VImageItem",
                                      "VAreasItem", "VToolsItem",   "VServiceItem"};

// Says whether what a menu command needs has been installed in WindowRegistry.Main. Where a
// command leads through several windows, all of them must be there: CalibChange is present only
// with EditCalib, TrendWindow and TrendExportText together.
bool DialogPresent(MenuDialog dialog)
{
    // The switch has no default label, so a compiler can warn about an enumerator without a case.
    // Such a value would leave the switch and count as present, just as None does.
    switch (dialog) {
    case MenuDialog::RecordChoice: return bool(WindowRegistry.Main.SelectRecords);
    case MenuDialog::CameraFilesChoice: return bool(WindowRegistry.Main.SelectCameraFiles);
    case MenuDialog::UserCorrection: return WindowRegistry.Main.SelectRecords && WindowRegistry.Main.UserCorrection;
    case MenuDialog::ScanDetails: return bool(WindowRegistry.Main.ShowScanDetails);
    case MenuDialog::LineLength: return bool(WindowRegistry.Main.LineLength);
    case MenuDialog::EditArea: return bool(WindowRegistry.Main.EditArea);
    case MenuDialog::AreaCalibrate: return bool(WindowRegistry.Main.AreaCalibrate);
    case MenuDialog::FireAnalysis: return bool(WindowRegistry.Main.FireAnalysis);
    case MenuDialog::ImageMerge: return bool(WindowRegistry.Main.ImageMerge);
    case MenuDialog::MeasureParams: return bool(WindowRegistry.Main.MeasureParams);
    case MenuDialog::HistogramWindow: return bool(WindowRegistry.Main.HistogramWindow);
    case MenuDialog::LineWindow: return bool(WindowRegistry.Main.LineWindow);
    case MenuDialog::TrendWindow: return bool(WindowRegistry.Main.TrendWindow);
    case MenuDialog::TrendOverRecords: return WindowRegistry.Main.TrendWindow && WindowRegistry.Main.SelectRecords;
    case MenuDialog::DataTable: return bool(WindowRegistry.Main.DataTable);
    case MenuDialog::RecordParams: return bool(WindowRegistry.Main.RecordParams);
    case MenuDialog::CalibEditor: return bool(WindowRegistry.Main.EditCalib);
    case MenuDialog::FramesRange: return bool(WindowRegistry.Main.FramesRange);
    case MenuDialog::CalibChange:
        return WindowRegistry.Main.EditCalib && WindowRegistry.Main.TrendWindow && WindowRegistry.Main.TrendExportText;
    case MenuDialog::TrendAverages: return bool(WindowRegistry.Main.TrendAverages);
    case MenuDialog::None: break;
    }
    return true;
}

}  // namespace

// A submenu only opens and needs no command, so it counts as present. For other kinds a null
// Command gives false before the dialog is looked at. BuildPopupMenus and RefreshMenu both ask
// here, so they agree on what stays disabled.
bool MenuCommandPresent(const MenuItemDef& item)
{
    return item.Kind == MenuKind::Submenu || (item.Command && DialogPresent(item.Needs));
}

// Builds the three menus in one pass over the table and files each action by name and by table
// position. RefreshMenu indexes menuActions_ without a range check, so this has to run before the
// first refresh.
void TMDIChild::BuildPopupMenus()
{
    TreePopupMenu = new QMenu(this);
    ViewPopupMenu = new QMenu(this);
    AreaPopupMenu = new QMenu(this);
    std::map<std::string, QMenu*> submenus;
    std::map<std::string, QActionGroup*> groups;
    std::map<std::string, QMenu*> viewTop;
    // One slot for each table row. Separators and Family rows make no action and leave their slot
    // null, which RefreshMenu skips.
    menuActions_.assign(ProjectMenuItems().size(), nullptr);
    for (const MenuItemDef& def : ProjectMenuItems()) {
        QMenu* menu = def.Menu == MenuPlace::Tree   ? TreePopupMenu
                      : def.Menu == MenuPlace::View ? ViewPopupMenu
                                                    : AreaPopupMenu;
        // The submenus map fills as the pass goes on, so a row must come after the submenu it
        // names; otherwise at() throws std::out_of_range.
        QMenu* parent = def.Parent ? submenus.at(def.Parent) : menu;
        // A Family row makes no action. RefreshDynamicSubmenus looks it up later for the command
        // that its radio items run.
        if (def.Kind == MenuKind::Family) continue;
        if (def.Kind == MenuKind::Separator) {
            parent->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (def.Kind == MenuKind::Submenu) {
            auto* sub = new QMenu(Q(def.Caption), parent);
            sub->setObjectName(def.Name);
            submenus[def.Name] = sub;
            // The submenu is represented by its menu action, so name, visibility, enabled state
            // and caption are handled below in the same way as for a plain item.
            action = sub->menuAction();
            // The view menu's own submenus are placed below, in the menu's order.
            if (!def.Parent && def.Menu == MenuPlace::View)
                viewTop[def.Name] = sub;
            else
                parent->addMenu(sub);
        } else {
            action = parent->addAction(Q(def.Caption));
        }
        action->setObjectName(def.Name);
        action->setVisible(def.Visible);
        if (def.Kind == MenuKind::Check || def.Kind == MenuKind::Radio) action->setCheckable(true);
        if (def.Kind == MenuKind::Radio) {
            // Radio items of one submenu form a group; none need be checked.
            QActionGroup*& group = groups[def.Parent ? def.Parent : ""];
            if (!group) {
                group = new QActionGroup(parent);
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            group->addAction(action);
        }
        if (def.Command) {
            // The action is only ever disabled here. An item with neither an Enabled rule nor a
            // needed dialog is passed over by the refresh and keeps the state it gets now.
            if (!MenuCommandPresent(def)) action->setEnabled(false);
            // The connection outlives this pass of the loop, so the lambda holds copies of the
            // command and tag instead of the reference def.
            const MenuCommand command = def.Command;
            const int tag = def.Tag;
            Bind(action, &QAction::triggered, this, [this, command, tag](bool) { command(*this, tag); });
        } else if (def.Kind != MenuKind::Submenu) {
            // Its command is not connected yet.
            action->setEnabled(false);
        }
        menuItems_[def.Name] = action;
        // The row number is the distance of def from the start of the table: the third row gives
        // 2. This holds because def is a reference into the vector itself, not a copy.
        menuActions_[std::size_t(&def - ProjectMenuItems().data())] = action;
    }
    // Adds the view menu's own submenus after whatever the pass put directly into that menu. A new
    // top-level view submenu must also be listed in kViewMenuOrder or it is never added, and a
    // listed name without such a row makes at() throw.
    for (const char* name : kViewMenuOrder) ViewPopupMenu->addMenu(viewTop.at(name));

    // These members are shortcuts to actions owned by the menus. MenuItem returns null for an
    // unknown name and the next statement dereferences the result, so the rows named here must
    // stay in the table.
    PRenameItem = MenuItem("PRenameItem");
    // Shown in the pop-up menu; the main menu's items carry the keys.
    PRenameItem->setShortcut(Qt::Key_F2);
    MenuItem("PShowImagesItem")->setShortcut(Qt::Key_F5);
    PRemoveItem = MenuItem("PRemoveItem");
    PCreateFolderItem = MenuItem("PCreateFolderItem");
    PAddItem = submenus.at("PAddItem");
    PAddPlainTextItem = MenuItem("PAddPlainTextItem");
    PAddRichTextItem = MenuItem("PAddRichTextItem");
    PAddFileLinkItem = MenuItem("PAddFileLinkItem");
    PCutItem = MenuItem("PCutItem");
    PCopyItem = MenuItem("PCopyItem");
    PPasteItem = MenuItem("PPasteItem");
    PSortByItem = submenus.at("PSortByItem");
    PSortNoneItem = MenuItem("PSortNoneItem");
    PSortNameItem = MenuItem("PSortNameItem");
    PSortDateItem = MenuItem("PSortDateItem");
    PSortReverseItem = MenuItem("PSortReverseItem");

    // The notebook's pop-up menu is the view menu while a thermogram is selected.
    Notebook->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the position in the notebook's own coordinates while popup expects global
    // ones, hence mapToGlobal. The refresh comes before the menu opens, and without a selected
    // record no menu opens at all.
    Bind(Notebook, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!GetSelectedRecord()) return;
        Refresh(rfMenu);
        (PolygonPopupActive() ? AreaPopupMenu : ViewPopupMenu)->popup(Notebook->mapToGlobal(at));
    });
}

// Finds items and submenus alike, since both are filed under their names. Separators and Family
// rows are not, and like unknown names the latter give null.
QAction* TMDIChild::MenuItem(const std::string& name) const
{
    auto it = menuItems_.find(name);
    return it == menuItems_.end() ? nullptr : it->second;
}

// Copies what the rules read, so that all rows of one refresh are judged on the same state. Fields
// that do not apply keep their defaults: without a record FrameCount stays 0 and PaletteId -1, so
// Seq() and Areas() are false.
MenuSnapshot TMDIChild::TakeMenuSnapshot() const
{
    MenuSnapshot s;
    const TTreeNode* node = TreeView->Selected();
    s.ItemType = node && node->Record() ? node->Type() : 0xFFFF;
    // The menus ask only for none, one or more.
    s.NodeCount = TreeView->NodeCount(2);
    s.WindowState = WindowState;
    // The working area's kind is read only while an area is being created; in other states
    // WorkAreaKind stays -1.
    if (WindowState == wsCreatingArea) s.WorkAreaKind = WorkingArea.Kind;
    s.SortType = SortType;
    s.SortReverse = SortReverse;
    s.ClipboardRecord = Services().Clipboard().HasRecordBlock();
    if (const VQuirnRecord* record = GetSelectedRecord()) {
        s.Record = true;
        s.InReport = record->Info.InReport;
        s.FrameCount = record->Frames.GetCount();
        s.CurrentFrame = record->Frames.GetCurrentIndex();
        s.AreaCount = record->Areas.Count;
        s.SelectedArea = record->Areas.Selected;
        if (const VArea* area = GetSelectedArea()) {
            s.Area = true;
            s.AreaKind = area->Kind;
            s.AreaVisible = area->Visible;
        }
        s.PaletteId = record->ViewParams.PaletteId;
        // The range is tested before the id is narrowed to 16 bits. Without that, -1 would be
        // looked up as 65535 and 65536 as 0, and either might match a palette the record does not
        // use.
        s.PaletteExists =
            s.PaletteId >= 0 && s.PaletteId <= 0xFFFF && Preferences.FindPalette(std::uint16_t(s.PaletteId)) >= 0;
        s.FotoData = record->Foto.HasData();
        s.AudioSamples = record->Audio.HasSamples();
    }
    return s;
}

// Takes one snapshot, applies the rules to the table's rows and then brings the palette and area
// submenus up to date.
void TMDIChild::RefreshMenu()
{
    WriteTrace("MDIChild->RefreshMenu()");
    SetCaption(Modified ? FileName + " *" : FileName);
    // The parent is a QMdiSubWindow only while the window sits in an MDI area; otherwise the cast
    // gives null and there is no frame to title.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->setWindowTitle(windowTitle());

    const MenuSnapshot state = TakeMenuSnapshot();
    const std::vector<MenuItemDef>& defs = ProjectMenuItems();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const MenuItemDef& def = defs[i];
        // Without a record the view menu keeps its last state.
        if (def.Menu != MenuPlace::Tree && (def.Menu != MenuPlace::View || !state.Record)) continue;
        QAction* action = menuActions_[i];
        if (!action) continue;
        const MenuItemState s = EvaluateMenuItem(def, state);
        // A row that needs a dialog is set at each pass even without a rule, because the dialog
        // may be installed after the menus were built. The rule alone is not enough: an item whose
        // rule says yes stays disabled while its command is missing.
        if (def.Enabled || def.Needs != MenuDialog::None) action->setEnabled(s.Enabled && MenuCommandPresent(def));
        // setChecked emits toggled but not triggered, and commands are bound to triggered, so
        // showing a state here does not run the command.
        if (def.Checked) action->setChecked(s.Checked);
    }
    // RefreshDynamicSubmenus dereferences the selected record without a test, so it may be called
    // only when the snapshot found one.
    if (state.Record) RefreshDynamicSubmenus(state);
}

// The palette and area submenus hold one radio item per palette of the
// preferences and per area of the record; items are added and removed at
// the end only.
void TMDIChild::RefreshDynamicSubmenus(const MenuSnapshot& state)
{
    const VQuirnRecord* record = GetSelectedRecord();
    struct Family {
        const char* parent;
        const char* pattern;
        int count;
        bool palettes;
    };
    const Family families[] = {{"VPaletteSelectItem", "VPaletteSelectAnyItem", Preferences.PaletteCount(), true},
                               {"VAreasSelectItem", "VAreasSelectAnyItem", record->Areas.Count, false}};
    for (const Family& f : families) {
        QMenu* menu = MenuItem(f.parent)->menu();
        const MenuItemDef* pattern = FindMenuItem(f.pattern);
        // All actions in the submenu count as family items, so the table must place nothing else
        // there: a foreign item would be renamed or deleted below. With 2 items and 5 palettes
        // three are added; with 5 items and 2 palettes the last three are deleted.
        QList<QAction*> items = menu->actions();
        while (items.size() < f.count) {
            QAction* item = menu->addAction(QString());
            item->setCheckable(true);
            // The new item is already in the menu's list. When it is the first, front() is that
            // item itself, still without a group, and the else branch makes one; later items find
            // the group through front() and join it.
            if (!menu->actions().isEmpty() && menu->actions().front()->actionGroup())
                menu->actions().front()->actionGroup()->addAction(item);
            else {
                auto* group = new QActionGroup(menu);
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
                group->addAction(item);
            }
            if (pattern->Command) {
                // The tag is read from the item when it is triggered, not captured. Items are
                // reused between refreshes, so the same action may stand for another palette the
                // next time.
                const MenuCommand command = pattern->Command;
                Bind(item, &QAction::triggered, this,
                     [this, command, item](bool) { command(*this, item->data().toInt()); });
            }
            // Keeps the local list in step with the menu, so that the loop ends and items[i] below
            // is the action at row i. Deleting a QAction also takes it off its menu, so trimming
            // needs no separate removal.
            items.append(item);
        }
        while (items.size() > f.count) delete items.takeLast();
        for (int i = 0; i < f.count; ++i) {
            QAction* item = items[i];
            // An area's tag is its index, a palette's is its id, which need not equal its
            // position. The check mark follows the same split: palettes compare ids, areas compare
            // indexes.
            int tag = i;
            std::string name;
            if (f.palettes) {
                const PaletteEntry& palette = Preferences.Palettes[std::size_t(i)];
                tag = palette.Id;
                name = ReadTextField(palette.Name, PaletteEntry::NameSize);
                item->setChecked(tag == state.PaletteId);
            } else {
                name = record->Areas.GetArea(i)->GetDescription();
                item->setChecked(i == state.SelectedArea);
            }
            item->setData(tag);
            // The label counts from one while the index counts from zero, so the item at index 0
            // reads "1) " and its name.
            item->setText(Q(std::to_string(i + 1) + ") " + name));
            item->setEnabled(pattern->Command != nullptr);
        }
    }
}

void TMDIChild::ApplyLanguage() { ApplyTexts(); }

// Walks the text table and assigns each text by component name. A widget, menu item or cell that
// is not found is passed over, but an unknown dialog name makes at() throw.
void TMDIChild::ApplyTexts()
{
    const std::map<std::string, FileDialogOptions*> dialogs = {{"RichTextOpenDialog", &RichTextOpenDialog},
                                                               {"RichTextSaveDialog", &RichTextSaveDialog},
                                                               {"PlainTextOpenDialog", &PlainTextOpenDialog},
                                                               {"PlainTextSaveDialog", &PlainTextSaveDialog},
                                                               {"QM2OpenDialog", &QM2OpenDialog}};
    for (const WindowText& t : ProjectWindowTexts()) {
        const QString text = Q(LanguageText(t.TextId));
        switch (t.Property) {
        case TextProperty::Hint:
            if (auto* w = findChild<QWidget*>(t.Component)) {
                w->setToolTip(text);
                w->setStatusTip(text);
            }
            break;
        case TextProperty::Caption:
            // QLabel and QAbstractButton share no base class with setText, so the component is
            // looked up as one and then as the other.
            if (auto* label = findChild<QLabel*>(t.Component))
                label->setText(text);
            else if (auto* button = findChild<QAbstractButton*>(t.Component))
                button->setText(text);
            break;
        case TextProperty::MenuCaption:
            // For a submenu this is its menu action, so setting the text renames the submenu.
            if (QAction* item = MenuItem(t.Component)) {
                item->setText(text);
                // The search item's hint is its caption.
                item->setStatusTip(t.TextId == 9910121 ? text : Q(LanguageText(t.TextId + 1)));
            }
            break;
        case TextProperty::Cell:
            // QTableWidget returns null for a cell that was never given an item; such a row is
            // left alone.
            if (QTableWidgetItem* cell = ProjectStringGrid->item(t.Row, 0)) cell->setText(text);
            break;
        case TextProperty::DialogTitle: dialogs.at(t.Component)->Title = text.toStdString(); break;
        case TextProperty::DialogFilter: dialogs.at(t.Component)->Filter = text.toStdString(); break;
        }
    }
    ApplyViewLanguage();
    ApplyCommandTexts();
}
