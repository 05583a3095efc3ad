// The project file: reading it into the tree, writing the tree into it,
// the root of a new project, and single camera data files.
//
// File: the 8-byte signature, then one RECORD element per item in pre-order
// of the tree, each carrying its depth in RI_LEVEL; nothing else.
#include <charconv>
#include <climits>
#include <cstring>
#include <exception>

#include "core/records/FileLinkRecord.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/settings/Preferences.h"
#include "core/records/ProjectRecord.h"
#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/records/RecordStream.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "platform/base/Clock.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/forms/Services.h"
#include "view/MDIChild.h"

namespace {

struct TagBufferFree {
    void operator()(byte* p) const { TagFree(p); }
};
using TagBuffer = std::unique_ptr<byte, TagBufferFree>;

// The name after the last folder separator of either kind: links written
// on Windows carry backslashes.
std::string BaseName(const std::string& path)
{
    std::size_t p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

void ShowBox(const std::string& text, unsigned icon) { Services().Messages().MessageBox(text, "QUIRN", MB_OK | icon); }

}  // namespace

bool TMDIChild::LoadProject(std::string& fileName)
{
    TTreeNode* levels[LevelTableSize] = {};
    const std::string loadedName = fileName;
    bool ok = false, modified = false, renamed = false;
    int failText = 0;
    SetProgress(0);
    // Events are processed between items: the tree takes no input and the
    // window refuses to close until the load ends, so the level table never
    // points at a node that went away.
    Loading = true;
    BulkUpdate = true;
    TreeView->setEnabled(false);

    std::unique_ptr<TFileStream> stream;
    try {
        stream = std::make_unique<TFileStream>(fileName, fmOpenRead);
    } catch (const std::exception&) {
        failText = 9920029;
    }
    if (!failText) {
        int version = ReadProjectSignature(stream.get());
        if (version == 1 || version == 2) {
            ShowBox(LanguageText(9920399), MB_ICONEXCLAMATION);
            modified = true;
        } else if (version != 3) {
            failText = 9920039;
        }
    }
    const std::int64_t size = stream ? stream->Size() : 0;
    while (!failText && stream->Position() < size) {
        TagBuffer element(ReadTagFromStream(stream.get()));
        if (!element) {
            failText = 9920049;
            break;
        }
        if (TagGetId(element.get()) == Tag::RECORD) {
            std::unique_ptr<VRecord> record = CreateRecordFromTag(element.get(), nullptr);
            if (!record) {
                failText = 9920039;
                break;
            }
            if (record->Info.Type != rtProject && !levels[0]) {
                // Items without a project before them get a new root, and the
                // project a new file beside the one read.
                if (!CreateProjectRoot()) {
                    failText = 9920039;
                    break;
                }
                levels[0] = TreeView->First();
                fileName += ".vpr";
                modified = true;
                renamed = true;
            }
            if (!InsertLoadedRecord(record, levels, LevelTableSize)) {
                failText = 9920039;
                break;
            }
        }
        element.reset();
        SetProgress(int(double(stream->Position()) * 100.0 / double(size)));
        ProcessMessages();
    }
    ok = failText == 0;
    stream.reset();
    TreeView->setEnabled(true);
    Loading = false;
    if (!ok) {
        SetProgress(-1);
        ShowBox(LanguageText(failText), MB_ICONSTOP);
    } else {
        RootNode = TreeView->First();
        FileName = fileName;
        HasFile = !renamed;
        ScanImageNumbers();
        RelinkMissingFiles();
        if (RootNode) {
            TreeView->setCurrentItem(RootNode);
            RootNode->setExpanded(true);
        }
        Preferences.AddRecentFile(loadedName);
        if (WindowRegistry.Main.RefreshOpenedFile) WindowRegistry.Main.RefreshOpenedFile();
    }
    BulkUpdate = false;
    Modified = modified;
    SetProgress(-1);
    return ok;
}

bool TMDIChild::InsertLoadedRecord(std::unique_ptr<VRecord>& record, TTreeNode** levels, int levelCount)
{
    if (!record || !levels || levelCount < 1) return false;
    // RI_LEVEL is a signed 32-bit depth.
    std::int32_t level = std::int32_t(record->Info.Level);
    if (level < 0) level = 0;
    if (level >= levelCount) level = levelCount - 1;
    switch (record->Info.Type) {
    case rtProject: {
        auto* node = new TTreeNode(std::move(record));
        TreeView->addTopLevelItem(node);
        levels[0] = node;
        break;
    }
    case rtQuirn:
    case rtPlainText:
    case rtRichText:
    case rtFileLink:
    case rtFolder:
        if (level > 0 && levels[level - 1]) {
            bool folder = record->Info.Type == rtFolder;
            auto* node = new TTreeNode(std::move(record));
            levels[level - 1]->addChild(node);
            if (folder) levels[level] = node;
        }
        break;
    default:
        break;
    }
    // A record left here had no place in the tree; the caller discards it.
    return true;
}

bool TMDIChild::CreateProjectRoot()
{
    auto project = std::make_unique<VProjectRecord>();
    project->Info.DateTime = Now();
    project->Info.Name.Set(LanguageText(9909079));
    auto* node = new TTreeNode(std::move(project));
    TreeView->addTopLevelItem(node);
    RootNode = node;
    return true;
}

bool TMDIChild::WriteRecord(TStream* stream, VRecord* record) { return WriteRecordToStream(stream, record); }

bool TMDIChild::WriteProject(TStream* stream)
{
    if (!stream) return false;
    if (stream->Write(ProjectSignature, 8) != 8) return false;
    std::int32_t total = 0;
    GetProjectTotals(nullptr, &total, nullptr, nullptr);
    std::int64_t written = 8;
    for (TTreeNode* n = TreeView->First(); n; n = TProjectTree::Next(n)) {
        VRecord* record = n->Record();
        if (!record || !IsStoredRecordType(record->Info.Type)) continue;
        record->Info.Level = std::uint32_t(n->Level());
        // One item that does not go would leave a file without it: the save
        // fails as a whole.
        if (!WriteRecord(stream, record)) return false;
        written = stream->Position();
        if (total > 0) SetProgress(int(std::min<std::int64_t>(100, written * 100 / total)));
    }
    return true;
}

std::unique_ptr<TStream> TMDIChild::CreateSaveStream(const std::string& tempName)
{
    return std::make_unique<TFileStream>(tempName, fmOpenWrite);
}

bool TMDIChild::SaveProjectFile(const std::string& fileName)
{
    std::string tempName = MakeSiblingTempName(fileName);
    if (tempName.empty()) return false;
    bool ok = false;
    try {
        std::unique_ptr<TStream> stream = CreateSaveStream(tempName);
        ok = WriteProject(stream.get());
    } catch (const std::exception& e) {
        WriteLog(std::string("MDIChild->SaveProject(): ") + e.what());
        ok = false;
    }
    if (!ok) {
        DeleteFile(tempName);
        return false;
    }
    return CommitReplacingFile(tempName, fileName);
}

bool TMDIChild::SaveProject(const std::string& fileName)
{
    if (Loading) return false;
    const auto& security = Preferences.SecurityPrefs;
    if (security.AskOnSave && security.HasPassword()) {
        int answer = WindowRegistry.Main.AskPassword ? WindowRegistry.Main.AskPassword() : 2;
        if (answer == 3) ShowBox(LanguageText(9920069), MB_ICONSTOP);
        if (answer != 1) return false;
    }
    SetProgress(0);
    bool saved = SaveProjectFile(fileName);
    SetProgress(-1);
    if (saved) {
        FileName = fileName;
        Modified = false;
        HasFile = true;
        Preferences.AddRecentFile(fileName);
        if (WindowRegistry.Main.RefreshOpenedFile) WindowRegistry.Main.RefreshOpenedFile();
    } else {
        // Nothing of the old file was touched.
        ShowBox(LanguageText(9920059) + fileName, MB_ICONSTOP);
    }
    Refresh(rfMenu);
    return saved;
}

void TMDIChild::ScanImageNumbers()
{
    ImageCounter = 0;
    for (TTreeNode* n = TreeView->First(); n; n = TProjectTree::Next(n)) {
        if (n->Type() != rtQuirn) continue;
        std::string name = n->Record()->Info.Name.Text();
        std::string digits = name.size() > 6 ? name.substr(name.size() - 6) : name;
        std::int32_t number = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error != std::errc() || end != digits.data() + digits.size()) number = 0;
        if (number > ImageCounter) ImageCounter = number;
    }
}

void TMDIChild::RelinkMissingFiles()
{
    const std::string folder = ExtractFilePath(FileName);
    for (TTreeNode* n = TreeView->First(); n; n = TProjectTree::Next(n)) {
        if (n->Type() != rtFileLink) continue;
        auto* link = dynamic_cast<VFileLinkRecord*>(n->Record());
        if (!link) continue;
        std::string target = link->FileName.Text();
        if (target.empty() || FileExists(target)) continue;
        std::string name = BaseName(target);
        if (name.empty()) continue;
        std::string moved = folder + name;
        if (FileExists(moved)) link->FileName.Set(moved);
    }
}

bool TMDIChild::LoadCameraFile(const std::string& fileName, VQuirnRecord* record)
{
    if (!record || !FileExists(fileName)) return false;
    // The 8-byte header and at least one element header; the whole file
    // becomes one element, whose length is 32-bit.
    std::int64_t size = FileSize(fileName);
    if (size < 16 || size > INT32_MAX) return false;
    try {
        std::string data;
        if (!ReadFileToString(fileName, data, size) || std::int64_t(data.size()) != size) return false;
        if (std::memcmp(data.data(), "BRAQ", 4) != 0) return false;
        auto* buffer = reinterpret_cast<byte*>(data.data());
        TagStoreU32(buffer, TagContainerBit);
        TagStoreU32(buffer + 4, std::uint32_t(size));
        const byte* child = TagFindChild(static_cast<const byte*>(buffer), Tag::RECORD, false);
        if (!child || !record->ReadTag(child)) return false;
        record->Info.Name.Set(BaseName(fileName));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
