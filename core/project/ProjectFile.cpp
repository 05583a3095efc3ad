// The project file: reading it into the document, writing the document
// into it.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "core/project/CountedStream.h"
#include "core/project/DamageSummary.h"
#include "core/project/DamagedParts.h"
#include "core/project/ExtentRead.h"
#include "core/project/FileCensus.h"
#include "core/project/ItemExtents.h"
#include "core/project/KeptLeaves.h"
#include "core/project/KeptSequence.h"
#include "core/project/LoadAccount.h"
#include "core/project/NoProjectReason.h"
#include "core/project/ProjectDocument.h"
#include "core/project/RecordLoader.h"
#include "core/project/StoppableStream.h"
#include "core/project/WrittenFrames.h"
#include "core/records/ProjectRecord.h"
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
    std::optional<VProjectBuilder> builder(std::in_place, *this);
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
                builder->Place(root);
                builder->Place(sequence);
                result.FileName += ".vpr";
                result.Modified = true;
                result.Renamed = true;
            }
        }
    }
    const std::int64_t size = stream ? stream->Size() : 0;
    int recoveredFrames = 0;
    // Offered between items (after every 64 KiB of them) and after every
    // frame of a long sequence, and shown with an event pass every few
    // milliseconds of work, so the window keeps answering during a long load
    // however slow the disk or busy the machine, and at the latest after
    // ReadBetweenEventPasses bytes. The caller keeps the document untouched
    // while events run here.
    // The work is measured by how far the stream moved, back as well as on:
    // a damaged file's census and reads walk parts of it again.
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
    int place = 0;  // of the item read among the file's, from 1
    // Whether a damage was met: the items from there on are read by census.
    bool damaged = false;
    // A record read goes into the tree; the parts its read named from
    // `named` on belong to it, and so does its place, among sound items,
    // where the tree gives it another level than its file (after the first
    // damage, the account tells places). Its item, or null when the tree
    // does not take it.
    const auto putInTree = [&](std::unique_ptr<VRecord>& record, std::size_t named) {
        // A value that no editor would give is told, not kept.
        if (record->Info.Type == rtQuirn || record->Info.Type == rtQuirnOld)
            static_cast<VQuirnRecord*>(record.get())->MeasureParams.KeepInEditedRanges();
        // A folder at level 0 before any project is the project whose kind
        // and level damage took: no folder stands at the root's level.
        if (record->Info.Type == rtFolder && record->Info.Level == 0 && !builder->HasRoot()) {
            auto project = std::make_unique<VProjectRecord>();
            project->Info = record->Info;
            project->Info.Type = rtProject;
            record = std::move(project);
        }
        if (record->Info.Type != rtProject && !builder->HasRoot()) {
            // Items without a project before them get a new root, and the
            // project a new file beside the one read.
            std::unique_ptr<VRecord> root = NewProjectRoot();
            builder->Place(root);
            result.FileName += ".vpr";
            result.Modified = true;
            result.Renamed = true;
        }
        VProjectItem* item = builder->Place(record);
        if (item && !damaged && builder->Moved()) ReportDamagedPart(Tag::RI_LEVEL);
        // The label is made only for parts told: a sound item has none.
        if (report.Parts().size() > named) {
            const VRecord* read = item ? item->Record() : record.get();
            const std::string label = DamagedItemLabel(read ? read->Info.Name.Text() : std::string(), place);
            for (std::size_t i = named; i < report.Parts().size(); ++i) report.Parts()[i].Item = label;
        }
        return item;
    };
    // Sound items first, each read as fast as it reads: the first damage
    // met sends the rest of the file, from that item on, to the census
    // below. An item is sound when its children fill it, an item or the
    // file's end follows it and its readers met no damage: it is whole.
    std::int64_t damagedFrom = 0;
    TLoadReportMark beforeDamage;
    while (!failText && !loadStopped_ && stream->Position() < size) {
        const std::size_t named = report.Parts().size();
        damagedFrom = stream->Position();
        beforeDamage = MarkLoadReport();
        ++place;
        VRecordLoad load = LoadRecordFromStream(&reader, progress, ReadPartByPartFrom, true);
        if (loadStopped_) break;
        if (!load.Record || !putInTree(load.Record, named)) {
            damaged = true;
            break;
        }
        // After the first item, again after every few: asking the clock
        // after each of many small items would cost more than reading them.
        if (offeredAt < 0 || stream->Position() - offeredAt >= kOfferEvery) {
            offeredAt = stream->Position();
            progress();
        }
    }
    std::optional<VLoadAccount> account;
    int unplaced = 0;
    // Parts of items kept that no reader told: leaves their bytes show
    // lost, places in the tree moved.
    int leftOut = 0;
    if (damaged && !loadStopped_) {
        // From the damaged item on, each item is read within the bytes its
        // census extent gives it; what its first read told is forgotten.
        ForgetSince(beforeDamage);
        // What this part of the load reads is counted: it reads parts of
        // the file again, the sound items before it each once.
        TCountedStream counted(&reader);
        const VFileCensus census = TakeFileCensus(&counted, damagedFrom, progress);
        const VItemExtents extents = FindItemExtents(census, &counted, progress);
        std::vector<VKeptExtent> items(extents.Items.size()), gaps(extents.Gaps.size());
        // Each item kept, its place among the file's items, and the level
        // its read gave it (-1 for a thermogram rebuilt from its frames).
        struct Placed {
            VProjectItem* item = nullptr;
            int place = 0;
            std::int64_t level = -1;
            // What its read told of its parts: report.Parts()[from, to).
            std::size_t from = 0, to = 0;
        };
        std::vector<Placed> placed(extents.Items.size());
        // Whether a read told a leaf of the group left out, with its part
        // or with the part that holds it.
        const auto told = [&report](const Placed& read, std::uint32_t group) {
            const std::uint32_t holder = DamagedPartGroup((group & 0xFFFF0000u) | TagContainerBit);
            const auto parts = report.Parts().begin();
            return std::any_of(parts + std::ptrdiff_t(read.from), parts + std::ptrdiff_t(read.to),
                               [group, holder](const TLoadReport::DamagedPart& p) {
                                   const std::uint32_t part = DamagedPartGroup(p.Tag);
                                   return !p.Mended && (part == group || part == holder);
                               });
        };
        // What a read put into the project. `read` hears where it went.
        const auto keep = [&](VRecordLoad load, VKeptExtent& kept, std::size_t named, Placed& read) {
            read.place = place;
            if (loadStopped_ || !load.Record) return;
            recoveredFrames += load.RecoveredFrames;
            kept.Name = load.Record->Info.Name.Text();
            auto* thermogram = dynamic_cast<VQuirnRecord*>(load.Record.get());
            const std::string label = DamagedItemLabel(kept.Name, place);
            read.level = load.RecoveredFrames > 0 ? -1 : std::int64_t(load.Record->Info.Level);
            VProjectItem* placed = putInTree(load.Record, named);
            kept.Kept = placed != nullptr;
            if (!kept.Kept) {
                ++unplaced;
                return;
            }
            // The tree holds the record now.
            if (thermogram) kept.Frames = &thermogram->Frames;
            read.item = placed;
            // What its readers said of its parts is checked against its
            // bytes: a leaf its record does not hold as the file has it
            // was left out, whatever they said.
            read.from = named;
            read.to = report.Parts().size();
            for (const std::uint32_t group : load.LeftOut) {
                if (told(read, group)) continue;
                report.Parts().push_back({group, 0, false, label});
                ++leftOut;
            }
        };
        Placed none;
        const int firstPlace = place;
        --place;
        result.Work.EntriesVisited += extents.Visited;
        std::size_t g = 0;
        for (std::size_t i = 0; i <= extents.Items.size() && !loadStopped_; ++i) {
            // As between sound items: after every few of them.
            if (i < extents.Items.size() && std::abs(extents.Items[i].At - offeredAt) >= kOfferEvery) {
                offeredAt = extents.Items[i].At;
                progress();
            }
            for (;
                 g < extents.Gaps.size() && (i == extents.Items.size() || extents.Gaps[g].first < extents.Items[i].At);
                 ++g) {
                const std::size_t named = report.Parts().size();
                ++place;
                keep(ReadGap(&counted, extents.Gaps[g], ReadPartByPartFrom, progress), gaps[g], named, none);
            }
            if (i == extents.Items.size()) break;
            const std::size_t named = report.Parts().size();
            ++place;
            keep(ReadItemPieces(&counted, extents.Items[i].Pieces, census.Entries[extents.Items[i].Entry].Headless,
                                ReadPartByPartFrom, progress),
                 items[i], named, placed[i]);
        }
        // The pixels of every frame the project holds, taken once a frame
        // put in among another item's parts asks for them.
        std::optional<std::vector<std::uint64_t>> keptKeys;
        const auto keptInProject = [&](std::uint64_t key) {
            if (!keptKeys) {
                keptKeys.emplace();
                for (VProjectItem* n = First(); n; n = Next(n))
                    if (auto* thermogram = dynamic_cast<VQuirnRecord*>(n->Record()))
                        for (int f = 0; f < thermogram->Frames.GetCount(); ++f) {
                            keptKeys->push_back(PixelsKey(*thermogram->Frames.GetFrame(f)));
                            progress();
                        }
                std::sort(keptKeys->begin(), keptKeys->end());
            }
            return std::binary_search(keptKeys->begin(), keptKeys->end(), key);
        };
        if (!loadStopped_)
            account = DrawLoadAccount(census, extents, items, gaps, &counted, firstPlace, keptInProject, progress);
        // An item may stand at another place in the tree than its level
        // gives it where an item put in before it took it, though no item
        // above it was lost.
        if (account && account->LostItems.empty() && unplaced == 0)
            for (const Placed& p : placed) {
                if (!p.item || p.level < 0 || p.level == p.item->Level() || told(p, Tag::RI_LEVEL)) continue;
                report.Parts().push_back(
                    {Tag::RI_LEVEL, 0, false, DamagedItemLabel(p.item->Record()->Info.Name.Text(), p.place)});
                ++leftOut;
            }
        result.Work.BytesRead = counted.BytesRead();
    }
    if (loadStopped_) {
        // Whatever was read is dropped unseen, and nothing is told.
        builder.reset();
        Clear();
        result.Stopped = true;
        EndProgress();
        return result;
    }
    const TLoadReport::Counts readers = report.Tally();
    const int partsLost = std::max(0, readers.Dropped - readers.FramesLost - readers.ItemsLost);
    if (account) {
        result.Unplaced = int(account->LostItems.size()) + unplaced + account->LostStretches;
        result.Dropped = partsLost + unplaced + leftOut + account->FramesLost() + int(account->LostItems.size()) +
                         account->LostStretches;
        // The file was damaged: it is told even where nothing was lost.
        result.Mended = std::max(1, readers.Mended + account->Mended);
    } else {
        result.Dropped = readers.Dropped;
        result.Mended = readers.Mended;
    }
    // A file with no readable item at all is not a project, or ends inside
    // its only one.
    if (!failText && !builder->HasRoot() && result.Dropped > 0) failText = account && account->Cut ? 9920049 : 9920039;
    builder.reset();
    stream.reset();
    result.FailText = failText;
    result.Ok = failText == 0;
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
            const std::string parts = DamagedPartLines(report.Parts(), &result.Work.LinesCompared);
            const std::string summary = account ? AccountSummary(*account, readers, unplaced + leftOut, recoveredFrames)
                                                : DamageSummary(readers, 0, false, recoveredFrames);
            ShowMessageBox(LanguageText(9920429) + fileName + "\n" + summary + (parts.empty() ? "" : "\n" + parts),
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
    // A write of the system per item would cost a project of many small
    // items more than its load: they go gathered. A thermogram writes its
    // frames itself, as they may be many.
    // A file's pieces start on their way to the disk as they go, so that
    // the sync that ends the save (TSaveTempFile::Commit) has little left.
    TMemoryStream piece;
    auto* file = dynamic_cast<TFileStream*>(stream);
    std::int64_t written = 0;
    const auto flush = [&] {
        const int n = int(piece.Size());
        if (n == 0) return true;
        const std::int64_t at = stream->Position();
        if (stream->Write(piece.Memory(), n) != n) return false;
        if (file) file->StartWriteBack(at, n);
        written += n;
        piece.Clear();
        return true;
    };
    // Progress is told when its percentage changes; events are let through
    // every few milliseconds, and at the latest after each piece.
    TEventPacer pacer(std::chrono::milliseconds(25), WritePiece);
    pacer.Due();
    int shown = -1;
    for (VProjectItem* n = First(); n; n = Next(n)) {
        VRecord* record = n->Record();
        if (!IsStoredRecordType(record->Info.Type)) continue;
        record->Info.Level = std::uint32_t(n->Level());
        // One item that does not go would leave a file without it: the save
        // fails as a whole.
        if (record->Info.Type == rtQuirn) {
            if (!flush()) return false;
            const std::int64_t before = stream->Position();
            if (!WriteRecordToStream(stream, record)) return false;
            written += stream->Position() - before;
        } else if (!WriteRecordToStream(&piece, record) || (piece.Size() >= WritePiece && !flush())) {
            return false;
        }
        const std::int64_t done = written + piece.Size();
        const int percent = total > 0 ? int(std::min<std::int64_t>(100, done * 100 / total)) : 0;
        if (percent != shown) ShowProgress(shown = percent, 100);
        if (pacer.Due(done)) ProcessMessages();
    }
    return flush();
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
