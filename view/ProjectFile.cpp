// The project window's file half: loading the project document and
// showing it, saving it, and the root of a new project.
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/base/EventPacer.h"
#include "platform/base/UserInterface.h"
#include "platform/forms/Services.h"
#include "view/MDIChild.h"
#include "view/PasswordGate.h"

bool TMDIChild::LoadProject(std::string& fileName)
{
    const std::string loadedName = fileName;
    // Events are processed between items and between slices of nodes: the
    // tree takes no input, and a close of the window stops the load or the
    // nodes (StopLoading) and waits for them to end, so nothing touches the
    // document meanwhile.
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
    // A failed load shows what it read until the window closes; a close
    // while the nodes are made ends the window as a close during the load.
    const bool built = BuildNodes();
    TreeView->setEnabled(true);
    Loading = false;
    if (!built) {
        BulkUpdate = false;
        return false;
    }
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

bool TMDIChild::BuildNodes()
{
    // The nodes are made in tree order outside the widget, each under the
    // last node of the level above, with passes of the event loop between
    // (the tree takes no input meanwhile); the widget takes the whole tree
    // at the end, in one step per top-level item.
    nodesStopped_ = false;
    TEventPacer pacer(std::chrono::milliseconds(25), NodesBetweenEventPasses);
    pacer.Due();
    std::vector<TTreeNode*> top, open;
    std::int64_t made = 0;
    for (VProjectItem* item = Document.First(); item; item = VProjectDocument::Next(item)) {
        auto* node = new TTreeNode(item);
        const std::size_t level = std::size_t(item->Level());
        open.resize(level);
        if (level == 0)
            top.push_back(node);
        else
            open.back()->addChild(node);
        open.push_back(node);
        if (!pacer.Due(++made)) continue;
        ProcessMessages();
        if (nodesStopped_) break;
    }
    // Those of a stopped build too: the close frees them with the items.
    for (TTreeNode* n : top) TreeView->addTopLevelItem(n);
    return !nodesStopped_;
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
    nodesStopped_ = true;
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
