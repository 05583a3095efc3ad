#include "platform/forms/MdiTitleStyle.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>

namespace {

// Room between the label's left edge (right of the icon) and the text.
constexpr int kIndent = 4;

QFont TitleFont(const QFont& font)
{
    QFont bold = font;
    bold.setBold(true);
    return bold;
}

// The title's text placed from the left of label, with what fits of it.
QRect TextPlace(const QRect& label, const QFontMetrics& metrics, const QString& title, QString* shown = nullptr)
{
    const int room = std::max(0, label.width() - kIndent);
    const QString text = metrics.elidedText(title, Qt::ElideRight, room);
    if (shown) *shown = text;
    return QRect(label.left() + kIndent, label.top(), std::min(room, metrics.horizontalAdvance(text)),
                 label.height());
}

class TitleFromTheLeft : public QProxyStyle {
public:
    TitleFromTheLeft() : QProxyStyle(QApplication::style()->name()) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionTitleBar*>(option);
        if (control != CC_TitleBar || !bar || !qobject_cast<const QMdiSubWindow*>(widget)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The bar, its icon and buttons as the style draws them, without
        // the title, which is drawn over them from the left.
        QStyleOptionTitleBar untitled = *bar;
        untitled.text.clear();
        QProxyStyle::drawComplexControl(control, &untitled, painter, widget);
        const QRect label = subControlRect(CC_TitleBar, bar, SC_TitleBarLabel, widget);
        if (!(bar->subControls & SC_TitleBarLabel) || !label.isValid()) return;
        painter->save();
        painter->setFont(TitleFont(painter->font()));
        QString shown;
        const QRect text = TextPlace(label, painter->fontMetrics(), bar->text, &shown);
        const bool active = bar->titleBarState & State_Active;
        painter->setPen(bar->palette.color(active ? QPalette::HighlightedText : QPalette::WindowText));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        painter->restore();
    }
};

QStyle* Style()
{
    // One for every frame, going with the application.
    static QPointer<QStyle> style;
    if (!style) {
        style = new TitleFromTheLeft;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

void DrawTitleFromTheLeft(QMdiSubWindow* frame) { frame->setStyle(Style()); }

QRect TitleTextRect(const QMdiSubWindow& frame)
{
    // The title bar as the frame describes it to its style: inside the
    // frame's border, down to where its contents start.
    const QWidget* contents = frame.widget();
    const int border = contents ? contents->x() : 0;
    QStyleOptionTitleBar bar;
    bar.initFrom(&frame);
    bar.titleBarFlags = frame.windowFlags();
    bar.titleBarState = frame.windowState();
    bar.subControls = QStyle::SC_All;
    const int bottom =
        contents ? contents->y() : border + frame.style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &frame);
    bar.rect = QRect(border, border, frame.width() - 2 * border, bottom - border);
    const QRect label = frame.style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, &frame);
    return TextPlace(label, QFontMetrics(TitleFont(frame.font())), frame.windowTitle());
}

int TitleStartWidth(const QMdiSubWindow& frame, int characters)
{
    const QFontMetrics metrics(TitleFont(frame.font()));
    const QString title = frame.windowTitle();
    // A character outside the basic plane stays whole.
    const int cut = characters > 0 && characters < title.size() && title.at(characters - 1).isHighSurrogate()
                        ? characters + 1
                        : characters;
    const QString start = title.size() > cut ? title.left(cut) + QChar(0x2026) : title;
    return TitleTextRect(frame).left() + metrics.horizontalAdvance(start);
}
