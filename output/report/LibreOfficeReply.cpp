/*
 * Turns a byte stream that arrives in pieces of any size into checked reply events. Feed cuts it
 * at newlines and hands each complete line to Line, which either appends one event or sets error_.
 * Nothing here clears error_, so a reader that has failed stays silent and a new conversation
 * needs a new reader.
 */
#include "output/report/LibreOfficeReply.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace report {

namespace {

std::string Bounded(const QString& text)
{
    std::string utf8 = text.toStdString();
    if (utf8.size() <= ReplyReader::MaxText) return utf8;
    // The size check above makes utf8[cut] a valid index. If a two-byte character fills bytes 1999
    // and 2000, cut steps back to 1999 and the whole character is dropped.
    std::size_t cut = ReplyReader::MaxText;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return utf8.substr(0, cut);
}

// A JSON number that is a whole value in [lo, hi]; JSON numbers are doubles,
// so NaN, fractions and huge values are refused before any conversion.
bool WholeNumber(const QJsonValue& v, double lo, double hi, long long& out)
{
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    // The range test must precede the cast, since converting a double that does not fit is
    // undefined.
    if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return false;
    out = static_cast<long long>(d);
    return true;
}

}  // namespace

std::vector<ReplyEvent> ReplyReader::Feed(const char* data, std::size_t size)
{
    std::vector<ReplyEvent> events;
    // Events completed before an error in the same call are still returned; only later calls come
    // back empty.
    if (!error_.empty()) return events;
    std::size_t pos = 0;
    while (pos < size && error_.empty()) {
        const char* nl = static_cast<const char*>(std::memchr(data + pos, '\n', size - pos));
        const std::size_t end = nl ? static_cast<std::size_t>(nl - data) : size;
        // Tested before appending, so a stream without newlines cannot grow pending_ past the
        // limit: 65000 bytes held plus 537 new ones make 65537, one too many.
        if (pending_.size() + (end - pos) > MaxLine) {
            error_ = "reply line too long";
            pending_.clear();
            break;
        }
        pending_.append(data + pos, end - pos);
        pos = end;
        // The unfinished tail stays in pending_ for the next call.
        if (!nl) break;
        ++pos;
        std::string line;
        // Also leaves pending_ empty for the following line.
        line.swap(pending_);
        Line(line, events);
    }
    return events;
}

void ReplyReader::Line(const std::string& line, std::vector<ReplyEvent>& events)
{
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())), &parse);
    // An empty line fails here too.
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        error_ = "reply is not a JSON object";
        return;
    }
    const QJsonObject o = doc.object();
    ReplyEvent e;
    long long n = 0;
    // The size tests refuse objects with extra keys.
    if (o.size() == 1 && o.contains("progress")) {
        if (!WholeNumber(o.value("progress"), -1e9, 1e9, n)) {
            error_ = "bad progress reply";
            return;
        }
        e.Type = ReplyEvent::Kind::Progress;
        // Out-of-range percentages are tolerated: 150 becomes 100.
        e.Percent = static_cast<int>(std::clamp(n, 0LL, 100LL));
    } else if (o.size() == 2 && o.value("phase").isString() && WholeNumber(o.value("ms"), 0, 1e15, n)) {
        e.Type = ReplyEvent::Kind::Phase;
        e.Label = Bounded(o.value("phase").toString());
        e.Ms = n;
    } else if (o.value("ok").isBool() && o.value("ok").toBool() && o.size() == 1) {
        e.Type = ReplyEvent::Kind::Done;
    } else if (o.value("ok").isBool() && !o.value("ok").toBool() && o.value("error").isString() &&
               (o.size() == 2 || (o.size() == 3 && o.value("office_ended").isString()))) {
        e.Type = ReplyEvent::Kind::Failed;
        e.Label = Bounded(o.value("error").toString());
        // Without office_ended this yields an empty string.
        e.OfficeEnded = Bounded(o.value("office_ended").toString());
    } else {
        error_ = "unexpected reply";
        return;
    }
    events.push_back(std::move(e));
}

}  // namespace report
