// The project file: reading it into the document, writing the document
// into it.
#include <algorithm>
#include <exception>

#include "core/project/ProjectDocument.h"
#include "core/records/RecordFactory.h"
#include "core/records/RecordStream.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/base/Files.h"
#include "platform/base/UserInterface.h"

namespace {

struct TagBufferFree {
    void operator()(byte* p) const { TagFree(p); }
};
using TagBuffer = std::unique_ptr<byte, TagBufferFree>;

void ShowBox(int textId, unsigned icon) { ShowMessageBox(LanguageText(textId), "QUIRN", MB_OK | icon); }

// Progress ends with a maximum of 0.
void EndProgress() { ShowProgress(0, 0); }

}  // namespace

VProjectLoadResult VProjectDocument::Load(const std::string& fileName)
{
    VProjectLoadResult result;
    result.FileName = fileName;
    Clear();
    VProjectBuilder builder(*this);
    int failText = 0;
    ShowProgress(0, 100);

    std::unique_ptr<TFileStream> stream;
    try {
        stream = std::make_unique<TFileStream>(fileName, fmOpenRead);
    } catch (const std::exception&) {
        failText = 9920029;
    }
    if (!failText) {
        int version = ReadProjectSignature(stream.get());
        if (version == 1 || version == 2) {
            ShowBox(9920399, MB_ICONEXCLAMATION);
            result.Modified = true;
        } else if (version != 3) {
            failText = 9920039;
        }
    }
    const std::int64_t size = stream ? stream->Size() : 0;
    // Each element is read whole and bounded by the file (ReadTagFromStream
    // checks its length against what is left before allocating); one that
    // is cut short or shorter than its header ends the load.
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
            if (record->Info.Type != rtProject && !builder.HasRoot()) {
                // Items without a project before them get a new root, and the
                // project a new file beside the one read.
                std::unique_ptr<VRecord> root = NewProjectRoot();
                builder.Place(root);
                result.FileName += ".vpr";
                result.Modified = true;
                result.Renamed = true;
            }
            if (!builder.Place(record)) ++result.Unplaced;
        } else {
            ++result.Unplaced;
        }
        element.reset();
        ShowProgress(int(double(stream->Position()) * 100.0 / double(size)), 100);
        // The caller keeps the document untouched while events run here.
        ProcessMessages();
    }
    stream.reset();
    result.FailText = failText;
    result.Ok = failText == 0;
    if (!result.Ok) {
        EndProgress();
        ShowBox(failText, MB_ICONSTOP);
    } else {
        result.ImageCounter = ScanImageNumbers();
        RelinkMissingFiles(ExtractFilePath(result.FileName));
    }
    EndProgress();
    return result;
}

bool VProjectDocument::Write(TStream* stream)
{
    if (!stream) return false;
    if (stream->Write(ProjectSignature, 8) != 8) return false;
    const std::int64_t total = Totals().StoredSize;
    for (VProjectItem* n = First(); n; n = Next(n)) {
        VRecord* record = n->Record();
        if (!IsStoredRecordType(record->Info.Type)) continue;
        record->Info.Level = std::uint32_t(n->Level());
        // One item that does not go would leave a file without it: the save
        // fails as a whole.
        if (!WriteRecordToStream(stream, record)) return false;
        if (total > 0) ShowProgress(int(std::min<std::int64_t>(100, stream->Position() * 100 / total)), 100);
    }
    return true;
}

bool VProjectDocument::Save(const std::string& fileName, const VSaveStreamFactory& open)
{
    ShowProgress(0, 100);
    std::string tempName = MakeSiblingTempName(fileName);
    bool ok = !tempName.empty();
    if (ok) {
        try {
            std::unique_ptr<TStream> stream =
                open ? open(tempName) : std::make_unique<TFileStream>(tempName, fmOpenWrite);
            ok = Write(stream.get());
        } catch (const std::exception& e) {
            WriteLog(std::string("MDIChild->SaveProject(): ") + e.what());
            ok = false;
        }
        if (!ok)
            DeleteFile(tempName);
        else
            ok = CommitReplacingFile(tempName, fileName);
    }
    EndProgress();
    // Nothing of the old file was touched.
    if (!ok) ShowMessageBox(LanguageText(9920059) + fileName, "QUIRN", MB_OK | MB_ICONSTOP);
    return ok;
}
