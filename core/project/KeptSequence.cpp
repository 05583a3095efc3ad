/*
 * Turns a stream that starts with the sequence marker into one thermogram record. The marker is
 * checked first, then an optional leading record element supplies the settings, then the frames
 * are read into that same record. Settings must come before frames, because taking them over
 * replaces the whole record, its frames included.
 */
#include "core/project/KeptSequence.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "core/records/SequenceFrames.h"
#include "core/settings/Preferences.h"
#include "core/tags/LoadReport.h"
#include "core/tags/TagStream.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/base/UserInterface.h"

namespace {

// The thermogram the camera recorded with, without frames, when the file
// keeps it as its first element (files kept before it was kept there do
// not); the stream is then past the marker.
bool ReadKeptSettings(TStream& stream, VQuirnRecord& record)
{
    const std::int64_t size = stream.Size();
    byte header[8];
    if (stream.Read(header, 8) != 8 || TagGetId(header) != Tag::RECORD) return false;
    const std::uint32_t length = TagGetLength(header);
    // The 8 header bytes are already read, so only length - 8 must still fit: a length of 108 with
    // 60 bytes left gives 100 > 60 and is refused before anything is allocated.
    if (length < 8 || length > SequenceMaxElement || std::int64_t(length) - 8 > size - stream.Position()) return false;
    std::vector<byte> element(length);
    std::memcpy(element.data(), header, 8);
    if (stream.Read(element.data() + 8, int(length - 8)) != int(length - 8)) return false;
    // Parsed into a local, so a failed read leaves the caller's record as it was.
    VQuirnRecord settings;
    if (!settings.ReadTag(element.data())) return false;
    // Frames stored in the settings element must not count as frames of the sequence, whose number
    // decides below whether the file opens.
    settings.Frames.Clear();
    record = std::move(settings);
    return true;
}

}  // namespace

std::unique_ptr<VRecord> ReadKeptSequence(TStream& stream, const std::string& fileName)
{
    try {
        stream.SetPosition(0);
        byte marker[sizeof SequenceFileMarker];
        if (stream.Read(marker, sizeof marker) != int(sizeof marker) ||
            !BytesEqual(marker, SequenceFileMarker, sizeof marker))
            return nullptr;
        auto record = std::make_unique<VQuirnRecord>();
        const bool calibrated = ReadKeptSettings(stream, *record);
        const bool whole = ReadSequenceFrames(stream, Preferences.ConnectionPrefs.ExternalRecord != 0, record->Frames);
        // Comes before the count check, so that a file without a readable frame also leaves the
        // stream at its end.
        stream.Seek(0, soFromEnd);
        if (record->Frames.GetCount() == 0) return nullptr;
        // Reached only with at least one frame, so a file refused for having none adds no dropped
        // part here.
        if (!whole) ReportDroppedPart();
        record->Info.Name.Set(ExtractFileName(fileName));
        record->Info.Level = 1;
        // The date below is taken from the current frame, so the first one is selected beforehand.
        record->Frames.SetCurrentIndex(0);
        record->Info.DateTime = record->GetCurrentFrame()->DateTime;
        // Without the camera's calibration the frames show no temperatures.
        if (!calibrated) ShowMessageBox(LanguageText(5511489), "QUIRN", MB_OK | MB_ICONEXCLAMATION);
        return record;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const Exception&) {
        return nullptr;
    }
}
