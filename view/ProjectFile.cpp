// The project window's file half: loading the project document and
// showing it, saving it, and the root of a new project.
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/forms/Services.h"
#include "view/MDIChild.h"
#include "view/PasswordGate.h"

bool TMDIChild::LoadProject(std::string& fileName)
{
    const std::string loadedName = fileName;
    // Events are processed between items: the tree takes no input, and a
    // close of the window stops the load (StopLoading) and waits for it to
    // end, so nothing touches the document meanwhile.
    Loading = true;
    settingsRecord_ = nullptr;
    BulkUpdate = true;
    TreeView->setEnabled(false);
    // The main window may gather the failures of several files into one
    // message: the gatherer of the open that started this load, even when
    // another open comes and goes while this one waits for events.
    const auto openFailed = WindowRegistry.Main.OpenFailed;
    VProjectLoadResult result = Document.Load(fileName, !openFailed);
    // A stopped load was asked for by a close: it failed nothing.
    if (!result.Ok && !result.Stopped && openFailed) openFailed(loadedName, result.FailReason);
    fileName = result.FileName;
    // A failed load shows what it read until the window closes.
    BuildNodes();
    TreeView->setEnabled(true);
    Loading = false;
    if (result.Ok) {
        RootNode = TreeView->First();
        FileName = fileName;
        HasFile = !result.Renamed;
        ImageCounter = result.ImageCounter;
        if (RootNode) {
            TreeView->setCurrentItem(RootNode);
            RootNode->setExpanded(true);
        }
        Preferences.AddRecentFile(loadedName);
        if (WindowRegistry.Main.RefreshOpenedFile) WindowRegistry.Main.RefreshOpenedFile();
    }
    BulkUpdate = false;
    Modified = result.Modified;
    return result.Ok;
}

void TMDIChild::BuildNodes()
{
    // Each subtree is built whole before it joins the widget.
    auto build = [](auto& self, VProjectItem* item) -> TTreeNode* {
        auto* node = new TTreeNode(item);
        for (int i = 0; i < item->ChildCount(); ++i) node->addChild(self(self, item->Child(i)));
        return node;
    };
    for (int i = 0; i < Document.TopCount(); ++i) TreeView->addTopLevelItem(build(build, Document.Top(i)));
}

bool TMDIChild::CreateProjectRoot()
{
    RootNode = InsertNode(nullptr, VProjectDocument::NewProjectRoot());
    return RootNode != nullptr;
}

bool TMDIChild::TellStillLoading() const
{
    if (!Loading) return false;
    Services().Messages().MessageBox(LanguageText(9920899), "QUIRN", MB_OK | MB_ICONINFORMATION);
    return true;
}

bool TMDIChild::StopLoading()
{
    if (!Loading) return false;
    Document.StopLoad();
    return true;
}

bool TMDIChild::SaveProject(const std::string& fileName)
{
    if (TellStillLoading()) return false;
    if (!PassPasswordGate(GuardedAction::Save)) return false;
    bool saved = Document.Save(fileName);
    if (saved) {
        FileName = fileName;
        Modified = false;
        HasFile = true;
        Preferences.AddRecentFile(fileName);
        if (WindowRegistry.Main.RefreshOpenedFile) WindowRegistry.Main.RefreshOpenedFile();
    }
    // The project page shows the file's name.
    Refresh(saved ? rfMenu | rfPage : rfMenu);
    return saved;
}
