#pragma once
// A report document in memory: files are lists of paragraphs held by the
// fake, a document is a flat run of pieces (text, breaks, tabs, pictures,
// paragraph ends). Every operation is recorded as a line of Calls when it
// runs; a step runs at RunStep, or at Release when Hold is set.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "output/report/ReportDocument.h"

class FakeReportDocument : public report::ReportDocument {
public:
    ~FakeReportDocument() override
    {
        if (OnDestroy) OnDestroy(*this);
    }
    // Told when the document goes, so a test sees what its owner did last.
    std::function<void(const FakeReportDocument&)> OnDestroy;

    struct Piece {
        // Cursor: where a cut block was and pasted copies go; not shown.
        enum class Kind { Text, LineBreak, Tab, PageBreak, Picture, ParagraphEnd, Cursor };
        Kind Type = Kind::Text;
        std::string Value;      // text, or the picture file's path
        bool Inserted = false;  // put in by a Replace: never matched again
    };
    struct PictureSeen {
        std::string Name;  // the file's name without its folder
        int Width = 0, Height = 0;
    };

    // Files by path, each a list of paragraphs; in a paragraph "\t" is a
    // tab. OpenTemplate reads from here and SaveAs writes here.
    std::map<std::string, std::vector<std::string>>* Files = nullptr;

    // Operations, e.g. "Replace(#Name_0001,[IR1],all)"; pictures by file name.
    std::vector<std::string> Calls;
    std::vector<PictureSeen> Pictures;
    std::vector<Piece> Document;
    bool Started = false, Opened = false, Closed = false;
    int InlineRuns = 0;

    // The call (by its name, "Start", "SaveAs", ...) that fails at its
    // FailOccurrence-th run (from 1).
    std::string FailCall;
    int FailOccurrence = 1;
    // A step stays running until Release.
    bool Hold = false;
    // What OpenResult answers: whether the desktop took the report.
    bool HandedOver = true;
    void Release();

    void Start() override;
    void OpenTemplate(const std::string& path) override;
    void SaveAs(const std::string& path) override;
    void CutBlock(const std::string& begin, const std::string& end) override;
    void PasteBlock(const std::string& from, const std::string& to) override;
    void Replace(const std::string& find, const report::Segments& with, bool all) override;
    void MakePicturesInline() override;
    void Print(const PrintSettings& settings) override;
    void Progress(int percent) override;
    void Phase(const std::string& label) override;
    void RunStep() override;
    report::StepState State(std::string* error = nullptr) override;
    std::string ReportFolderFault(const std::string&) const override { return std::string(); }
    bool OpenResult(std::function<void()> failedLater) override;
    void Close() override;

    // The document as paragraphs: text as it stands, "<br>" a line break,
    // "\t" a tab, "<page>" a page break, "<pic:NAME>" a picture.
    std::vector<std::string> Paragraphs() const;
    std::string Text() const;

private:
    struct Op {
        std::string Name, Call;
        std::function<bool(std::string& error)> Run;
    };
    void Queue(const std::string& name, const std::string& call, std::function<bool(std::string&)> run);
    void RunQueued();

    std::vector<Op> queued_;
    std::map<std::string, int> runs_;
    report::StepState state_ = report::StepState::Idle;
    std::string error_;
    std::vector<Piece> block_;
    bool cut_ = false;
    long long phaseStart_ = 0;
};
