#include "platform/forms/CaptionFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVariant>

#include <algorithm>
#include <vector>

#include "platform/forms/TitleBar.h"

namespace {

// The geometry a fit found and the one it set, on each widget it moved.
constexpr const char* kPlanned = "quirnCaptionFitPlanned";
constexpr const char* kFitted = "quirnCaptionFitFitted";
// The least width a fit found and the one it set, on controls in layouts and
// on the window.
constexpr const char* kPlannedMinimum = "quirnCaptionFitPlannedMinimum";
constexpr const char* kFittedMinimum = "quirnCaptionFitFittedMinimum";
// The window's greatest width and its width before a fit, and the width it set.
constexpr const char* kPlannedWidths = "quirnCaptionFitPlannedWidths";
constexpr const char* kFittedWidth = "quirnCaptionFitFittedWidth";
// The window's width when the last fit began.
constexpr const char* kStartWidth = "quirnCaptionFitStartWidth";
// Controls that end this close to the next one's left edge stand left of it.
constexpr int kTouching = 4;
// The room a window asks between each caption and its control's edge.
constexpr const char* kCaptionMargin = "quirnCaptionMargin";

int CaptionMargin(const QWidget& control)
{
    const QWidget* window = control.window();
    return window ? std::max(0, window->property(kCaptionMargin).toInt()) : 0;
}

// The text as a control draws it: a mnemonic's ampersand takes no room.
QString Shown(QString text)
{
    text.replace("&&", QChar(0xE000));
    text.remove('&');
    text.replace(QChar(0xE000), "&");
    return text;
}

int LabelShortfall(const QLabel& label)
{
    const QString text = label.text();
    if (text.isEmpty() || label.wordWrap() || label.frameShape() != QFrame::NoFrame ||
        label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return 0;
    // The room QLabel gives its text: inside the margins, less the indent.
    int room = label.contentsRect().width() - 2 * label.margin();
    int indent = label.indent();
    if (indent < 0) indent = label.frameWidth() > 0 ? label.fontMetrics().horizontalAdvance('x') / 2 : 0;
    if (label.alignment() & Qt::AlignLeft) room -= indent;
    if (label.alignment() & Qt::AlignRight) room -= indent;
    int width = 0;
    const QString shown = label.buddy() ? Shown(text) : text;
    for (const QString& line : shown.split('\n')) width = std::max(width, label.fontMetrics().horizontalAdvance(line));
    return std::max(0, width + CaptionMargin(label) - room);
}

int ButtonShortfall(const QAbstractButton& button)
{
    const QString text = Shown(button.text());
    if (text.isEmpty()) return 0;
    // A caption inside a frame keeps the margin from it on both sides, one
    // beside a check box or radio button after it.
    const int margin = CaptionMargin(button);
    if (auto* tool = qobject_cast<const QToolButton*>(&button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) return 0;
        // The label is drawn inside the button's frame.
        const int room = tool->width() - 2 * tool->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tool);
        return std::max(0, tool->fontMetrics().horizontalAdvance(text) + 2 * margin - room);
    }
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(&button)) element = QStyle::SE_CheckBoxContents;
    if (qobject_cast<const QRadioButton*>(&button)) element = QStyle::SE_RadioButtonContents;
    const QRect room = button.style()->subElementRect(element, &option, &button);
    int need = button.fontMetrics().horizontalAdvance(text);
    if (!button.icon().isNull()) need += button.iconSize().width() + 4;
    need += element == QStyle::SE_PushButtonContents ? 2 * margin : margin;
    return std::max(0, need - room.width());
}

int GroupShortfall(const QGroupBox& box)
{
    if (box.title().isEmpty()) return 0;
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box.isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.textAlignment = box.alignment();
    const QRect label = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    return std::max(0, label.right() + CaptionMargin(box) - box.rect().right());
}

std::vector<QWidget*> Children(const QWidget& panel)
{
    std::vector<QWidget*> children;
    for (QObject* o : panel.children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) children.push_back(w);
    return children;
}

void UnfitMinimum(QWidget& w)
{
    const QVariant fitted = w.property(kFittedMinimum);
    if (fitted.isValid() && fitted.toInt() == w.minimumWidth()) w.setMinimumWidth(w.property(kPlannedMinimum).toInt());
    w.setProperty(kFittedMinimum, QVariant());
    w.setProperty(kPlannedMinimum, QVariant());
}

void SetFittedMinimum(QWidget& w, int minimum)
{
    w.setProperty(kPlannedMinimum, w.minimumWidth());
    w.setMinimumWidth(minimum);
    w.setProperty(kFittedMinimum, w.minimumWidth());
}

// Puts back what the last fit set where nothing moved it since.
void Unfit(QWidget& panel)
{
    for (QWidget* w : Children(panel)) {
        const QVariant fitted = w->property(kFitted);
        if (fitted.isValid() && fitted.toRect() == w->geometry()) w->setGeometry(w->property(kPlanned).toRect());
        w->setProperty(kFitted, QVariant());
        w->setProperty(kPlanned, QVariant());
        UnfitMinimum(*w);
        Unfit(*w);
    }
}

// How a panel's controls fit it after a fit: how much wider the panel must
// be than it is or than they stood, and the least width it needs for them.
struct Fit {
    int grow = 0, need = 0;
};

// Room kept right of controls that grew in a panel a layout places.
constexpr int kLaidOutMargin = 4;

// Fits the panel's controls.
Fit FitChildren(QWidget& panel)
{
    struct Item {
        QWidget* widget;
        QRect planned;
        int grow = 0, shift = 0, need = 0;
    };
    std::vector<Item> items;
    for (QWidget* w : Children(panel)) {
        const Fit inner = FitChildren(*w);
        Item item{w, w->geometry(), inner.grow, 0, inner.need};
        const int caption = CaptionShortfall(*w);
        // A caption's shortfall is measured at the control's width, so the
        // two make the width it needs.
        if (caption > 0) item.need = std::max(item.need, w->width() + caption);
        item.grow = std::max(item.grow, caption);
        items.push_back(item);
    }
    // A layout gives each control at least the width set as its least. A
    // panel it has not placed yet still has Qt's first size: what it needs
    // is told by what grew in it, not by that size.
    if (QLayout* layout = panel.layout()) {
        // A least width set stands instead of the one the control tells its
        // layout as its contents change: set only where that is too small.
        bool grew = false;
        for (const Item& item : items)
            if (item.need > item.widget->minimumWidth() && item.need > item.widget->minimumSizeHint().width()) {
                SetFittedMinimum(*item.widget, item.need);
                grew = true;
            }
        if (!grew) return {};
        layout->invalidate();
        const int need = layout->totalMinimumSize().width();
        return {std::max(0, need - panel.width()), need};
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.planned.x() < b.planned.x(); });
    int plannedRight = 0, right = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        Item& item = items[i];
        for (std::size_t j = 0; j < i; ++j) {
            const Item& left = items[j];
            if (left.planned.x() + left.planned.width() <= item.planned.x() + kTouching)
                item.shift = std::max(item.shift, left.shift + left.grow);
        }
        if (item.grow > 0 || item.shift > 0) {
            QRect fitted = item.planned.translated(item.shift, 0);
            fitted.setWidth(item.planned.width() + item.grow);
            item.widget->setGeometry(fitted);
            item.widget->setProperty(kPlanned, item.planned);
            item.widget->setProperty(kFitted, fitted);
        }
        plannedRight = std::max(plannedRight, item.planned.x() + item.planned.width());
        right = std::max(right, item.planned.x() + item.shift + item.planned.width() + item.grow);
    }
    // Controls grow into the room right of them; in a window that asks for
    // margins, a grown panel keeps up to two of them after its controls
    // (a group's frame would cut the last letters otherwise).
    const int keep = std::clamp(panel.width() - plannedRight, 0, 2 * CaptionMargin(panel));
    return {std::max(0, right + keep - std::max(plannedRight, panel.width())),
            right > plannedRight ? right + kLaidOutMargin : 0};
}

}  // namespace

namespace {

// A window whose layout widened it past the width its last fit began with,
// for texts of this language, to the least width it takes.
bool GrownByLayout(const QWidget& window)
{
    const QVariant start = window.property(kStartWidth);
    return window.layout() && !window.property(kFittedWidth).isValid() && start.isValid() &&
           start.toInt() < window.width() && window.width() == window.minimumWidth();
}

}  // namespace

int CaptionGrowth(const QWidget& window)
{
    const QVariant fitted = window.property(kFittedWidth);
    if (fitted.isValid()) return std::max(0, fitted.toInt() - window.property(kPlannedWidths).toSize().height());
    return GrownByLayout(window) ? window.width() - window.property(kStartWidth).toInt() : 0;
}

int CaptionShortfall(const QWidget& control)
{
    if (auto* label = qobject_cast<const QLabel*>(&control)) return LabelShortfall(*label);
    if (auto* button = qobject_cast<const QAbstractButton*>(&control)) return ButtonShortfall(*button);
    if (auto* box = qobject_cast<const QGroupBox*>(&control)) return GroupShortfall(*box);
    return 0;
}

void FitCaptions(QWidget& window)
{
    // A maximised or full-screen window has the window manager's size, and
    // Qt would take a new one as the end of that state without telling the
    // manager.
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    // A layout that widened the window after the last fit, for a text the
    // window set later in that language (a photo's size), left it at the
    // least width that layout asked: the width the fit began with comes back.
    const QVariant start = window.property(kStartWidth);
    const bool grownByLayout = GrownByLayout(window);
    Unfit(window);
    UnfitMinimum(window);
    // The window's widths as planned go back, also when a layout or a
    // placement has resized the window since for the longer language (a
    // window kept that width until the next Arrange, even across a start).
    if (window.property(kFittedWidth).isValid()) {
        const QSize widths = window.property(kPlannedWidths).toSize();
        window.setMaximumWidth(widths.width());
        window.resize(widths.height(), window.height());
    } else if (grownByLayout) {
        // The least width for this language's texts first: it bounds the
        // resize, and the layouts learn of the new texts only later.
        for (QWidget* w : window.findChildren<QWidget*>()) {
            w->updateGeometry();
            if (QLayout* layout = w->layout()) layout->invalidate();
        }
        window.layout()->invalidate();
        window.layout()->activate();
        window.resize(start.toInt(), window.height());
    }
    window.setProperty(kFittedWidth, QVariant());
    // Where this language's texts still hold the window wider (a fit again
    // in the language that grew it), the width to come back to stays.
    window.setProperty(kStartWidth, grownByLayout ? std::min(window.width(), start.toInt()) : window.width());
    const int plannedWidth = window.width();
    const bool fixed = window.minimumWidth() == window.maximumWidth();
    int width = plannedWidth + FitChildren(window).grow, layoutNeed = 0;
    if (QLayout* layout = window.layout()) {
        layout->activate();
        layoutNeed = layout->totalMinimumSize().width();
        width = std::max(width, layoutNeed);
    }
    if (!(window.windowFlags() & Qt::FramelessWindowHint) && !window.windowTitle().isEmpty())
        width = std::max(width, TitleBarWidth(window));
    if (width <= plannedWidth) return;
    window.setProperty(kPlannedWidths, QSize(window.maximumWidth(), plannedWidth));
    if (window.maximumWidth() < width) window.setMaximumWidth(width);
    // A layout keeps its window's least width itself as the contents change,
    // unless a least width is set: only a fixed width or a title wider than
    // the layout needs one.
    if (fixed || !window.layout() || width > layoutNeed) SetFittedMinimum(window, std::max(window.minimumWidth(), width));
    window.resize(width, window.height());
    window.setProperty(kFittedWidth, window.width());
}

void SetCaptionMargin(QWidget& window, int margin) { window.setProperty(kCaptionMargin, margin); }

void FitCaptionsFrom(QWidget& window, int plannedWidth)
{
    if (window.property(kFittedWidth).isValid()) {
        const QSize widths = window.property(kPlannedWidths).toSize();
        window.setProperty(kPlannedWidths, QSize(widths.width(), plannedWidth));
    } else {
        window.resize(plannedWidth, window.height());
        window.setProperty(kStartWidth, plannedWidth);
    }
    FitCaptions(window);
}
