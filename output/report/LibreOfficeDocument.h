#pragma once
// The report document in LibreOffice: a python3 program (quirn_report.py)
// drives a private, headless LibreOffice over UNO; this class starts it,
// sends each step's operations as one JSON request line and reads the
// replies from the Qt event loop, so the wizard keeps painting.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "output/report/ReportDocument.h"

namespace report {

struct LibreOfficeOptions {
    // Debian's interpreter by default: another python3 first on PATH may
    // not import uno. $QUIRN_REPORT_PYTHON overrides it.
    std::string Python;
    // The report program; beside the executable by default.
    std::string Script;
    // LibreOffice's soffice; empty: the one on PATH. $QUIRN_SOFFICE overrides it.
    std::string Office;
    // Longest wait for a starting LibreOffice to answer.
    int StartSeconds = 60;
    // Parent folder of the throw-away profile; empty: the system's temporary folder.
    std::string ProfileParent;
};

LibreOfficeOptions DefaultLibreOfficeOptions();

class LibreOfficeDocument : public ReportDocument {
public:
    explicit LibreOfficeDocument(LibreOfficeOptions options);
    ~LibreOfficeDocument() override;

    void Start() override;
    void OpenTemplate(const std::string& path) override;
    void SaveAs(const std::string& path) override;
    void CutBlock(const std::string& begin, const std::string& end) override;
    void PasteBlock(const std::string& from, const std::string& to) override;
    void Replace(const std::string& find, const Segments& with, bool all) override;
    void MakePicturesInline() override;
    void Print(const PrintSettings& settings) override;
    void Progress(int percent) override;
    void Phase(const std::string& label) override;
    void RunStep() override;
    StepState State(std::string* error = nullptr) override;
    std::string UserError() const override { return userError_; }
    std::string ReportFolderFault(const std::string& path) const override;
    bool OpenResult(std::function<void()> failedLater) override;
    void Close() override;

    // The report program's process id, which is its process group's (the
    // group holds LibreOffice), and the profile folder while a run lives;
    // 0 and empty otherwise. A report program that ends, even killed, ends
    // its group and the profile with it. A new run removes the profile
    // folders of runs whose program was killed.
    long long ProcessId() const;
    const std::string& ProfileFolder() const { return profile_; }

private:
    struct Run;
    void Queue(std::string op);
    void Fail(const std::string& why);
    bool Launch();
    void Read();
    void Ended();
    void End(bool graceful);
    void EndGroup();
    void RemoveProfile();

    LibreOfficeOptions options_;
    std::string ops_;  // the queued operations, JSON objects joined by commas
    bool pendingStart_ = false;
    StepState state_ = StepState::Idle;
    std::string error_;
    std::string userError_;
    // How the report program or its LibreOffice ended on its own, for the
    // user, once it has; told again by every later step.
    std::string ended_;
    std::string profile_;
    int profileLock_ = -1;  // descriptor of profile_ holding its lock
    pid_t group_ = 0;
    std::string saved_;  // the report as last saved by a finished step
    std::string saving_;  // the report the running step saves
    // Names of the temporaries that the queued and the running step's saves
    // and exports write beside their files before putting them in place.
    std::vector<std::string> queuedTemps_, runningTemps_;
    std::unique_ptr<Run> run_;
};

std::unique_ptr<ReportDocument> MakeLibreOfficeDocument(const LibreOfficeOptions& options = DefaultLibreOfficeOptions());

}  // namespace report
