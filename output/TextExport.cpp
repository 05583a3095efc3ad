/*
 * Exports thermograms as tab-separated text, giving for each record either a table of temperatures
 * or one line of statistics. ExportText chooses records and area, writes to a temporary file
 * through ExportTextHeader and then ExportTextRecord, and finally commits or discards that file.
 * For a table, WriteTable picks the coordinates from the area's shape, CellSource turns each into
 * text, and TableWriter assembles and writes the rows. A failed write is remembered in
 * TableWriter::Failed, becomes a false result of ExportTextRecord and stops the loop over the
 * records.
 */
#include "output/TextExport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "core/records/Area.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "core/thermal/TempBuffer.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/base/Stream.h"
#include "platform/forms/Services.h"
#include "view/MDIChild.h"

namespace {

using i64 = long long;

// The line export in WriteTable cuts off exactly two characters, so it depends on the length of
// this text.
constexpr const char* kEnd = "\r\n";
// The largest image: tables never reach further than one column and one row
// beyond it (a polygon's closing column), where every cell is empty anyway.
constexpr int kFieldWidth = VTempBuffer::MaxWidth;
constexpr int kFieldHeight = VTempBuffer::MaxHeight;

// The handler may be unset, and the call then does nothing. ExportText sends 0 at the start, a
// percentage after each record and -1 at the end.
void Progress(int percent)
{
    if (const ProgressHandler& progress = Services().Progress()) progress(percent);
}

// Empty text succeeds without touching the stream; a write that takes fewer bytes than asked for
// counts as failed.
bool Put(TStream& stream, const std::string& text)
{
    return text.empty() || stream.Write(text.data(), int(text.size())) == int(text.size());
}

// Writes a record's table: what is held back (the record's first line and
// the table heading) goes out with the first row, each row when complete.
class TableWriter {
public:
    TableWriter(TStream& stream, std::string held) : stream_(stream), held_(std::move(held)) {}

    std::string Row;
    bool Failed = false;
    bool Wrote = false;

    void HoldHeading(const std::string& heading) { held_ += heading; }
    // The first row is appended to the held text and the two strings are swapped, so everything
    // goes out in one write. If no row is ever completed, the record's first line and heading are
    // never written. Wrote is set even after a failed write, so the held text is not used twice.
    void EndRow()
    {
        Row += kEnd;
        if (!Wrote) {
            held_ += Row;
            Row.swap(held_);
            held_.clear();
            held_.shrink_to_fit();
        }
        if (!Put(stream_, Row)) Failed = true;
        Wrote = true;
        Row.clear();
    }

private:
    TStream& stream_;
    std::string held_;
};

// The cells of one record: the filtered buffer through the cut-offs, in the
// file's unit (raw views keep their codes as they are).
class CellSource {
public:
    CellSource(TMDIChild& window, const VTempBuffer& buffer, const TextExportOptions& options, byte unit)
        : window_(window), buffer_(buffer), options_(options), unit_(unit)
    {
    }

    void Append(std::string& row, int x, int y) const
    {
        // Limits are compared before the value is converted to the file's unit, and both are
        // inclusive: with a lower limit of 20, 19.9 is replaced and 20 stays. A value replaced by
        // the first test may also meet the second, with the same result.
        float t = window_.GetTemperature(x, y, &buffer_);
        if (options_.LoLimitValid && t < options_.LoLimit) t = FLT_MAX;
        if (options_.HiLimitValid && t > options_.HiLimit) t = FLT_MAX;
        row += TemperatureToText(t, unit_, 2, false);
    }

private:
    TMDIChild& window_;
    const VTempBuffer& buffer_;
    const TextExportOptions& options_;
    byte unit_;
};

std::string Number(int v) { return std::to_string(v); }

// Columns first..last and rows top..bottom (inclusive), limited to the field
// of the largest image and one beyond it; inside(x, y) says whether a cell
// holds its value. trailingTab: the polygon's heading ends every column with
// a tab.
template <class Inside>
void WriteGrid(TableWriter& out, const CellSource& cells, i64 first, i64 last, i64 top,
               i64 bottom, bool trailingTab, Inside inside)
{
    // Bounds arrive as 64-bit numbers so that callers can add sizes to coordinates without
    // overflow. Columns -3 to 5 become 0 to 5.
    first = std::max<i64>(first, 0);
    top = std::max<i64>(top, 0);
    last = std::min<i64>(last, kFieldWidth);
    bottom = std::min<i64>(bottom, kFieldHeight);
    // Leaving here adds no heading and completes no row, so the held record line stays unwritten
    // too.
    if (first > last || top > bottom) return;
    std::string heading;
    for (i64 x = first; x <= last; ++x) {
        // Each number follows a tab because the first column belongs to the row numbers: columns 2
        // to 4 give a tab before 2, 3 and 4.
        heading += '\t';
        heading += Number(int(x));
    }
    if (trailingTab) heading += '\t';
    heading += kEnd;
    out.HoldHeading(heading);
    for (i64 y = top; y <= bottom && !out.Failed; ++y) {
        out.Row += Number(int(y));
        for (i64 x = first; x <= last; ++x) {
            out.Row += '\t';
            // A cell outside the shape still gets its tab, which keeps later cells under their
            // headings.
            if (inside(int(x), int(y))) cells.Append(out.Row, int(x), int(y));
        }
        out.EndRow();
    }
}

// One inside term of the ellipse test; a zero size holds only its centre line.
double EllipseTerm(int d, int size)
{
    // Avoids dividing by zero; the infinite term pushes the sum over the limit for every cell off
    // the centre line.
    if (size == 0) return d == 0 ? 0.0 : HUGE_VAL;
    return double(d) * d / (double(size) * size);
}

// The result is true in every branch; a failed write shows only in out.Failed, which the caller
// tests. Without an area the whole current frame is written.
bool WriteTable(TableWriter& out, const CellSource& cells, const VQuirnRecord& record, const VArea* given)
{
    // A shape given the other way round writes the cells of the usual one.
    const VArea normalised = given ? given->Normalised() : VArea();
    const VArea* area = given ? &normalised : nullptr;
    const int* v = area ? area->Values : nullptr;
    const auto all = [](int, int) { return true; };
    switch (area ? int(area->Kind) : int(AREA_FULLFRAME)) {
    case AREA_POINT:
        out.Row = Number(v[0]) + "\t" + Number(v[1]) + "\t";
        cells.Append(out.Row, v[0], v[1]);
        out.EndRow();
        return true;
    case AREA_LINE: {
        const i64 x0 = v[0], y0 = v[1], dx = i64(v[2]) - x0, dy = i64(v[3]) - y0;
        // One point per step along the longer axis; the other coordinate is divided down to a
        // whole number. From 0,0 to 4,2 there are five points, with y 0, 0, 1, 1, 2.
        const i64 n = std::max(std::llabs(dx), std::llabs(dy));
        std::string lines;
        // Coinciding ends make a line of one point.
        for (i64 i = 0; i <= n; ++i) {
            const int x = int(x0 + (n ? dx * i / n : 0)), y = int(y0 + (n ? dy * i / n : 0));
            out.Row += Number(x) + "\t" + Number(y) + "\t";
            cells.Append(out.Row, x, y);
            out.Row += kEnd;
        }
        // EndRow adds a line end itself, so the last one is removed. The whole line thus goes out
        // as a single row.
        out.Row.resize(out.Row.size() - 2);
        out.EndRow();
        return true;
    }
    case AREA_RECTANGLE: WriteGrid(out, cells, v[0], v[2], v[1], v[3], false, all); return true;
    case AREA_SQUARE: {
        // The halved side is rounded down: around centre 10, side 5 covers 8 to 12 and side 4
        // covers 8 to 11.
        const i64 xs = i64(v[0]) - v[2] / 2, ys = i64(v[1]) - v[2] / 2;
        WriteGrid(out, cells, xs, xs + v[2] - 1, ys, ys + v[2] - 1, false, all);
        return true;
    }
    case AREA_ELLIPSE:
    case AREA_CIRCLE: {
        const int cx = v[0], cy = v[1], a = v[2], b = area->Kind == AREA_ELLIPSE ? v[3] : v[2];
        const i64 xs = i64(cx) - a / 2, ys = i64(cy) - b / 2;
        WriteGrid(out, cells, xs, xs + a, ys, ys + b, false, [&](int x, int y) {
            // Sizes are full diameters, so the limit is a half squared. With both sizes 10, the
            // offset 5,0 gives 0.25 and is inside, while 4,4 gives 0.32 and is not.
            return EllipseTerm(x - cx, a) + EllipseTerm(y - cy, b) <= 0.25;
        });
        return true;
    }
    case AREA_POLYGON: {
        std::vector<byte> mask;
        try {
            mask.assign(VArea::MaskSize, 0);
        } catch (const std::bad_alloc&) {
            return true;
        }
        if (area->VertexCount() == 0 || !area->MakePolygonMask(mask.data())) return true;
        const TRect b = area->GetBoundsRect();
        // Cells beyond the mask's field are empty; the mask is never read there.
        WriteGrid(out, cells, b.left, b.right, b.top, b.bottom, true, [&](int x, int y) {
            // The mask is stored column by column, so x is multiplied by the height.
            return x < VArea::MaskWidth && y < VArea::MaskHeight && mask[std::size_t(x) * VArea::MaskHeight + y];
        });
        return true;
    }
    case AREA_FULLFRAME: {
        const VFrame* frame = record.GetCurrentFrame();
        if (!frame) return true;
        // Right and Bottom lie one past the last cell, whereas WriteGrid takes inclusive bounds.
        WriteGrid(out, cells, frame->Left, i64(frame->Right) - 1, frame->Top, i64(frame->Bottom) - 1,
                  false, all);
        return true;
    }
    default: return true;
    }
}

std::string RecordLine(const VQuirnRecord& record)
{
    return record.Info.Name.Text() + "\t" + DateTimeToText(record.Info.DateTime, 2) + "\t" +
           DateTimeToText(record.Info.DateTime, 3);
}

byte FileUnit(const TMDIChild& window) { return window.ValueUnit(); }

// Without valid points the line ends after the record's name and times and one tab. The cut-off
// limits are not passed in here and so apply to tables only.
bool WriteStatistics(TMDIChild& window, TStream& stream, VQuirnRecord& record, const VArea* area)
{
    VStatistics s;
    window.CalcStatistics(&record, area, s);
    const byte unit = FileUnit(window);
    std::string line = RecordLine(record) + "\t";
    if (s.Valid && s.ValidPoints > 0) {
        line += Number(s.MinPos.x) + "\t" + Number(s.MinPos.y) + "\t" + TemperatureToText(s.Min, unit, 2, false) + "\t";
        line += Number(s.MaxPos.x) + "\t" + Number(s.MaxPos.y) + "\t" + TemperatureToText(s.Max, unit, 2, false) + "\t";
        line += TemperatureToText(s.Average, unit, 2, false);
    }
    return Put(stream, line + kEnd);
}

}  // namespace

bool ExportTextHeader(TStream* stream, const VArea* area, const TextExportOptions& options)
{
    if (!stream) return false;
    const std::string range = LanguageText(9909099) + " " + (area ? area->GetDescription() : LanguageText(9909109));
    std::string text = options.Contents == 1
                           ? kEnd + range + kEnd + kEnd + LanguageText(9909119) + kEnd
                           : range + kEnd + kEnd;
    return Put(*stream, text);
}

bool ExportTextRecord(TMDIChild& window, TStream* stream, VRecord* item, const TextExportOptions& options,
                      const VArea* area)
{
    // A null item or a record of another class gives null here and is refused on the next line.
    auto* record = dynamic_cast<VQuirnRecord*>(item);
    if (!stream || !record || record->Info.Type != rtQuirn) return false;
    if (options.Contents == 1) return WriteStatistics(window, *stream, *record, area);

    std::unique_ptr<VTempBuffer> plain, filtered;
    try {
        plain = std::make_unique<VTempBuffer>();
        filtered = std::make_unique<VTempBuffer>();
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A frame that cannot be converted exports its cells empty.
    if (!record->GetTempBuffer(plain.get(), window.DisplayType) ||
        !filtered->Filter(plain.get(), window.FilterSettings.TempFilter))
        filtered->Width = filtered->Height = 0;
    plain.reset();

    const CellSource cells(window, *filtered, options, FileUnit(window));
    TableWriter out(*stream, RecordLine(*record) + kEnd + kEnd);
    WriteTable(out, cells, *record, area);
    // The closing line end is written even for a record whose table had no rows.
    return !out.Failed && Put(*stream, kEnd);
}

bool ExportText(TMDIChild& window, const std::string& fileName, const TextExportOptions& options)
{
    WriteLog("MDIChild->ExportText(): " + fileName);
    VQuirnRecord* selected = options.Source == 0 ? window.GetSelectedRecord() : nullptr;
    const VArea* area = options.Range == 1 ? window.GetSelectedArea() : nullptr;
    // Tested before any file or progress exists, so this refusal returns without a message, as
    // does an empty list below.
    if ((options.Source == 0 && !selected) || (options.Range == 1 && !area)) return false;

    std::vector<VRecord*> list;
    if (options.Source == 0) {
        list.push_back(selected);
    } else if (options.Source == 1) {
        std::optional<std::vector<VRecord*>> chosen = window.SelectRecords(false);
        if (chosen) list = std::move(*chosen);
    } else {
        for (TTreeNode* node = window.TreeView->First(); node; node = TProjectTree::Next(node))
            if (node->Record() && node->Type() == rtQuirn) list.push_back(node->Record());
    }
    if (list.empty()) return false;

    Progress(0);
    // Written beside the target and put in its place at the end: a failed
    // export leaves an earlier file of that name as it was. A new file keeps
    // what was written before the failure.
    const bool hadFile = FileExists(fileName);
    TSaveTempFile temp(fileName);
    bool done = false, wrote = false;
    int error = temp.Error();
    if (!temp.Name().empty()) {
        try {
            // The stream lives only inside the try block, so it is closed before the temporary
            // file is committed or discarded.
            TFileStream file(temp.Name(), fmOpenWrite);
            wrote = true;
            bool ok = ExportTextHeader(&file, area, options);
            const int count = int(list.size());
            for (int i = 0; ok && i < count; ++i) {
                if (list[i] && !ExportTextRecord(window, &file, list[i], options, area)) ok = false;
                // The 64-bit product cannot overflow for large lists. Four records report 0, 25,
                // 50 and 75.
                if (ok) Progress(int(std::int64_t(i) * 100 / count));
            }
            done = ok;
            // The error code must be fetched here, while the stream still exists.
            if (!ok) error = file.LastError();
        } catch (const EFOpenError& e) {
            WriteLog(std::string("MDIChild->ExportText(): ") + e.what());
            error = e.Error;
        } catch (const std::exception& e) {
            WriteLog(std::string("MDIChild->ExportText(): ") + e.what());
        }
        if (done || (wrote && !hadFile)) {
            // When the commit fails nothing reached the target, so wrote is cleared as well;
            // otherwise the message below would be the one for a partly written new file.
            if (!temp.Commit(fileName)) done = false, wrote = false, error = temp.Error();
        } else {
            temp.Discard();
        }
    }
    Progress(-1);
    if (!done) {
        const std::string reason = SystemErrorText(error);
        const std::string text = wrote && !hadFile ? LanguageText(9920079)
                                 : LanguageText(hadFile ? 9920077 : 9920076) + fileName;
        Services().Messages().MessageBox(text + (reason.empty() ? "" : "\n" + reason), "QUIRN", MB_OK | MB_ICONSTOP);
    }
    return done;
}
