#include "platform/forms/MessageText.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

const QString Ellipsis = QStringLiteral("\u2026");
// Where a line may break without a visible mark.
constexpr QChar kBreak(0x200B);

// Wrapping breaks between words, so a line holds a little less than its width.
constexpr double kWrapSlack = 0.85;
// The most lines one line of the text may wrap to.
constexpr int kMaxWrappedLines = 6;
// Characters between the places where a word without '/' may break.
constexpr int kBreakEvery = 16;

// The word with break places after each '/' and every kBreakEvery
// characters between them.
QString Breakable(const QString& word)
{
    QString out;
    out.reserve(word.size() + word.size() / kBreakEvery + 1);
    int run = 0;
    for (const QChar c : word) {
        out += c;
        if (c == QLatin1Char('/') || ++run == kBreakEvery) {
            out += kBreak;
            run = 0;
        }
    }
    return out;
}

}  // namespace

QString FitMessageText(const QString& text, const QFontMetrics& metrics, int lineWidth, int maxLines)
{
    lineWidth = std::max(lineWidth, metrics.horizontalAdvance(QStringLiteral("MMMMMMMMMM")));
    maxLines = std::max(maxLines, 3);
    const int wrapped = int(lineWidth * kWrapSlack);
    QStringList lines = text.split(QLatin1Char('\n'));
    std::vector<int> heights;
    int total = 0;
    for (QString& line : lines) {
        if (metrics.horizontalAdvance(line) > wrapped * kMaxWrappedLines)
            line = metrics.elidedText(line, Qt::ElideMiddle, wrapped * kMaxWrappedLines);
        const int height = std::max(1, (metrics.horizontalAdvance(line) + wrapped - 1) / wrapped);
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words)
            if (metrics.horizontalAdvance(word) > wrapped) word = Breakable(word);
        line = words.join(QLatin1Char(' '));
        heights.push_back(height);
        total += height;
    }
    if (total <= maxLines) return lines.join(QLatin1Char('\n'));
    // Lines from the middle go, the first kept before the last, till the
    // rest and the ellipsis fit.
    const int keep = maxLines - 1;
    int head = 0, headLines = 0, tail = int(lines.size()), tailLines = 0;
    for (bool front = true; head < tail; front = !front) {
        const int i = front ? head : tail - 1;
        if (headLines + tailLines + heights[std::size_t(i)] > keep) break;
        if (front)
            headLines += heights[std::size_t(head++)];
        else
            tailLines += heights[std::size_t(--tail)];
    }
    QStringList fitted = lines.mid(0, head);
    fitted << Ellipsis;
    fitted << lines.mid(tail);
    return fitted.join(QLatin1Char('\n'));
}
