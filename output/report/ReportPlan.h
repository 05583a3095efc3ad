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
// a temporary folder that lives as long as the plan.
#include <QTemporaryDir>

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
    // Saves under the report name and lays out one block per record; false
    // for more than MaxRecords records.
    bool PrepareReport();
    // Fills every block, then the global placeholders, then makes the
    // pictures inline; false when the picture folder cannot be made.
    bool FillReport();
    bool SaveReport();

    // Queues the replacements of record index; its pictures are written now.
    void FillRecord(int index);

    // Where the pictures go; empty before FillReport.
    std::string PictureFolder() const;

private:
    // A PNG file of the bitmap in the picture folder; empty when it could
    // not be written.
    std::string WritePicture(const TBitmap& bitmap, const std::string& name);
    void Replace(const std::string& find, const Segments& with, bool all = true);
    void ReplaceText(const std::string& find, const std::string& text, bool all = true);

    ReportDocument& document_;
    TMDIChild* window_;
    std::unique_ptr<QTemporaryDir> pictures_;
    VTempBuffer& buffer_;
    TBitmap bitmap_;
};

}  // namespace report
