// The project file: reading it into the document, writing the document
// into it.
#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

#include "core/project/DamageSummary.h"
#include "core/project/DamagedParts.h"
#include "core/project/KeptSequence.h"
#include "core/project/NoProjectReason.h"
#include "core/project/ProjectDocument.h"
#include "core/project/RecordLoader.h"
#include "core/project/StoppableStream.h"
#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/records/RecordStream.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/base/EventPacer.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/base/UserInterface.h"

namespace {

void ShowBox(int textId, unsigned icon) { ShowMessageBox(LanguageText(textId), "QUIRN", MB_OK | icon); }

// Progress ends with a maximum of 0.
void EndProgress() { ShowProgress(0, 0); }

// Whether an item lies at `at` in the bytes that a load passes over up to
// `to`, whose header or info damage has hidden from the search for the
// next item: a header followed by an info that fits and begins as the
// writer begins one, or an item's header whose children, walked by their
// own lengths, fill it and whose first child begins as an info does (an
// info whose tag was flipped into an item's begins with its kind). The
// stream is left anywhere.
bool HiddenItemAt(TStream* stream, std::int64_t at, std::int64_t to)
{
    constexpr int kProbe = 2 * TagHeaderSize + 4;
    byte head[kProbe];
    if (to - at < kProbe || stream->Seek(at, soFromBeginning) != at || !ReadStreamExactly(stream, head, kProbe))
        return false;
    if (TagLoadU32(head + TagHeaderSize) == Tag::RECORDINFO && TagLoadU32(head + 2 * TagHeaderSize) == Tag::RI_TYPE) {
        const std::uint32_t info = TagGetLength(head + TagHeaderSize);
        return info >= std::uint32_t(kProbe - TagHeaderSize) && std::int64_t(info) <= to - at - TagHeaderSize;
    }
    const std::uint32_t length = TagGetLength(head);
    if (TagLoadU32(head) != Tag::RECORD || TagLoadU32(head + 2 * TagHeaderSize) != Tag::RI_TYPE ||
        length < std::uint32_t(kProbe) || std::int64_t(length) > to - at)
        return false;
    const std::int64_t end = at + length;
    for (std::int64_t child = at + TagHeaderSize; end - child >= TagHeaderSize;) {
        byte header[TagHeaderSize];
        if (stream->Seek(child, soFromBeginning) != child || !ReadStreamExactly(stream, header, TagHeaderSize))
            return false;
        const std::uint32_t size = TagGetLength(header);
        if (size < std::uint32_t(TagHeaderSize) || std::int64_t(size) > end - child) return false;
        child += size;
    }
    return true;
}

// The items hidden in the bytes from `from` to `to` that a load passes
// over (HiddenItemAt), each lost with the bytes. Read in pieces that
// overlap by a probe, with `progress` told after each; the stream is left
// anywhere.
int HiddenItems(TStream* stream, std::int64_t from, std::int64_t to, const std::function<void()>& progress)
{
    constexpr int kProbe = 2 * TagHeaderSize + 4;
    constexpr int kPiece = 1 << 20;
    std::vector<byte> piece;
    int items = 0;
    for (std::int64_t at = from; to - at >= kProbe;) {
        const int n = int(std::min<std::int64_t>(to - at, kPiece + kProbe));
        piece.resize(std::size_t(n));
        if (stream->Seek(at, soFromBeginning) != at || !ReadStreamExactly(stream, piece.data(), std::uint32_t(n)))
            break;
        for (int i = 0; i + kProbe <= n; ++i) {
            const byte* p = piece.data() + i;
            if ((TagLoadU32(p) == Tag::RECORD || TagLoadU32(p + TagHeaderSize) == Tag::RECORDINFO) &&
                HiddenItemAt(stream, at + i, to))
                ++items;
        }
        at += n - kProbe + 1;
        progress();
    }
    return items;
}

}  // namespace

VProjectLoadResult VProjectDocument::Load(const std::string& fileName, bool tellFailure)
{
    VProjectLoadResult result;
    // Damage below and between the items is left out and counted here; the
    // user hears of it once, at the end.
    TLoadReport report(TLoadReport::File);
    result.FileName = fileName;
    Clear();
    loadStopped_ = false;
    VProjectBuilder builder(*this);
    int failText = 0;
    ShowProgress(0, 100);

    std::unique_ptr<TFileStream> stream;
    try {
        stream = std::make_unique<TFileStream>(fileName, fmOpenRead);
    } catch (const EFOpenError& e) {
        failText = 9920029;
        result.FailReason = SystemErrorText(e.Error);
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
            // Frames the camera kept for want of a project become the one
            // item of a new project beside their file.
            if (std::unique_ptr<VRecord> sequence = ReadKeptSequence(*stream, fileName)) {
                failText = 0;
                std::unique_ptr<VRecord> root = NewProjectRoot();
                builder.Place(root);
                builder.Place(sequence);
                result.FileName += ".vpr";
                result.Modified = true;
                result.Renamed = true;
            }
        }
    }
    const std::int64_t size = stream ? stream->Size() : 0;
    // Each element is bounded by the file (lengths are checked against what
    // is left before anything is allocated). A damaged one costs that
    // element: the next item is found past it.
    bool cut = false;  // the last element read ran past the end of the file
    bool unreadable = false;  // it ran past the end or was shorter than a header
    // Items that a damaged length before them swallowed up to here, read
    // as items: put back.
    std::int64_t swallowedTo = 0;
    int itemsPutBack = 0, recoveredFrames = 0;
    // Offered between items (after every 64 KiB of them) and after every
    // frame of a long sequence, and shown with an event pass every few
    // milliseconds of work, so the window keeps answering during a long load
    // however slow the disk or busy the machine, and at the latest after
    // ReadBetweenEventPasses bytes. The caller keeps the document untouched
    // while events run here.
    // The work is measured by how far the stream moved, back as well as on:
    // a repair walks parts of an item again from its start.
    TEventPacer pacer(std::chrono::milliseconds(25), ReadBetweenEventPasses);
    std::int64_t moved = 0, lastPosition = 0;
    const auto progress = [&stream, &pacer, &moved, &lastPosition, size] {
        const std::int64_t position = stream->Position();
        moved += position > lastPosition ? position - lastPosition : lastPosition - position;
        lastPosition = position;
        if (!pacer.Due(moved)) return;
        ShowProgress(int(double(stream->Position()) * 100.0 / double(size)), 100);
        ProcessMessages();
    };
    // The items are read through a stream that StopLoad, called from one of
    // those events, ends.
    TStoppableStream reader(stream.get(), loadStopped_);
    constexpr std::int64_t kOfferEvery = 64 << 10;
    std::int64_t offeredAt = -1;
    int place = 0;  // of the element read among the file's, from 1
    // A record read goes into the tree; the parts its read named from
    // `named` on belong to it.
    const auto putInTree = [&](std::unique_ptr<VRecord>& record, std::size_t named) {
        // A value that no editor would give is told, not kept.
        if (auto* thermogram = dynamic_cast<VQuirnRecord*>(record.get())) thermogram->MeasureParams.KeepInEditedRanges();
        for (std::size_t i = named; i < report.Parts().size(); ++i)
            report.Parts()[i].Item = DamagedItemLabel(record->Info.Name.Text(), place);
        if (record->Info.Type != rtProject && !builder.HasRoot()) {
            // Items without a project before them get a new root, and the
            // project a new file beside the one read.
            std::unique_ptr<VRecord> root = NewProjectRoot();
            builder.Place(root);
            result.FileName += ".vpr";
            result.Modified = true;
            result.Renamed = true;
        }
        if (!builder.Place(record)) {
            ReportDroppedPart();
            ++result.Unplaced;
        }
    };
    while (!failText && !loadStopped_ && stream->Position() < size) {
        const std::int64_t start = stream->Position();
        const std::size_t named = report.Parts().size();
        ++place;
        VRecordLoad load = LoadRecordFromStream(&reader, progress);
        if (loadStopped_) break;
        cut = load.Cut;
        unreadable = load.Cut || load.BelowHeader;
        std::unique_ptr<VRecord> record = std::move(load.Record);
        if (record && start < swallowedTo) ++itemsPutBack;
        swallowedTo = std::max(swallowedTo, load.Swallowed);
        recoveredFrames += load.RecoveredFrames;
        if (!record) {
            if (!load.FrameLost) {
                ReportDroppedPart();
                ++result.Unplaced;
            }
            // The bytes up to the next item are lost, and so is each item
            // whose damaged header or info hides it among them.
            const bool found = SeekItemInStream(&reader, start + 1, progress);
            const std::int64_t next = found ? stream->Position() : size;
            for (int hidden = HiddenItems(&reader, start + 1, next, progress); hidden > 0; --hidden) {
                ReportDroppedPart();
                ++result.Unplaced;
            }
            if (!found) break;
            stream->Seek(next, soFromBeginning);
            continue;
        }
        putInTree(record, named);
        // The items that damage put inside this one, read as the items they
        // are after it: put back.
        if (!load.Inside.empty()) {
            const std::int64_t after = stream->Position();
            for (const auto& [from, to] : load.Inside) {
                const std::size_t insideNamed = report.Parts().size();
                ++place;
                stream->Seek(from, soFromBeginning);
                VRecordLoad inside = LoadRecordWithin(&reader, to, progress);
                if (loadStopped_) break;
                recoveredFrames += inside.RecoveredFrames;
                if (!inside.Record) {
                    ReportDroppedPart();
                    ++result.Unplaced;
                    continue;
                }
                ++itemsPutBack;
                putInTree(inside.Record, insideNamed);
            }
            stream->Seek(after, soFromBeginning);
        }
        // After the first item, again after every few: asking the clock
        // after each of many small items would cost more than reading them.
        if (offeredAt < 0 || stream->Position() - offeredAt >= kOfferEvery) {
            offeredAt = stream->Position();
            progress();
        }
    }
    if (loadStopped_) {
        // Whatever was read is dropped unseen, and nothing is told.
        Clear();
        result.Stopped = true;
        EndProgress();
        return result;
    }
    ReportItemsPutBack(itemsPutBack);
    // Items lost inside another item's element count with those lost
    // between the items.
    result.Unplaced += report.Tally().ItemsLost;
    // A file with no readable item at all is not a project, or ends inside
    // its only one (or its only element cannot be read whole).
    if (!failText && !builder.HasRoot() && report.Dropped() > 0) failText = unreadable ? 9920049 : 9920039;
    stream.reset();
    result.FailText = failText;
    result.Ok = failText == 0;
    result.Dropped = report.Dropped();
    result.Mended = report.Mended();
    if (!result.Ok) {
        EndProgress();
        if (failText == 9920039) result.FailReason = NoProjectReason(fileName);
        if (tellFailure)
            ShowMessageBox(
                LanguageText(failText) + "\n" + fileName + (result.FailReason.empty() ? "" : "\n" + result.FailReason),
                "QUIRN", MB_OK | MB_ICONSTOP);
    } else {
        result.ImageCounter = ScanImageNumbers();
        RelinkMissingFiles(ExtractFilePath(result.FileName));
        if (result.Dropped > 0 || result.Mended > 0) {
            // The project now differs from its file: saving it writes what
            // could be read.
            result.Modified = true;
            EndProgress();
            const std::string parts = DamagedPartLines(report.Parts());
            ShowMessageBox(LanguageText(9920429) + fileName + "\n" + DamageSummary(report.Tally(), result.Unplaced, cut, recoveredFrames) +
                               (parts.empty() ? "" : "\n" + parts),
                           "QUIRN", MB_OK | MB_ICONEXCLAMATION);
        }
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
    if (IsReadOnlyFile(fileName)) {
        // As on Windows: a file marked read-only is not replaced.
        ShowMessageBox(LanguageText(9920439) + fileName, "QUIRN", MB_OK | MB_ICONSTOP);
        return false;
    }
    const bool hadFile = FileExists(fileName);
    ShowProgress(0, 100);
    TSaveTempFile temp(fileName);
    bool ok = !temp.Name().empty();
    int error = temp.Error();
    if (ok) {
        std::unique_ptr<TStream> stream;
        try {
            stream = open ? open(temp.Name()) : std::make_unique<TFileStream>(temp.Name(), fmOpenWrite);
            ok = Write(stream.get());
        } catch (const EFOpenError& e) {
            WriteLog(std::string("MDIChild->SaveProject(): ") + e.what());
            error = e.Error;
            ok = false;
        } catch (const std::exception& e) {
            WriteLog(std::string("MDIChild->SaveProject(): ") + e.what());
            ok = false;
        }
        if (!ok && error == 0 && stream) error = stream->LastError();
        stream.reset();
        if (!ok)
            temp.Discard();
        else if (!(ok = temp.Commit(fileName)))
            error = temp.Error();
    }
    EndProgress();
    // Nothing of the old file was touched; the system's reason, when there
    // is one, says what to mend (a full disk, a name too long, no access).
    if (!ok) {
        const std::string reason = SystemErrorText(error);
        ShowMessageBox(LanguageText(hadFile ? 9920059 : 9920089) + fileName + (reason.empty() ? "" : "\n" + reason),
                       "QUIRN", MB_OK | MB_ICONSTOP);
    }
    return ok;
}
