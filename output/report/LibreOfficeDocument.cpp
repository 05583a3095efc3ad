#include "output/report/LibreOfficeDocument.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QUrl>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "core/text/LanguageList.h"
#include "output/report/LibreOfficeReply.h"
#include "platform/base/Folders.h"
#include "platform/forms/Services.h"
#include "platform/sys/Process.h"
#include "platform/sys/WordProcessor.h"

namespace report {

namespace {

constexpr std::size_t StderrKept = 4000;

constexpr int TextHelperMissing = 5412069;
constexpr int TextProgramEnded = 5412079;
constexpr int TextOfficeEnded = 5412089;
constexpr int TextNoFolder = 5412099;
constexpr int TextNotAFolder = 5412109;
constexpr int TextFolderNotWritable = 5412119;

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string Compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

const char* KindName(Segment::Kind kind)
{
    switch (kind) {
    case Segment::Kind::Text: return "text";
    case Segment::Kind::LineBreak: return "line";
    case Segment::Kind::Tab: return "tab";
    case Segment::Kind::PageBreak: return "page";
    case Segment::Kind::Picture: return "picture";
    }
    return "text";
}

// True once no process of the group is left (zombies included), within ms.
bool GroupGone(pid_t group, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (::kill(-group, 0) == 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

constexpr char ProfilePrefix[] = "quirn-office-";
// How long an idle report program gets to close its document and end
// LibreOffice itself before the run's group is ended.
constexpr int GracefulEndMs = 1000;
// How long the ended group's processes get to go.
constexpr int GroupEndMs = 2000;

// Ends the processes of this user that name folder on their command line
// (a LibreOffice and report program of an earlier run, whose own group is
// not known any more) and waits for them, at most GroupEndMs.
void EndProcessesNaming(const std::filesystem::path& folder)
{
    const std::string path = folder.string();
    const std::string url = QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded().toStdString();
    const std::string self = std::to_string(::getpid());
    std::vector<pid_t> ended;
    std::error_code ec;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = process.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
        std::ifstream in(process.path() / "cmdline", std::ios::binary);
        const std::string cmdline((std::istreambuf_iterator<char>(in)), {});
        if (cmdline.find(path) == std::string::npos && cmdline.find(url) == std::string::npos) continue;
        const pid_t id = static_cast<pid_t>(std::stol(pid));
        if (::kill(id, SIGKILL) == 0) ended.push_back(id);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(GroupEndMs);
    for (pid_t id : ended)
        while (::kill(id, 0) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// How a process ended, in words: its exit code or the signal that killed
// it, as the report program tells its LibreOffice's end.
std::string ExitText(QProcess::ExitStatus status, int code)
{
    if (status == QProcess::NormalExit) return "exit code " + std::to_string(code);
    const char* abbrev = ::sigabbrev_np(code);
    return "killed by signal " + std::to_string(code) + " (" + (abbrev ? "SIG" + std::string(abbrev) : "unknown") + ")";
}

// The last line of a program's error output that holds anything.
std::string LastLine(const std::string& text)
{
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return std::string();
    const std::size_t newline = text.rfind('\n', end);
    const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(begin, end + 1 - begin);
}

// Removes the profile folders in parent of runs whose program was killed
// before it could remove them: a living run holds a lock on its folder, so
// a folder that can be locked has none, unless it is a few seconds new and
// its run is starting. What still runs in one is ended first; LibreOffice
// would make the folder again.
void RemoveAbandonedProfiles(const std::string& parent)
{
    const auto starting = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(10);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != sizeof(ProfilePrefix) - 1 + 6 || name.rfind(ProfilePrefix, 0) != 0) continue;
        std::error_code entryError;
        if (entry.is_symlink(entryError) || !entry.is_directory(entryError)) continue;
        const auto made = entry.last_write_time(entryError);
        if (entryError || made > starting) continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            EndProcessesNaming(entry.path());
            std::filesystem::remove_all(entry.path(), entryError);
        }
        ::close(fd);
    }
}

// A new name beside path for the file that takes its place once whole. Its
// length does not depend on path's name, so it fits wherever path does.
std::string TempBeside(const std::string& path)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".quirn-";
    for (int i = 0; i < 12; ++i) name += Letters[QRandomGenerator::system()->bounded(int(sizeof Letters - 1))];
    return (std::filesystem::path(path).parent_path() / name).string();
}

}  // namespace

LibreOfficeOptions DefaultLibreOfficeOptions()
{
    LibreOfficeOptions o;
    o.Python = Env("QUIRN_REPORT_PYTHON");
    if (o.Python.empty()) o.Python = "/usr/bin/python3";
    o.Script = ProgramDirectory() + "quirn_report.py";
    o.Office = Env("QUIRN_SOFFICE");
    return o;
}

std::unique_ptr<ReportDocument> MakeLibreOfficeDocument(const LibreOfficeOptions& options)
{
    return std::make_unique<LibreOfficeDocument>(options);
}

struct LibreOfficeDocument::Run {
    QProcess process;
    ReplyReader reader;
    std::string stderrTail;
};

LibreOfficeDocument::LibreOfficeDocument(LibreOfficeOptions options) : options_(std::move(options)) {}

LibreOfficeDocument::~LibreOfficeDocument() { Close(); }

void LibreOfficeDocument::Queue(std::string op)
{
    if (!ops_.empty()) ops_ += ',';
    ops_ += op;
}

void LibreOfficeDocument::Start()
{
    pendingStart_ = true;
    Queue(Compact({{"op", "start"}}));
}

void LibreOfficeDocument::OpenTemplate(const std::string& path)
{
    Queue(Compact({{"op", "open"}, {"path", Q(path)}}));
}

void LibreOfficeDocument::SaveAs(const std::string& path)
{
    saving_ = path;
    queuedTemps_.push_back(TempBeside(path));
    Queue(Compact({{"op", "save"}, {"path", Q(path)}, {"temp", Q(queuedTemps_.back())}}));
}

void LibreOfficeDocument::CutBlock(const std::string& begin, const std::string& end)
{
    Queue(Compact({{"op", "cut"}, {"begin", Q(begin)}, {"end", Q(end)}}));
}

void LibreOfficeDocument::PasteBlock(const std::string& from, const std::string& to)
{
    Queue(Compact({{"op", "paste"}, {"from", Q(from)}, {"to", Q(to)}}));
}

void LibreOfficeDocument::Replace(const std::string& find, const Segments& with, bool all)
{
    QJsonArray segments;
    for (const Segment& s : with) segments.append(QJsonObject{{"kind", KindName(s.Type)}, {"value", Q(s.Value)}});
    Queue(Compact({{"op", "replace"}, {"find", Q(find)}, {"with", segments}, {"all", all}}));
}

void LibreOfficeDocument::MakePicturesInline() { Queue(Compact({{"op", "inline"}})); }

void LibreOfficeDocument::Print(const PrintSettings& settings)
{
    // The printer travels as a value to LibreOffice, never through a command line.
    QString pages;
    if (settings.FromPage > 0) pages = QString::number(settings.FromPage) + "-" + QString::number(settings.ToPage);
    std::string temp;
    if (!settings.PdfFile.empty()) {
        temp = TempBeside(settings.PdfFile);
        queuedTemps_.push_back(temp);
    }
    Queue(Compact({{"op", "print"},
                   {"report", Q(saved_)},
                   {"pdf", Q(settings.PdfFile)},
                   {"temp", Q(temp)},
                   {"printer", Q(settings.Printer)},
                   {"copies", settings.Copies},
                   {"pages", pages}}));
}

void LibreOfficeDocument::Progress(int percent) { Queue(Compact({{"op", "progress"}, {"percent", percent}})); }

void LibreOfficeDocument::Phase(const std::string& label) { Queue(Compact({{"op", "phase"}, {"label", Q(label)}})); }

long long LibreOfficeDocument::ProcessId() const { return run_ ? static_cast<long long>(group_) : 0; }

void LibreOfficeDocument::Fail(const std::string& why)
{
    state_ = StepState::Failed;
    error_ = why;
    saving_.clear();
}

bool LibreOfficeDocument::Launch()
{
    if (!QFileInfo(Q(options_.Python)).isExecutable()) {
        Fail("python3 not found: " + options_.Python);
        return false;
    }
    if (!QFileInfo(Q(options_.Script)).isFile()) {
        // Not the word processor's fault: the program was built or installed
        // without its helper, and the user is told so.
        Fail("report program not found: " + options_.Script);
        userError_ = LanguageText(TextHelperMissing) + " " + options_.Script;
        return false;
    }
    std::string parent = options_.ProfileParent;
    if (parent.empty()) parent = std::filesystem::temp_directory_path().string();
    RemoveAbandonedProfiles(parent);
    std::string pattern = parent + "/" + ProfilePrefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        Fail("cannot make a LibreOffice profile folder in " + parent);
        return false;
    }
    profile_ = pattern;

    run_ = std::make_unique<Run>();
    QProcess& p = run_->process;
    QStringList args{Q(options_.Script), "--profile", Q(profile_), "--timeout", QString::number(options_.StartSeconds)};
    if (!options_.Office.empty()) args << "--soffice" << Q(options_.Office);
    p.setProgram(Q(options_.Python));
    p.setArguments(args);
    // Settings meant for another interpreter would break Debian's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("PYTHONHOME");
    env.remove("PYTHONPATH");
    p.setProcessEnvironment(env);
    // Its own process group, which LibreOffice joins, so one signal ends the
    // whole run; and it is told when this program dies.
    p.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    QObject::connect(&p, &QProcess::readyReadStandardOutput, [this] { Read(); });
    QObject::connect(&p, &QProcess::readyReadStandardError, [this] {
        const QByteArray bytes = run_->process.readAllStandardError();
        std::string& tail = run_->stderrTail;
        tail.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (tail.size() > StderrKept) tail.erase(0, tail.size() - StderrKept);
    });
    QObject::connect(&p, &QProcess::finished, [this] { Ended(); });
    QObject::connect(&p, &QProcess::errorOccurred, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart && state_ == StepState::Running) Fail("python3 did not start: " + options_.Python);
    });
    p.start();
    // A start can fail before start() returns, while the step is not yet
    // Running and the error signal above records nothing.
    if (p.state() == QProcess::NotRunning) {
        Fail("python3 did not start: " + options_.Python);
        return false;
    }
    // The program leads its group: its id is the group's, kept now because
    // QProcess forgets it once the program has ended.
    group_ = static_cast<pid_t>(p.processId());
    // Held while the run lives (and not handed to its programs): the sign
    // for later runs that this folder is in use.
    profileLock_ = ::open(profile_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (profileLock_ < 0 || ::flock(profileLock_, LOCK_EX | LOCK_NB) != 0) {
        End(false);
        Fail("cannot lock the LibreOffice profile folder " + pattern);
        return false;
    }
    return true;
}

void LibreOfficeDocument::RunStep()
{
    if (state_ == StepState::Running) return;
    const std::string request = "{\"ops\":[" + ops_ + "]}\n";
    ops_.clear();
    const bool wantsStart = pendingStart_;
    pendingStart_ = false;
    error_.clear();
    userError_.clear();
    if (!run_ || run_->process.state() == QProcess::NotRunning) {
        if (!wantsStart || run_) {
            Fail("LibreOffice is not running");
            userError_ = ended_;
            return;
        }
        if (!Launch()) return;
    }
    state_ = StepState::Running;
    runningTemps_ = std::move(queuedTemps_);
    queuedTemps_.clear();
    run_->process.write(request.data(), static_cast<qint64>(request.size()));
}

StepState LibreOfficeDocument::State(std::string* error)
{
    if (error) *error = error_;
    return state_;
}

void LibreOfficeDocument::Read()
{
    if (!run_) return;
    const QByteArray bytes = run_->process.readAllStandardOutput();
    const std::vector<ReplyEvent> events = run_->reader.Feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    for (const ReplyEvent& e : events) {
        // A callback may close the document; nothing of the run is touched after that.
        if (!run_) return;
        if (state_ != StepState::Running) {
            Fail("reply without a request");
            break;
        }
        switch (e.Type) {
        case ReplyEvent::Kind::Progress:
            if (OnProgress) OnProgress(e.Percent);
            break;
        case ReplyEvent::Kind::Phase:
            if (OnPhase) OnPhase(e.Label, e.Ms);
            break;
        case ReplyEvent::Kind::Done:
            state_ = StepState::Done;
            if (!saving_.empty()) saved_ = saving_;
            saving_.clear();
            runningTemps_.clear();
            break;
        case ReplyEvent::Kind::Failed:
            Fail(e.Label);
            if (!e.OfficeEnded.empty()) ended_ = userError_ = LanguageText(TextOfficeEnded) + " " + e.OfficeEnded;
            runningTemps_.clear();
            break;
        }
    }
    if (run_ && !run_->reader.Error().empty() && state_ != StepState::Failed) Fail("report program: " + run_->reader.Error());
    // A program that breaks the protocol is not talked to again.
    if (run_ && !run_->reader.Error().empty()) {
        const std::string why = error_;
        End(false);
        Fail(why);
    }
}

void LibreOfficeDocument::Ended()
{
    // What the program said last tells why it ended, if it said anything.
    std::string how = ExitText(run_->process.exitStatus(), run_->process.exitCode());
    if (const std::string last = LastLine(run_->stderrTail); !last.empty()) how += ": " + last;
    ended_ = LanguageText(TextProgramEnded) + " " + how;
    // A report program that dies, however, takes its LibreOffice and the
    // profile with it; left alone, the office would run on for good.
    EndGroup();
    RemoveProfile();
    if (state_ == StepState::Running) {
        std::string why = "report program ended";
        if (!run_->stderrTail.empty()) why += ": " + run_->stderrTail;
        Fail(why);
        userError_ = ended_;
    }
}

std::string LibreOfficeDocument::ReportFolderFault(const std::string& path) const
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
    const std::filesystem::file_status status = std::filesystem::status(folder, ec);
    if (!std::filesystem::exists(status)) return LanguageText(TextNoFolder) + " " + folder.string();
    if (!std::filesystem::is_directory(status)) return LanguageText(TextNotAFolder) + " " + folder.string();
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return LanguageText(TextFolderNotWritable) + " " + folder.string() + " (" + std::strerror(errno) + ")";
    return std::string();
}

void LibreOfficeDocument::EndGroup()
{
    if (group_ <= 0) return;
    ::kill(-group_, SIGKILL);
    // The report program is this program's child: it goes once reaped.
    if (run_) run_->process.waitForFinished(GroupEndMs);
    GroupGone(group_, GroupEndMs);
    group_ = 0;
    // A program ended in the middle of a save or an export leaves its
    // temporary beside the user's file; nothing else of the run is there.
    for (const std::string& temp : runningTemps_) ::unlink(temp.c_str());
    runningTemps_.clear();
}

void LibreOfficeDocument::RemoveProfile()
{
    if (!profile_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(profile_, ec);
        profile_.clear();
    }
    if (profileLock_ >= 0) ::close(profileLock_);
    profileLock_ = -1;
}

void LibreOfficeDocument::Close() { End(state_ != StepState::Running); }

void LibreOfficeDocument::End(bool graceful)
{
    ops_.clear();
    queuedTemps_.clear();
    pendingStart_ = false;
    if (run_) {
        QProcess& p = run_->process;
        QObject::disconnect(&p, nullptr, nullptr, nullptr);
        // An idle program closes the document and ends LibreOffice on end of
        // input; what is left after a moment goes with the group, as does
        // all of a busy run. LibreOffice may outlive the program that
        // started it, so the group is ended either way.
        if (graceful && p.state() != QProcess::NotRunning) {
            p.closeWriteChannel();
            p.waitForFinished(GracefulEndMs);
        }
        EndGroup();
        run_.reset();
    }
    RemoveProfile();
    if (state_ == StepState::Running) state_ = StepState::Idle;
}

bool LibreOfficeDocument::OpenResult(std::function<void()> failedLater)
{
    const std::string path = saved_;
    const QFileInfo report(Q(path));
    if (path.empty() || !report.isFile()) return false;
    // The run's office saved the report through its own profile and holds
    // no lock on it, so the report is shown before the run ends; a report
    // that nothing shows keeps the run, which may still print it.
    bool shown = Services().Desktop().OpenDocumentWatched(path, std::move(failedLater));
    if (!shown) {
        // A desktop without a program for documents: the word processor
        // that the program offers among its tools, when it shows windows.
        // The path is absolute, so it never reads as an option.
        std::vector<std::string> args = WordProcessorCommand();
        if (args.empty()) return false;
        args.push_back(report.absoluteFilePath().toStdString());
        shown = StartProcess(args);
    }
    if (shown) Close();
    return shown;
}

}  // namespace report
