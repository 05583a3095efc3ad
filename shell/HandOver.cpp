#include "shell/HandOver.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "core/text/Log.h"
#include "platform/base/Files.h"

std::string HandOverSocketName()
{
    if (const char* home = std::getenv("QUIRN_HOME"); home && *home)
        return IncludeTrailingPathDelimiter(home) + "quirn.sock";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return IncludeTrailingPathDelimiter(runtime) + "quirn.sock";
    // A folder only this user can enter, so no one else can take the name.
    std::string dir = "/tmp/quirn-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
    ::chmod(dir.c_str(), 0700);
    return dir + "/quirn.sock";
}

std::string MakeHandOverText(const std::vector<std::string>& files)
{
    std::string text = kOpenFileListHeader;
    for (const auto& f : files) text += '\r' + f;
    return text;
}

namespace {

bool NeedsNamesText(const std::string& name)
{
    return name.find_first_of("\r\n") != std::string::npos ||
           std::char_traits<char>::length(kOpenFileListHeader) + 1 + name.size() > kHandOverTextLimit;
}

std::string EscapeName(const std::string& name)
{
    std::string escaped;
    for (char c : name) {
        if (c == '%')
            escaped += "%25";
        else if (c == '\r')
            escaped += "%0D";
        else if (c == '\n')
            escaped += "%0A";
        else
            escaped += c;
    }
    return escaped;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string UnescapeName(const std::string& line)
{
    std::string name;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const int high = line[i] == '%' && i + 2 < line.size() ? HexDigit(line[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(line[i + 2]) : -1;
        // A zero would end the name where the system reads it.
        if (low >= 0 && (high | low) != 0) {
            name += char(high * 16 + low);
            i += 2;
        } else {
            name += line[i];
        }
    }
    return name;
}

// The lines of a text as the receiver reads it: at most limit bytes, up to
// a zero, split at single CRs into at most 256 line starts, the rest
// staying in the 256th.
std::vector<std::string> SplitLines(const std::string& fullText, std::size_t limit)
{
    std::string text = fullText.substr(0, limit);
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (;;) {
        if (int(lines.size()) + 1 >= kHandOverLineLimit) break;
        auto cr = text.find('\r', start);
        if (cr == std::string::npos) break;
        lines.push_back(text.substr(start, cr - start));
        start = cr + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// A line's name without the line ends around it: a sender that ends its
// lines with CR LF, or puts an LF before a name, means the name between.
std::string Trimmed(const std::string& line)
{
    const std::size_t first = line.find_first_not_of("\r\n");
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of("\r\n") + 1 - first);
}

}  // namespace

std::vector<std::string> MakeHandOverTexts(const std::vector<std::string>& files, std::vector<std::string>& tooLong)
{
    const std::string listHeader = kOpenFileListHeader, namesHeader = kOpenFileNamesHeader;
    std::vector<std::string> texts{listHeader};
    bool names = false;  // the kind of the last text
    int count = 0;       // its names
    for (const auto& f : files) {
        const bool needsNames = NeedsNamesText(f);
        const std::string line = needsNames ? EscapeName(f) : f;
        const std::size_t limit = needsNames ? kHandOverNamesTextLimit : kHandOverTextLimit;
        const std::string& header = needsNames ? namesHeader : listHeader;
        if (header.size() + 1 + line.size() > limit) {
            tooLong.push_back(f);
            continue;
        }
        // The receiver reads one text per connection up to its limits and
        // drops or cuts the rest: a name that would pass them, or needs the
        // other kind of text, starts a text, so the names keep their order.
        if (count == 0) {
            texts.back() = header;
        } else if (names != needsNames || texts.back().size() + 1 + line.size() > limit ||
                   count + 1 >= kHandOverLineLimit) {
            texts.push_back(header);
            count = 0;
        }
        names = needsNames;
        texts.back() += '\r' + line;
        ++count;
    }
    return texts;
}

std::vector<std::string> SplitHandOverText(const std::string& text) { return SplitLines(text, kHandOverTextLimit); }

bool IsHandOverText(const std::string& text)
{
    const std::size_t limit = text.starts_with(kOpenFileNamesHeader) ? kHandOverNamesTextLimit : kHandOverTextLimit;
    return text.size() <= limit && text.find('\0') == std::string::npos &&
           std::count(text.begin(), text.end(), '\r') < kHandOverLineLimit && HandOverTextFiles(text).has_value();
}

std::optional<std::vector<std::string>> HandOverTextFiles(const std::string& text)
{
    const std::string namesHeader = kOpenFileNamesHeader;
    if (text.compare(0, namesHeader.size() + 1, namesHeader + '\r') == 0 || text == namesHeader) {
        const std::vector<std::string> lines = SplitLines(text, kHandOverNamesTextLimit);
        std::vector<std::string> files;
        for (std::size_t i = 1; i < lines.size(); ++i) files.push_back(UnescapeName(Trimmed(lines[i])));
        return files;
    }
    const std::vector<std::string> lines = SplitHandOverText(text);
    if (lines.empty() || lines[0] != kOpenFileListHeader) return std::nullopt;
    std::vector<std::string> files;
    for (std::size_t i = 1; i < lines.size(); ++i) files.push_back(Trimmed(lines[i]));
    return files;
}

bool SendToRunningInstance(const std::string& text, int timeoutMs, int answerMs)
{
    std::string name = HandOverSocketName();
    if (name.empty()) return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(name));
    if (!socket.waitForConnected(timeoutMs)) return false;
    QByteArray bytes = QByteArray::fromStdString(text);
    bytes.append('\0');
    qint64 written = 0;
    while (written < bytes.size()) {
        qint64 n = socket.write(bytes.constData() + written, bytes.size() - written);
        if (n < 0) return false;
        written += n;
    }
    socket.flush();
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // Only the answer says the files will open: a program that closes or
    // is still starting hangs up or stays silent, and this start then opens
    // them itself.
    char answer = 0;
    if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(answerMs)) return false;
    if (socket.read(&answer, 1) != 1 || answer != kHandOverTaken) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return true;
}

HandOverServer::HandOverServer(std::function<void(const std::string&)> onText)
    : onText_(std::move(onText)), server_(std::make_unique<QLocalServer>())
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, [this] { Accept(); });
}

HandOverServer::~HandOverServer() = default;

bool HandOverServer::Listen()
{
    QString name = QString::fromStdString(HandOverSocketName());
    if (name.isEmpty()) return false;
    if (server_->listen(name)) return true;
    if (server_->serverError() != QAbstractSocket::AddressInUseError) return false;
    // A socket file with no one behind it is left over from a run that ended
    // abnormally; a live one belongs to another instance.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) return false;
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

namespace {

// The limit of a text's kind, which its header tells once the text is long
// enough to pass the list limit.
qsizetype LimitOf(const QByteArray& text)
{
    return qsizetype(text.startsWith(kOpenFileNamesHeader) ? kHandOverNamesTextLimit : kHandOverTextLimit);
}

}  // namespace

struct HandOverServer::Peer {
    QLocalSocket* socket = nullptr;
    QByteArray text;
    // Its zero came, or it was refused: what follows is not read.
    bool complete = false;
};

void HandOverServer::Open()
{
    if (state_ != State::Starting) return;
    state_ = State::Open;
    std::deque<std::shared_ptr<Peer>> waiting;
    waiting.swap(waiting_);
    for (const auto& peer : waiting) Take(peer);
}

void HandOverServer::Stop()
{
    state_ = State::Stopped;
    // Closing the server also refuses the connections not yet accepted.
    server_->close();
    std::deque<std::shared_ptr<Peer>> waiting;
    waiting.swap(waiting_);
    for (const auto& peer : waiting)
        if (peer->socket) peer->socket->abort();
    pending_.clear();
}

void HandOverServer::Complete(const std::shared_ptr<Peer>& peer)
{
    peer->complete = true;
    if (state_ == State::Open)
        Take(peer);
    else if (state_ == State::Starting)
        waiting_.push_back(peer);
    else if (peer->socket)
        peer->socket->abort();
}

void HandOverServer::Take(const std::shared_ptr<Peer>& peer)
{
    QTimer::singleShot(0, this, [this, peer] { Deliver(peer); });
}

void HandOverServer::Refuse(const std::shared_ptr<Peer>& peer, const char* why)
{
    peer->complete = true;
    WriteLog(std::string("MainForm: a hand-over was refused: ") + why);
    if (peer->socket) peer->socket->abort();
}

void HandOverServer::Deliver(const std::shared_ptr<Peer>& peer)
{
    // The sender learns that its text is taken only here, where the text
    // joins the queue in the same pass: a close decided since the text
    // arrived refuses it, and the sender opens its files itself.
    if (state_ == State::Stopped) {
        if (peer->socket) peer->socket->abort();
        return;
    }
    // A sender that stopped waiting opens its files itself.
    if (!peer->socket) return;
    peer->socket->write(&kHandOverTaken, 1);
    peer->socket->flush();
    peer->socket->disconnectFromServer();
    pending_.push_back(peer->text.toStdString());
    if (delivering_) return;
    delivering_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{delivering_};
    while (!pending_.empty() && state_ != State::Stopped) {
        const std::string next = std::move(pending_.front());
        pending_.pop_front();
        onText_(next);
    }
}

std::string HandOverServer::ServerName() const { return server_->fullServerName().toStdString(); }

void HandOverServer::Accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto peer = std::make_shared<Peer>();
        peer->socket = socket;
        connect(socket, &QLocalSocket::readyRead, this, [this, peer] {
            if (!peer->socket) return;
            QByteArray chunk = peer->socket->readAll();
            if (peer->complete) return;
            // The text ends at its zero; only the text is read.
            const qsizetype zero = chunk.indexOf('\0');
            if (zero >= 0) chunk.truncate(zero);
            // Never more than one byte past the longest text is kept.
            peer->text.append(chunk.left(qsizetype(kHandOverNamesTextLimit) + 1 - peer->text.size()));
            if (peer->text.size() > LimitOf(peer->text))
                Refuse(peer, "longer than a hand-over text");
            else if (zero < 0)
                return;
            else if (!IsHandOverText(peer->text.toStdString()))
                Refuse(peer, "not a hand-over text");
            else
                Complete(peer);
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, peer] {
            QLocalSocket* gone = peer->socket;
            peer->socket = nullptr;
            gone->deleteLater();
            // A text without its zero was cut short (its sender ended while
            // it wrote): some of its names may be cut too, so none opens.
            if (!peer->complete && !peer->text.isEmpty()) Refuse(peer, "cut short");
            // A sender that stopped waiting opens its files itself.
            std::erase(waiting_, peer);
        });
        QTimer::singleShot(5000, socket, [this, peer] {
            if (!peer->complete) Refuse(peer, "not finished in time");
        });
    }
}
