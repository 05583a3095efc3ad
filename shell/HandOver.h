#pragma once
// Files handed over from a second start of the program: the second process
// connects to the first one's per-user local socket, sends the list in the
// clipboard hand-over's text form and ends. The text is the header
// "QUIRNQM1OpenFileList" followed, for each file, by a CR and its full name.
// Names that form cannot carry (one holding a CR or LF, or longer than its
// text limit) go in a names text: the header "QUIRNQM1OpenFileNames", then
// for each file a CR and its name with every '%', CR and LF written as
// "%25", "%0D" and "%0A", within a larger limit.
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLocalServer;

inline constexpr const char* kOpenFileListHeader = "QUIRNQM1OpenFileList";
// The receiver keeps what fitted the clipboard buffer of the original road.
inline constexpr std::size_t kHandOverTextLimit = 2047;
inline constexpr int kHandOverLineLimit = 256;
inline constexpr const char* kOpenFileNamesHeader = "QUIRNQM1OpenFileNames";
// Room for any name the system can open (PATH_MAX bytes), each byte escaped.
inline constexpr std::size_t kHandOverNamesTextLimit = 16383;

// The socket's full path: in $QUIRN_HOME when set (tests), else in the
// per-user runtime folder, else in a private folder under /tmp.
std::string HandOverSocketName();

// The hand-over text for a list of files.
std::string MakeHandOverText(const std::vector<std::string>& files);

// The hand-over texts for a list of files, in order: each within the
// receiver's limits (its bytes and its line count), each name whole in one
// of them, list texts where they can carry the name and names texts where
// not, one text (the list header alone) for no files. A name too long for
// any text (longer than any name the system opens) is left out and added
// to tooLong.
std::vector<std::string> MakeHandOverTexts(const std::vector<std::string>& files, std::vector<std::string>& tooLong);

// Splits a hand-over text as the receiver reads it: at most the text limit,
// lines at single CRs (an LF stays part of the next line), at most 256 line
// starts, the rest staying in the 256th name. The first element is the header.
std::vector<std::string> SplitHandOverText(const std::string& text);

// The files a hand-over text names: the lines after a list header as
// SplitHandOverText reads them, or after a names header the lines (at most
// its limit, 256 line starts) with their escapes undone ("%00" and a '%'
// without two hex digits stay as they are); nothing for another first line.
// The line ends (LF, CR) a line begins or ends with are no part of its name:
// a name that holds one goes escaped in a names text.
std::optional<std::vector<std::string>> HandOverTextFiles(const std::string& text);

// True for a text as a second start sends it: a hand-over header, and its
// kind's limits of bytes and lines kept.
bool IsHandOverText(const std::string& text);

// The sender ends its text with a zero; the receiver answers this byte
// once it has taken the text to open.
inline constexpr char kHandOverTaken = '\x06';

// Second start: when a first instance listens, sends it the text and
// returns true once that instance has taken it (the caller then ends);
// false when there is none, or it is closing or refuses the text, or it
// does not take it within answerMs (it may be asking for its start-up
// password): the caller then opens the files itself.
bool SendToRunningInstance(const std::string& text, int timeoutMs = 2000, int answerMs = 30000);

// First start: listens and calls onText on the main thread with each text
// received, one at a time in the order they came: a text that arrives while
// onText runs (opening files lets events through) waits until it returns.
// Until Open() the texts wait, unanswered; Stop() (the program closes)
// refuses those and every later one, so no sender's files go to a program
// that will not open them. Only a whole hand-over text is answered and
// delivered: one that is no hand-over text, passes the limit of its kind,
// is cut short by its sender's hang-up or does not finish within a few
// seconds is refused (the connection closed unanswered) and logged.
class HandOverServer : public QObject {
public:
    explicit HandOverServer(std::function<void(const std::string&)> onText);
    ~HandOverServer() override;
    // False when the socket could not be opened (another instance owns it).
    bool Listen();
    std::string ServerName() const;
    // The program has started: waiting texts and later ones are taken.
    void Open();
    // The program closes: nothing more is taken or delivered.
    void Stop();
    // Texts received and waiting for Open().
    std::size_t Waiting() const { return waiting_.size(); }

private:
    struct Peer;
    enum class State { Starting, Open, Stopped };
    void Accept();
    void Complete(const std::shared_ptr<Peer>& peer);
    void Take(const std::shared_ptr<Peer>& peer);
    void Deliver(const std::shared_ptr<Peer>& peer);
    void Refuse(const std::shared_ptr<Peer>& peer, const char* why);
    std::function<void(const std::string&)> onText_;
    std::deque<std::string> pending_;
    std::deque<std::shared_ptr<Peer>> waiting_;
    State state_ = State::Starting;
    bool delivering_ = false;
    std::unique_ptr<QLocalServer> server_;
};
