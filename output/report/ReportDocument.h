#pragma once
// The document a report is made of, seen without any word processor's codes. The wizard describes
// each generation step as a list of operations and runs them as one unit, so that a word processor
// in another process carries out a step in one exchange while the wizard keeps painting.
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/Printer.h"

namespace report {

struct Segment {
    enum class Kind { Text, LineBreak, Tab, PageBreak, Picture };
    Kind Type = Kind::Text;
    std::string Value;  // UTF-8 text; for a picture the path of a PNG file, sized from its pixels at 96 dpi
};
using Segments = std::vector<Segment>;

enum class StepState { Idle, Running, Done, Failed };

class ReportDocument {
public:
    virtual ~ReportDocument() = default;

    // Operations of the next step, kept in order; nothing happens before RunStep.
    virtual void Start() = 0;                                // starts the word processor, invisible
    virtual void OpenTemplate(const std::string& path) = 0;  // hidden, no macro ever runs, no link updates
    virtual void SaveAs(const std::string& path) = 0;        // format by extension: .doc, .docx, .odt
    // Cuts the block from `begin` to `end`, both included, out of the document and keeps it; the
    // step fails unless each occurs exactly once and `begin` comes first.
    virtual void CutBlock(const std::string& begin, const std::string& end) = 0;
    // Inserts a copy of the kept block where it was cut, after the copies inserted before, with
    // every `from` inside this copy replaced by `to` ("_x" by "_0002"); nothing outside it changes.
    virtual void PasteBlock(const std::string& from, const std::string& to) = 0;
    // Replaces the first match of `find` (all = false) or every match (all = true) by the segments.
    // Matching is literal and ignores case. Text that a Replace put in is never matched again, by
    // this or any later Replace, so values go in as they stand.
    virtual void Replace(const std::string& find, const Segments& with, bool all) = 0;
    virtual void MakePicturesInline() = 0;                   // floating pictures become inline
    // Prints the report as last saved: exported into the settings' PDF file (which is replaced
    // only by a complete export) or sent to their printer, with their copies and pages.
    virtual void Print(const PrintSettings& settings) = 0;
    virtual void Progress(int percent) = 0;                  // OnProgress(percent) when the step gets here
    // OnPhase(label, ms since the step began or since the previous Phase of the step) when it gets here.
    virtual void Phase(const std::string& label) = 0;

    // Runs the operations given since the last RunStep and returns at once; State tells how it went.
    virtual void RunStep() = 0;
    // Running until the step has ended; Failed gives the reason in `error` when asked.
    virtual StepState State(std::string* error = nullptr) = 0;
    // After a failure that the failing step's own text would misname (a part of
    // the program itself is missing, the word processor ended), the text the
    // user sees instead; empty for every other failure.
    virtual std::string UserError() const { return std::string(); }
    // Why a report saved as path could not be put there, told before any
    // work: its folder is missing, is no folder or may not be written; empty
    // when the save may be tried.
    virtual std::string ReportFolderFault(const std::string& path) const = 0;

    // Finish-page action after the last step: shows the saved report in the desktop's program
    // for it, else in a word processor with windows, then closes the document and ends the word
    // processor of the run. False, with the document kept (it may still be printed), when no
    // program shows it. A desktop program that started and then fails calls failedLater, on the
    // main thread.
    virtual bool OpenResult(std::function<void()> failedLater) = 0;
    // Closes the document and ends the word processor; also what cancelling, a failure or closing
    // the wizard calls.
    virtual void Close() = 0;

    std::function<void(int percent)> OnProgress;
    std::function<void(const std::string& label, long long ms)> OnPhase;
};

}  // namespace report
