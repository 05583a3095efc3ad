#pragma once
// Captions of a shown window that do not show whole: a caption cut at its
// control's edge, or by the control's parent, reads as another word. Checked
// are labels, the texts of buttons, tool buttons, check boxes and radio
// buttons, the titles of groups, on every page of the window's tabs, with each tab of its
// own tab bars and on the pages it turns itself, and the window's own title
// in a title bar as wide as the window beside the window manager's buttons.
// Disabled controls are checked like the others: they are enabled later
// with the captions they show now. CrampedCaptions is stricter: a caption
// that touches its button's frame or a control on its group's frame reads
// as cut too.
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/forms/TitleBar.h"

namespace CaptionCheck {

inline std::string Describe(const QWidget* w, const QString& text)
{
    return (w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString()) +
           " \"" + text.toStdString() + "\"";
}

// The text as the control draws it: a mnemonic's ampersand takes no room.
inline QString Shown(QString text)
{
    text.replace("&&", QChar(0xE000));
    text.remove('&');
    text.replace(QChar(0xE000), "&");
    return text;
}

// The room a label gives its text, as QLabel computes its indent.
inline QRect LabelRoom(const QLabel* label)
{
    QRect room = label->contentsRect().marginsRemoved(QMargins(label->margin(), label->margin(), label->margin(),
                                                               label->margin()));
    int indent = label->indent();
    if (indent < 0) indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance('x') / 2 : 0;
    const Qt::Alignment a = label->alignment();
    if (a & Qt::AlignLeft) room.setLeft(room.left() + indent);
    if (a & Qt::AlignRight) room.setRight(room.right() - indent);
    return room;
}

// margin: the room a caption keeps from its control's frame (both sides in
// a button, after a label's or check box's text).
inline void CheckLabel(const QLabel* label, std::vector<std::string>& cut, int margin = 0)
{
    const QString text = label->text();
    if (text.isEmpty() || label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return;
    const QRect room = LabelRoom(label);
    if (label->wordWrap()) {
        if (label->heightForWidth(label->width()) > label->height()) cut.push_back(Describe(label, text) + " wraps past its height");
        return;
    }
    const QString shown = label->buddy() ? Shown(text) : text;
    const QFontMetrics metrics = label->fontMetrics();
    int width = 0;
    const QStringList lines = shown.split('\n');
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    width += margin;
    if (width > room.width())
        cut.push_back(Describe(label, text) + " is wider than its label (" + std::to_string(width) + " > " +
                      std::to_string(room.width()) + ")");
    if (lines.size() > 1 && metrics.lineSpacing() * int(lines.size()) > room.height() + metrics.leading())
        cut.push_back(Describe(label, text) + " is taller than its label");
}

inline void CheckButton(QAbstractButton* button, std::vector<std::string>& cut, int margin = 0)
{
    const QString text = Shown(button->text());
    if (text.isEmpty()) return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(button)) element = QStyle::SE_CheckBoxContents;
    if (qobject_cast<QRadioButton*>(button)) element = QStyle::SE_RadioButtonContents;
    const QRect room = button->style()->subElementRect(element, &option, button);
    int need = button->fontMetrics().horizontalAdvance(text);
    if (!button->icon().isNull()) need += button->iconSize().width() + 4;
    need += element == QStyle::SE_PushButtonContents ? 2 * margin : margin;
    if (need > room.width())
        cut.push_back(Describe(button, button->text()) + " is wider than its button (" + std::to_string(need) + " > " +
                      std::to_string(room.width()) + ")");
}

// A tool button that shows its text draws it inside its frame.
inline void CheckToolButton(QToolButton* button, std::vector<std::string>& cut, int margin = 0)
{
    const QString text = Shown(button->text());
    if (text.isEmpty()) return;
    const int room = button->width() - 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    const int need = button->fontMetrics().horizontalAdvance(text) + 2 * margin;
    if (need > room)
        cut.push_back(Describe(button, button->text()) + " is wider than its button (" + std::to_string(need) + " > " +
                      std::to_string(room) + ")");
}

inline void CheckGroup(QGroupBox* box, std::vector<std::string>& cut, int margin = 0)
{
    if (box->title().isEmpty()) return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.textAlignment = box->alignment();
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    if (label.right() + margin > box->rect().right())
        cut.push_back(Describe(box, box->title()) + " is wider than its group");
}

// A control that reaches onto its group's frame line, at the outer pixels
// of the frame's rectangle, covers it with the last letters of its caption.
inline void CheckInsideFrame(const QWidget* control, std::vector<std::string>& cut)
{
    auto* box = qobject_cast<const QGroupBox*>(control->parentWidget());
    if (!box) return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect inside = box->style()
                             ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, box)
                             .adjusted(option.lineWidth, 0, -option.lineWidth, 0);
    const QRect at = control->geometry();
    if (at.left() < inside.left() || at.right() > inside.right())
        cut.push_back(Describe(control, control->property("text").toString()) + " reaches onto the frame of " +
                      box->objectName().toStdString() + " (" + std::to_string(at.left()) + ".." +
                      std::to_string(at.right()) + " outside " + std::to_string(inside.left()) + ".." +
                      std::to_string(inside.right()) + ")");
}

// The captions of the window's widgets as they are shown now, enabled or
// not; with cramped, also the margin and the group's frame.
inline void CheckShown(QWidget& window, std::vector<std::string>& cut, int margin = 0, bool cramped = false)
{
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || w->isWindow()) continue;
        const std::size_t before = cut.size();
        if (auto* label = qobject_cast<QLabel*>(w)) CheckLabel(label, cut, margin);
        if (auto* box = qobject_cast<QGroupBox*>(w)) CheckGroup(box, cut, margin);
        const bool button = qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
        if (button) CheckButton(static_cast<QAbstractButton*>(w), cut, margin);
        auto* tool = qobject_cast<QToolButton*>(w);
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) tool = nullptr;
        if (tool) CheckToolButton(tool, cut, margin);
        const bool captioned = button || tool || qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w);
        if (cramped && captioned && !w->property("text").toString().isEmpty()) CheckInsideFrame(w, cut);
        // A control the parent's edge cuts shows a part of its caption.
        QWidget* parent = w->parentWidget();
        if (captioned && cut.size() == before && parent && !parent->rect().contains(w->geometry()))
            cut.push_back(Describe(w, w->property("text").toString()) + " runs past its parent's edge");
    }
}

// Everything found cut, one line each; empty when every caption shows whole.
// The window is shown already; each page of its tabs, and with turnPages
// each page of its stacks, is shown in turn, and they are left as they
// were. A window that sizes itself for each page turns its pages through
// its own control instead.
inline std::vector<std::string> ShownCaptions(QWidget& window, bool turnPages, int margin, bool cramped)
{
    std::vector<std::string> cut;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (window.isWindow() && !(window.windowFlags() & Qt::FramelessWindowHint) && window.width() < TitleBarWidth(window))
        cut.push_back("title \"" + window.windowTitle().toStdString() + "\" is wider than its title bar (" +
                      std::to_string(window.width()) + " < " + std::to_string(TitleBarWidth(window)) + ")");
    CheckShown(window, cut, margin, cramped);
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(&window)) continue;
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == current || !tabs->isTabEnabled(i)) continue;
            tabs->setCurrentIndex(i);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            std::vector<std::string> page;
            CheckShown(*tabs->widget(i), page, margin, cramped);
            for (std::string& line : page) cut.push_back(tabs->tabText(i).toStdString() + ": " + line);
        }
        tabs->setCurrentIndex(current);
    }
    // Tab bars of the window's own, whose tabs change what the window shows:
    // each tab chosen, as a click on it chooses it.
    for (QTabBar* bar : window.findChildren<QTabBar*>()) {
        if (!bar->isVisibleTo(&window) || qobject_cast<QTabWidget*>(bar->parentWidget())) continue;
        const int current = bar->currentIndex();
        for (int i = 0; i < bar->count(); ++i) {
            if (i == current || !bar->isTabEnabled(i)) continue;
            bar->setCurrentIndex(i);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            std::vector<std::string> page;
            CheckShown(window, page, margin, cramped);
            for (std::string& line : page) cut.push_back(bar->tabText(i).toStdString() + ": " + line);
        }
        bar->setCurrentIndex(current);
    }
    // The pages a window turns itself (a wizard's steps, an editor's kinds).
    for (QStackedWidget* stack : window.findChildren<QStackedWidget*>()) {
        if (!turnPages || !stack->isVisibleTo(&window) || qobject_cast<QTabWidget*>(stack->parentWidget())) continue;
        const int current = stack->currentIndex();
        for (int i = 0; i < stack->count(); ++i) {
            if (i == current) continue;
            stack->setCurrentIndex(i);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            std::vector<std::string> page;
            CheckShown(*stack->widget(i), page, margin, cramped);
            for (std::string& line : page)
                cut.push_back(Describe(stack, "page " + QString::number(i + 1)) + ": " + line);
        }
        stack->setCurrentIndex(current);
    }
    // Captions on several pages appear once per page they were seen on.
    std::sort(cut.begin(), cut.end());
    cut.erase(std::unique(cut.begin(), cut.end()), cut.end());
    return cut;
}

// Captions cut at their control's or parent's edge.
inline std::vector<std::string> CutCaptions(QWidget& window, bool turnPages = true)
{
    return ShownCaptions(window, turnPages, 0, false);
}

// The same, where the window's controls stand close together: each caption
// keeps margin pixels from its control's frame, and no captioned control
// reaches onto its group's frame.
inline std::vector<std::string> CrampedCaptions(QWidget& window, int margin)
{
    return ShownCaptions(window, true, margin, true);
}

}  // namespace CaptionCheck
