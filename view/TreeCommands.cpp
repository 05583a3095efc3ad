// The project tree's commands over many items: camera files added or
// searched, Remove All and Remove Selected, Show All Images, Add to Report,
// expanding and collapsing, and the record choice they share.
#include <algorithm>
#include <exception>
#include <memory>
#include <unordered_map>

#include "core/project/CameraFile.h"
#include "core/project/CameraFileSearch.h"
#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "platform/forms/Services.h"
#include "view/MDIChild.h"

namespace {

// Returns the button pressed, so a question is compared with IDOK; plain notices ignore the
// result.
int Ask(int id, unsigned flags) { return Services().Messages().MessageBox(LanguageText(id), "QUIRN", flags); }

// Does nothing when no handler is installed. Callers send 0 to 100 while they work and -1 once the
// run is over.
void Progress(int percent)
{
    if (const ProgressHandler& progress = Services().Progress()) progress(percent);
}

void StatusText(const std::string& text)
{
    if (WindowRegistry.Main.SetStatusText) WindowRegistry.Main.SetStatusText(text);
}

}  // namespace

// No value means that no record chooser is installed or that the chooser itself gave none; callers
// must test for it before using the list. The first flag is the inverse of option.
std::optional<std::vector<VRecord*>> TMDIChild::SelectRecords(bool option)
{
    if (!WindowRegistry.Main.SelectRecords) return std::nullopt;
    return WindowRegistry.Main.SelectRecords(*this, RecordChoiceFlags{!option, true, true});
}

// Appends what it finds to list and returns the list's whole count, so entries already there are
// counted too. The caller limits the files; the folder limit stays at the search's default.
int TMDIChild::SearchCameraFiles(TStringList& list, const std::string& folder, int limit)
{
    StatusText(LanguageText(9922019) + " " + folder);
    std::vector<std::string> names;
    FindCameraFiles(folder, names, {limit, CameraFileSearchLimits().Folders});
    for (const std::string& name : names) list.Add(name);
    StatusText("");
    return list.Count();
}

// Loads the files one by one. A file that cannot be loaded is noted and skipped, while an
// exception ends the loop but keeps the items already added. Both ways lead to the same sort and
// the same closing list of unreadable files.
void TMDIChild::AddCameraFiles(const std::vector<std::string>& names)
{
    if (Busy()) return;
    const int n = int(names.size());
    std::string unreadable;
    Progress(0);
    // Holds back sorting during the loop; it must be cleared again before ApplySort below, on the
    // exception path as well.
    sortDeferred_ = true;
    try {
        for (int i = 0; i < n; ++i) {
            auto record = std::make_unique<VQuirnRecord>();
            if (LoadCameraFile(names[std::size_t(i)], record.get())) {
                std::unique_ptr<VRecord> item = std::move(record);
                AddItem(item, i == n - 1);
            } else {
                unreadable += "\n" + names[std::size_t(i)];
            }
            // Widened before multiplying so that a long list cannot overflow int. Three files
            // report 0, 33 and 66.
            Progress(int(std::int64_t(i) * 100 / n));
        }
    } catch (const std::exception&) {
        Progress(-1);
        Ask(1909029, MB_OK | MB_ICONSTOP);
    }
    sortDeferred_ = false;
    // The files that went in take their places in one sort.
    if (SortType != 0) ApplySort();
    Progress(-1);
    if (!unreadable.empty())
        Services().Messages().MessageBox(LanguageText(9922049) + unreadable, "QUIRN", MB_OK | MB_ICONSTOP);
}

void TMDIChild::PAddQM2FilesItemClick()
{
    // Changes a copy, so the shared dialog options keep their own MultiSelect setting.
    FileDialogOptions options = QM2OpenDialog;
    options.MultiSelect = true;
    const FileDialogResult result = Services().Dialogs().OpenFiles(options);
    if (result.Accepted()) AddCameraFiles(result.Files);
}

void TMDIChild::PFindQM2FilesItemClick()
{
    const std::string folder = Services().Dialogs().SelectFolder(LanguageText(9922029), "");
    if (folder.empty()) return;
    TStringList list;
    if (SearchCameraFiles(list, folder, 5000) == 0) {
        Ask(9922039, MB_OK | MB_ICONSTOP);
        return;
    }
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
    // Without a chooser, or when it returns false, nothing is added.
    if (!WindowRegistry.Main.SelectCameraFiles || !WindowRegistry.Main.SelectCameraFiles(folder, names)) return;
    AddCameraFiles(names);
}

void TMDIChild::PRemoveAllItemClick()
{
    if (!RootNode || Busy()) return;
    if (Ask(9920159, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    // The children are listed before any is removed, because removal would shift the indexes being
    // walked. The root itself is not in the list.
    std::vector<TTreeNode*> children;
    children.reserve(std::size_t(RootNode->ChildCount()));
    for (int i = 0; i < RootNode->ChildCount(); ++i) children.push_back(RootNode->Child(i));
    RemoveNodes(children);
    Modified = true;
    Refresh(rfAll);
}

// Leaving the record choice without a value ends the command at once, while declining the question
// removes nothing but still refreshes.
void TMDIChild::PRemoveSelectedItemClick()
{
    if (Busy()) return;
    const std::optional<std::vector<VRecord*>> records = SelectRecords(true);
    if (!records) return;
    if (Ask(9923019, MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
        LongWork work(*this);
        // The chosen records' nodes, found in one walk of the tree: a
        // record chosen twice, or not in this tree, has one node or none.
        // Progress goes with the walk, told when its percentage changes.
        std::unordered_map<const VRecord*, TTreeNode*> nodeOf;
        for (const VRecord* record : *records) nodeOf.emplace(record, nullptr);
        // At least 1, so the percentage below never divides by zero.
        const std::int64_t m = std::max<std::int64_t>(1, std::int64_t(TreeView->NodeCount()));
        std::int64_t walked = 0;
        int shown = 0;
        // The deletions refresh once, at the end.
        BulkUpdate = true;
        Progress(0);
        for (TTreeNode* n = TreeView->First(); n; n = TProjectTree::Next(n)) {
            const auto at = nodeOf.find(n->Record());
            // Keeps the first node met for a record; later nodes with the same record are passed
            // over.
            if (at != nodeOf.end() && !at->second) at->second = n;
            // With 250 nodes the fifth gives 500 / 250 = 2, and the handler is called again only
            // at the eighth, when the value becomes 3.
            const int percent = int(++walked * 100 / m);
            if (percent != shown) Progress(shown = percent);
            work.Pass(walked);
        }
        std::vector<TTreeNode*> nodes;
        for (const VRecord* record : *records)
            if (TTreeNode* node = nodeOf[record]) nodes.push_back(node);
        RemoveNodes(nodes);
        Progress(-1);
        // Cleared before the closing Refresh, which then covers all the deletions.
        BulkUpdate = false;
        Modified = true;
    }
    Refresh(rfAll);
}

// Selects the first chosen record's node in the tree; further records are ignored, and a record
// without a node leaves the selection as it is.
void TMDIChild::PShowImagesItemClick()
{
    if (!WindowRegistry.Main.SelectRecords) return;
    const std::optional<std::vector<VRecord*>> records =
        WindowRegistry.Main.SelectRecords(*this, RecordChoiceFlags{true, false, false});
    if (!records || records->empty()) return;
    if (TTreeNode* node = FindNode(records->front())) TreeView->setCurrentItem(node);
}

void TMDIChild::PAddToReportItemClick()
{
    TTreeNode* node = TreeView->Selected();
    if (!node) return;
    // A reference, so the toggle changes the record itself; the model is then told which node to
    // show anew.
    VRecordInfo& info = node->Record()->Info;
    info.InReport = !info.InReport;
    TreeView->Model()->Changed(node);
    Refresh(rfAll);
}

void TMDIChild::PFullExpandItemClick()
{
    if (Busy()) return;
    LongWork work(*this);
    // Only items with children open; the walk that finds them gives way to
    // events, the view lays the tree out once after.
    std::vector<const TTreeNode*> folders;
    std::int64_t walked = 0;
    for (const TTreeNode* n = TreeView->First(); n; n = TProjectTree::Next(n)) {
        if (n->ChildCount() > 0) folders.push_back(n);
        work.Pass(++walked);
    }
    TreeView->Expand(folders);
}

void TMDIChild::PFullCollapseItemClick()
{
    // Collapsing is refused while long work runs, since that work may be walking the tree.
    if (Busy()) return;
    TreeView->collapseAll();
}

void TMDIChild::PEditParamsItemClick()
{
    VRecord* item = GetSelectedItem();
    if (!item || !WindowRegistry.Main.RecordParams) return;
    // The dialog edits a copy, so cancelling leaves the record untouched.
    VRecordInfo info = item->Info;
    if (!WindowRegistry.Main.RecordParams(info)) return;
    // The dialog may have outlived the selection.
    if (GetSelectedItem() != item) return;
    item->Info = info;
    Modified = true;
    Refresh(rfAll);
}
