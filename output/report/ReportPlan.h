#pragma once
// The document work of the report wizard: one routine per generation step,
// each describing its operations on the report document and starting them
// (ReportDocument::RunStep); the wizard polls the document for the outcome.
//
// The template holds one block from "#Begin" to "#End" that is repeated per
// record; inside it per-record placeholders end in "_x", which each copy
// carries as its four-digit record number ("#Name_0002"). Global
// placeholders ("#DocId", "#MDate", ...) may stand anywhere. Values go in as
// they stand and are never searched again, so the graphs of a record and
// its areas table each go in as one replacement. Pictures are PNG files in
// a temporary folder that lives as long as the plan; the first save goes
// there too, and only the last one to the report's name.
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "output/report/ReportDocument.h"
#include "platform/gfx/Bitmap.h"

class TImageList;
class TMDIChild;
class VQuirnRecord;
class VRecord;
class VTempBuffer;

namespace report {

// Record numbers have four digits: more records would make "#Name_1000" a
// prefix of "#Name_10000".
constexpr int MaxRecords = 9999;

// "0001" for the first record (index 0).
std::string RecordNumber(int index);

// One record of the report and the graphs hung under it, in report order.
struct ReportRecord {
    VQuirnRecord* Record = nullptr;  // the project window's
    // VHistogramRecord (type 49) or VLineGraphRecord (type 50); others are skipped.
    std::vector<VRecord*> Extras;
};

// The four document texts of the wizard's info page.
struct ReportTexts {
    std::string DocId, ObjType, Location, Operator;
};

class VReportPlan {
public:
    // window: the project window the records belong to (tree paths,
    // statistics, the selected area and the extremes option); buffer: room
    // for the records' temperatures. They and the document outlive the plan.
    VReportPlan(ReportDocument& document, TMDIChild* window, VTempBuffer& buffer);
    ~VReportPlan();
    VReportPlan(const VReportPlan&) = delete;
    VReportPlan& operator=(const VReportPlan&) = delete;

    std::vector<ReportRecord> Records;
    ReportTexts Texts;
    std::string TemplateFileName, ReportFileName;
    // Icons of the min/max markers on the thermogram pictures; none: no markers.
    const TImageList* TempIcons = nullptr;

    // Each queues its step and starts it; false when the step cannot start
    // (nothing is then started).
    bool StartWord();
    bool LoadTemplate();
    // Saves into the plan's folder and lays out one block per record; false
    // for more than MaxRecords records or without the folder.
    bool PrepareReport();
    // Begins the fill: every block, then the global placeholders, then the
    // pictures made inline. Its records are drawn one by one in Advance, so
    // the window answers between them, and their pictures written by worker
    // threads; the step starts once all are drawn and written. False when
    // the picture folder cannot be made.
    bool FillReport();
    bool SaveReport();

    // Does the running step's next slice of work on this thread, if it has
    // any (a record of the fill), and tells how the step stands; once the
    // word processor runs it, what the document tells. A picture that could
    // not be written fails the fill.
    StepState Advance(std::string* error = nullptr);

    // Queues the replacements of record index; its pictures are handed to
    // the workers.
    void FillRecord(int index);

    // Where the pictures and the first save go; empty before PrepareReport.
    std::string PictureFolder() const;

private:
    bool MakeFolder();
    // The name of a PNG file of the bitmap in the picture folder, which a
    // worker writes; empty without the folder.
    std::string WritePicture(const TBitmap& bitmap, const std::string& name);
    void QueueGlobals();
    void Replace(const std::string& find, const Segments& with, bool all = true);
    void ReplaceText(const std::string& find, const std::string& text, bool all = true);

    ReportDocument& document_;
    TMDIChild* window_;
    std::unique_ptr<QTemporaryDir> folder_;
    VTempBuffer& buffer_;
    TBitmap bitmap_;
    // The record that the fill draws next; -1 when no fill is drawing.
    int nextRecord_ = -1;
    // Pictures handed to the workers and not yet written, and whether one
    // could not be written.
    std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> writeFailed_ = std::make_shared<std::atomic<bool>>(false);
    // Why the fill failed on this thread; empty while it has not.
    std::string fillError_;
    // Goes first: its workers write into the folder.
    std::unique_ptr<QThreadPool> workers_;
};

}  // namespace report
