#include "shell/HandOver.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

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

std::vector<std::string> MakeHandOverTexts(const std::vector<std::string>& files, std::vector<std::string>& tooLong)
{
    const std::string header = kOpenFileListHeader;
    std::vector<std::string> texts{header};
    int names = 0;
    for (const auto& f : files) {
        if (header.size() + 1 + f.size() > kHandOverTextLimit) {
            tooLong.push_back(f);
            continue;
        }
        // The receiver reads one text per connection up to its limits and
        // drops or cuts the rest: a name that would pass them starts a text.
        if (texts.back().size() + 1 + f.size() > kHandOverTextLimit || names + 1 >= kHandOverLineLimit) {
            texts.push_back(header);
            names = 0;
        }
        texts.back() += '\r' + f;
        ++names;
    }
    return texts;
}

std::vector<std::string> SplitHandOverText(const std::string& fullText)
{
    std::string text = fullText.substr(0, kHandOverTextLimit);
    // A zero ends the text, as in the buffer of the original road.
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

bool SendToRunningInstance(const std::string& text, int timeoutMs)
{
    std::string name = HandOverSocketName();
    if (name.empty()) return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(name));
    if (!socket.waitForConnected(timeoutMs)) return false;
    QByteArray bytes = QByteArray::fromStdString(text);
    qint64 written = 0;
    while (written < bytes.size()) {
        qint64 n = socket.write(bytes.constData() + written, bytes.size() - written);
        if (n < 0) return false;
        written += n;
    }
    socket.flush();
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs)) return false;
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

void HandOverServer::Deliver(const std::string& text)
{
    pending_.push_back(text);
    if (delivering_) return;
    delivering_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{delivering_};
    while (!pending_.empty()) {
        const std::string next = std::move(pending_.front());
        pending_.pop_front();
        onText_(next);
    }
}

std::string HandOverServer::ServerName() const { return server_->fullServerName().toStdString(); }

void HandOverServer::Accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        auto finish = [this, socket, buffer, done](bool deliver) {
            if (*done) return;
            *done = true;
            if (deliver) {
                std::string text = buffer->toStdString();
                QTimer::singleShot(0, this, [this, text] { Deliver(text); });
            }
            socket->abort();
            socket->deleteLater();
        };
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer, finish] {
            QByteArray chunk = socket->readAll();
            qsizetype room = qsizetype(kHandOverTextLimit) - buffer->size();
            if (room > 0) buffer->append(chunk.left(room));
            // Everything past the limit would be thrown away anyway.
            if (buffer->size() >= qsizetype(kHandOverTextLimit)) finish(true);
        });
        connect(socket, &QLocalSocket::disconnected, this, [socket, buffer, finish] {
            buffer->append(socket->readAll().left(qsizetype(kHandOverTextLimit) - buffer->size()));
            finish(true);
        });
        QTimer::singleShot(5000, socket, [finish] { finish(false); });
    }
}
