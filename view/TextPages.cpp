// The plain-text and rich-text pages: their editors and tool bars, the
// rich-text ruler, and the rules by which an editor's content goes back into
// its record.
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/records/TextRecords.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Printer.h"
#include "platform/forms/WidgetColour.h"
#include "platform/gfx/Graphics.h"
#include "view/MDIChild.h"
#include "view/RichTextDocument.h"
#include "view/ToolIcons.h"

namespace {

// fromStdString decodes the bytes as UTF-8, so file contents in some other encoding go through
// DecodeText first, as in the two Open commands.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Red goes in the lowest byte and blue in the third, the reverse of the usual RRGGBB order:
// QColor(255, 128, 0) becomes 0x0080FF. Alpha is dropped.
TColor ToColor(const QColor& c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }

// Pixels per point of the ruler, as the editor's indents are kept in points.
constexpr float kRulerScale = 1.3333333f;

// Runs handlers for focus changes and mouse events of the widgets it watches.
class EventHook : public QObject {
public:
    using QObject::QObject;
    // Either may stay empty. The focus event goes on to the widget in any case, so the editor
    // still starts and stops its own cursor.
    std::function<void()> OnFocusIn, OnFocusOut;
    // Once this is set, press, move and release events end in the hook and the watched widget does
    // not see them.
    std::function<void(QMouseEvent*, QEvent::Type)> OnMouse;
    // True when it took the key.
    std::function<bool(const QKeyEvent*)> OnKey;

protected:
    // Returning true stops the event before it reaches the watched widget; false lets the widget
    // handle it as well. One hook may watch several widgets, but its handlers are not told which
    // of them the event was for and have to find that out themselves.
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::FocusIn:
            if (OnFocusIn) RunGuarded(OnFocusIn);
            break;
        case QEvent::FocusOut:
            if (OnFocusOut) RunGuarded(OnFocusOut);
            break;
        case QEvent::KeyPress:
            if (OnKey) {
                // Stays false unless the handler reports that it took the key, so a key that was
                // not handled goes on to the editor.
                bool taken = false;
                RunGuarded([&] { taken = OnKey(static_cast<QKeyEvent*>(e)); });
                return taken;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (OnMouse) {
                RunGuarded([&] { OnMouse(static_cast<QMouseEvent*>(e), e->type()); });
                return true;
            }
            break;
        default: break;
        }
        return false;
    }
};

// Enter starts a paragraph in the formats of the one it ends, as a word
// processor does. Qt's editor clears both at an empty paragraph, so the
// text typed next showed in the editor's font and was saved in another. In
// a list Enter on an empty item ends the list there, as the bullets button
// does, the text's format kept; elsewhere in a list Qt's Enter, which keeps
// the formats, starts the next item.
bool NewParagraphKeepingFormat(QTextEdit* edit, const QKeyEvent* e)
{
    // Enter on the number pad arrives with KeypadModifier, which is therefore masked out. With
    // Shift, Ctrl or Alt held the key is left to Qt.
    if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || (e->modifiers() & ~Qt::KeypadModifier) ||
        edit->isReadOnly())
        return false;
    QTextCursor cursor = edit->textCursor();
    QTextList* list = cursor.currentList();
    // A block's length counts its paragraph separator, so an empty item has length 1. With a
    // selection the item does not count as empty, and Enter is left to Qt.
    const bool emptyItem = list && !cursor.hasSelection() && cursor.block().length() <= 1;
    if (list && !emptyItem) return false;
    // Groups the changes up to endEditBlock, so a single Undo takes them all back.
    cursor.beginEditBlock();
    if (emptyItem) {
        // remove() turns the list's indentation into an indent of the block itself, which is why
        // the indent is set to 0 next. The format has to be read after the removal: one read
        // before would still name the list, and setting it would put the block back in.
        list->remove(cursor.block());
        QTextBlockFormat plain = cursor.blockFormat();
        plain.setIndent(0);
        cursor.setBlockFormat(plain);
    } else {
        cursor.removeSelectedText();
        // Both formats are read after the selection is gone, so they belong to the place where the
        // paragraph is split. Handing them over explicitly carries alignment, indents, font and
        // colour into the new paragraph even when the old one is empty.
        cursor.insertBlock(cursor.blockFormat(), cursor.charFormat());
    }
    cursor.endEditBlock();
    // textCursor() returned a copy, so the changed cursor has to be handed back to the editor.
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
    return true;
}

// The ruler's scale: its caption drawn with the tabs expanded, so a bar
// stands at every tab stop.
class RulerPanel : public QWidget {
public:
    using QWidget::QWidget;
    // A plain field: setting it does not repaint the panel, so the caller has to call update(), as
    // InitRuler does.
    QString Caption;
    std::function<void()> OnResize;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setFont(font());
        // The shift of 2 pixels is the same one that RichTextSelectionChange adds when it places
        // the first-line and left markers.
        p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs, Caption);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // Called when the panel already has its new width, from which the bevel's length and the
        // right marker's place are computed.
        if (OnResize) OnResize();
    }
};

// A ruler marker: a small triangle pointing up or down.
QPixmap MarkerPicture(bool down)
{
    // The size matches the label geometry set in BuildRichTextPage, and the transparent fill
    // leaves the ruler visible round the triangle.
    QPixmap pixmap(10, 8);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::darkGray);
    const QPolygon shape = down ? QPolygon({QPoint(0, 0), QPoint(9, 0), QPoint(4, 7)})
                                : QPolygon({QPoint(4, 0), QPoint(9, 7), QPoint(0, 7)});
    p.drawPolygon(shape);
    return pixmap;
}

// Appends a flat 25 x 25 button to the bar. The bar is its parent and deletes it, so the returned
// pointer is only borrowed.
QToolButton* ToolButton(QWidget* bar, QBoxLayout* layout, const char* name, const QString& glyph,
                        bool checkable = false)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(glyph);
    button->setAutoRaise(true);
    button->setFixedSize(25, 25);
    button->setCheckable(checkable);
    // Otherwise a click would take the focus from the editor, and the editor's focus-out handler
    // would run before the button's command.
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button);
    return button;
}

QToolButton* ToolButton(QWidget* bar, QBoxLayout* layout, const char* name, ToolIcon icon)
{
    // The empty QString selects the overload above, so buttons with an icon share the size, the
    // focus rule and the ownership of those with a glyph.
    QToolButton* button = ToolButton(bar, layout, name, QString());
    button->setIcon(DrawnToolIcon(icon));
    return button;
}

// Gives null for no node, a node without a record, a node of another type and a record that is not
// an R, so callers need only one check.
template <class R>
R* NodeRecord(TTreeNode* node, std::uint16_t type)
{
    if (!node || !node->Record() || node->Type() != type) return nullptr;
    return dynamic_cast<R*>(node->Record());
}

// Indents of the selection's paragraph in points, as the ruler works with
// them: First of the first line, Left of the other lines against First.
struct ParagraphIndents {
    float First, Left, Right;
};

// Qt keeps a left margin for the whole paragraph and an extra text indent for its first line, in
// pixels, counted here as 0.75 point each. A margin of 40 with a text indent of -20 gives First =
// 15 and Left = 15: the first line starts at 15 points and the others at 30. A positive Left is
// thus a hanging indent.
ParagraphIndents Indents(const QTextEdit* edit)
{
    const QTextBlockFormat f = edit->textCursor().blockFormat();
    const float px = 0.75f;
    return {float(f.leftMargin() + f.textIndent()) * px, float(-f.textIndent()) * px, float(f.rightMargin()) * px};
}

// The inverse of Indents: First = 15 and Left = 15 give a margin of 40 pixels and a text indent of
// -20. Margins below zero are raised to 0.
void SetIndents(QTextEdit* edit, const ParagraphIndents& in)
{
    QTextBlockFormat f;
    const float pt = 4.0f / 3.0f;
    f.setLeftMargin(std::max(0.0f, (in.First + in.Left) * pt));
    f.setTextIndent(-in.Left * pt);
    f.setRightMargin(std::max(0.0f, in.Right * pt));
    QTextCursor cursor = edit->textCursor();
    // Merging touches only the three properties set above, in every paragraph of the selection;
    // alignment and list membership stay as they are.
    cursor.mergeBlockFormat(f);
    edit->setTextCursor(cursor);
}

}  // namespace

// ---- building

void TMDIChild::BuildTextPage()
{
    // The widgets get parents here, so the page deletes them and the member pointers only borrow.
    // Signals are bound last, when the editor and the dialogs have their first values, so this
    // setup does not set off the handlers.
    auto* layout = new QVBoxLayout(TextPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PlainTextPanel = new QWidget(TextPage);
    PlainTextPanel->setObjectName("PlainTextPanel");
    auto* bar = new QHBoxLayout(PlainTextPanel);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(1);
    PlainTextOpenBtn = ToolButton(PlainTextPanel, bar, "PlainTextOpenBtn", ToolIcon::Open);
    PlainTextSaveBtn = ToolButton(PlainTextPanel, bar, "PlainTextSaveBtn", ToolIcon::Save);
    bar->addSpacing(6);
    PlainTextCutBtn = ToolButton(PlainTextPanel, bar, "PlainTextCutBtn", "\u2702");
    PlainTextCopyBtn = ToolButton(PlainTextPanel, bar, "PlainTextCopyBtn", ToolIcon::Copy);
    PlainTextPasteBtn = ToolButton(PlainTextPanel, bar, "PlainTextPasteBtn", ToolIcon::Paste);
    bar->addSpacing(6);
    PlainTextFontColorBtn = ToolButton(PlainTextPanel, bar, "PlainTextFontColorBtn", "A");
    PlainTextBackColorBtn = ToolButton(PlainTextPanel, bar, "PlainTextBackColorBtn", "\u25A7");
    bar->addStretch(1);
    layout->addWidget(PlainTextPanel);

    PlainTextMemo = new QPlainTextEdit(TextPage);
    PlainTextMemo->setObjectName("PlainTextMemo");
    QFont font(Q(MapFontName("MS Sans Serif")));
    // A size in pixels rather than points does not depend on the screen's DPI.
    font.setPixelSize(13);
    font.setBold(true);
    PlainTextMemo->setFont(font);
    layout->addWidget(PlainTextMemo, 1);

    PlainTextOpenDialog.Title = "Open Simple Text File";
    PlainTextOpenDialog.Filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*";
    PlainTextOpenDialog.OverwritePrompt = false;
    PlainTextSaveDialog.Title = "Save Simple Text File";
    PlainTextSaveDialog.Filter = PlainTextOpenDialog.Filter;
    PlainTextSaveDialog.DefaultExt = "txt";
    PlainTextSaveDialog.FileName = "nowy.txt";

    Bind(PlainTextOpenBtn, &QToolButton::clicked, this, [this](bool) { PlainTextOpenBtnClick(); });
    Bind(PlainTextSaveBtn, &QToolButton::clicked, this, [this](bool) { PlainTextSaveBtnClick(); });
    Bind(PlainTextCutBtn, &QToolButton::clicked, this, [this](bool) { PlainTextMemo->cut(); });
    Bind(PlainTextCopyBtn, &QToolButton::clicked, this, [this](bool) { PlainTextMemo->copy(); });
    Bind(PlainTextPasteBtn, &QToolButton::clicked, this, [this](bool) { PlainTextMemo->paste(); });
    Bind(PlainTextFontColorBtn, &QToolButton::clicked, this, [this](bool) { PlainTextFontColorBtnClick(); });
    Bind(PlainTextBackColorBtn, &QToolButton::clicked, this, [this](bool) { PlainTextBackColorBtnClick(); });
    // contentsChange tells where text was added and how much, which textChanged does not; both
    // numbers are needed to cut off the end of the new text.
    Bind(PlainTextMemo->document(), &QTextDocument::contentsChange, this,
         [this](int position, int, int added) { KeepPlainTextToItsField(position, added); });
    Bind(PlainTextMemo, &QPlainTextEdit::textChanged, this, [this] { PlainTextMemoChange(); });
    // The hook is a child of this window and is deleted with it, since its handlers capture this.
    auto* hook = new EventHook(this);
    hook->OnFocusIn = [this] { PlainTextMemoEnter(); };
    hook->OnFocusOut = [this] { PlainTextMemoExit(); };
    PlainTextMemo->installEventFilter(hook);
}

// Builds the tool bar, the ruler with its three markers and the editor, and binds the signals at
// the end. InitRuler and FillFontNames use the ruler and the font box made here, so they can run
// only after this.
void TMDIChild::BuildRichTextPage()
{
    auto* layout = new QVBoxLayout(RichTextPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    RichTextSpeedBar = new QWidget(RichTextPage);
    RichTextSpeedBar->setObjectName("RichTextSpeedBar");
    auto* bar = new QHBoxLayout(RichTextSpeedBar);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(1);
    RichTextOpenBtn = ToolButton(RichTextSpeedBar, bar, "RichTextOpenBtn", ToolIcon::Open);
    RichTextSaveBtn = ToolButton(RichTextSpeedBar, bar, "RichTextSaveBtn", ToolIcon::Save);
    RichTextPrintBtn = ToolButton(RichTextSpeedBar, bar, "RichTextPrintBtn", ToolIcon::Print);
    bar->addSpacing(6);
    RichTextUndoBtn = ToolButton(RichTextSpeedBar, bar, "RichTextUndoBtn", "\u21B6");
    RichTextCutBtn = ToolButton(RichTextSpeedBar, bar, "RichTextCutBtn", "\u2702");
    RichTextCopyBtn = ToolButton(RichTextSpeedBar, bar, "RichTextCopyBtn", ToolIcon::Copy);
    RichTextPasteBtn = ToolButton(RichTextSpeedBar, bar, "RichTextPasteBtn", ToolIcon::Paste);
    bar->addSpacing(6);
    RichTextFontNamesCB = new QComboBox(RichTextSpeedBar);
    RichTextFontNamesCB->setObjectName("RichTextFontNamesCB");
    RichTextFontNamesCB->setMinimumWidth(150);
    RichTextFontNamesCB->setFocusPolicy(Qt::ClickFocus);
    bar->addWidget(RichTextFontNamesCB);
    RichTextFontSizeEdit = new QLineEdit(RichTextSpeedBar);
    RichTextFontSizeEdit->setObjectName("RichTextFontSizeEdit");
    RichTextFontSizeEdit->setFixedWidth(36);
    bar->addWidget(RichTextFontSizeEdit);
    bar->addSpacing(6);
    RichTextBoldBtn = ToolButton(RichTextSpeedBar, bar, "RichTextBoldBtn", "B", true);
    RichTextItalicBtn = ToolButton(RichTextSpeedBar, bar, "RichTextItalicBtn", "I", true);
    RichTextUnderlineBtn = ToolButton(RichTextSpeedBar, bar, "RichTextUnderlineBtn", "U", true);
    // One QFont serves the three buttons in turn, so each attribute is switched off before the
    // next is set; otherwise the italic button would be bold too.
    QFont f = RichTextBoldBtn->font();
    f.setBold(true);
    RichTextBoldBtn->setFont(f);
    f.setBold(false);
    f.setItalic(true);
    RichTextItalicBtn->setFont(f);
    f.setItalic(false);
    f.setUnderline(true);
    RichTextUnderlineBtn->setFont(f);
    bar->addSpacing(6);
    RichTextLeftAlignBtn = ToolButton(RichTextSpeedBar, bar, "RichTextLeftAlignBtn", "\u2261", true);
    RichTextCenterAlignBtn = ToolButton(RichTextSpeedBar, bar, "RichTextCenterAlignBtn", "\u2630", true);
    RichTextRightAlignBtn = ToolButton(RichTextSpeedBar, bar, "RichTextRightAlignBtn", "\u2263", true);
    // The group keeps one of the three pressed at a time. The ids are the tags that
    // RichTextAlignBtnClick expects, 0 left, 1 right and 2 centre, which is not the order of the
    // buttons on the bar.
    auto* alignGroup = new QButtonGroup(RichTextSpeedBar);
    alignGroup->addButton(RichTextLeftAlignBtn, 0);
    alignGroup->addButton(RichTextRightAlignBtn, 1);
    alignGroup->addButton(RichTextCenterAlignBtn, 2);
    RichTextBulletsBtn = ToolButton(RichTextSpeedBar, bar, "RichTextBulletsBtn", "\u2022", true);
    bar->addSpacing(6);
    RichTextFontColorBtn = ToolButton(RichTextSpeedBar, bar, "RichTextFontColorBtn", "A");
    RichTextBackColorBtn = ToolButton(RichTextSpeedBar, bar, "RichTextBackColorBtn", "\u25A7");
    bar->addStretch(1);
    layout->addWidget(RichTextSpeedBar);

    auto* ruler = new RulerPanel(RichTextPage);
    RichTextRulerPanel = ruler;
    RichTextRulerPanel->setObjectName("RichTextRulerPanel");
    RichTextRulerPanel->setFixedHeight(26);
    QFont arial(Q(MapFontName("Arial")));
    arial.setPixelSize(12);
    RichTextRulerPanel->setFont(arial);
    RichTextRulerBevel = new QWidget(RichTextRulerPanel);
    RichTextRulerBevel->setObjectName("RichTextRulerBevel");
    RichTextRulerBevel->setGeometry(4, 12, 100, 2);
    RichTextRulerBevel->setStyleSheet("background: gray;");
    // Keeps the bevel's margin equal on both sides: at x = 4 on a panel 600 wide it becomes 592
    // long. The markers are placed anew because the right one is measured from the panel's right
    // edge.
    ruler->OnResize = [this] {
        RichTextRulerBevel->resize(RichTextRulerPanel->width() - 2 * RichTextRulerBevel->x(), 2);
        RichTextSelectionChange();
    };
    // One hook watches all three markers, and OnMouse below works out which of them is meant.
    auto* markers = new EventHook(this);
    // The first column holds the address of each member pointer, so the loop can both make a label
    // and store it. The first-line marker sits above the bevel at y = 12 and points down; the
    // other two sit below it and point up.
    const struct {
        QLabel** label;
        const char* name;
        bool down;
        int top;
    } markerDefs[] = {{&RichTextFirstIndLabel, "RichTextFirstIndLabel", true, 2},
                      {&RichTextLeftIndLabel, "RichTextLeftIndLabel", false, 16},
                      {&RichTextRightIndLabel, "RichTextRightIndLabel", false, 16}};
    for (const auto& m : markerDefs) {
        auto* label = new QLabel(RichTextRulerPanel);
        label->setObjectName(m.name);
        label->setPixmap(MarkerPicture(m.down));
        label->setGeometry(2, m.top, 10, 8);
        label->setCursor(Qt::SizeHorCursor);
        label->installEventFilter(markers);
        *m.label = label;
    }
    // The hook does not pass on the watched label, so the marker is looked up from the global
    // mouse position. Where the left and right markers overlap, the later one in the list, the
    // right one, is taken.
    markers->OnMouse = [this](QMouseEvent* e, QEvent::Type type) {
        QWidget* under = RichTextRulerPanel->childAt(RichTextRulerPanel->mapFromGlobal(e->globalPosition().toPoint()));
        QLabel* marker = nullptr;
        for (QLabel* m : {RichTextFirstIndLabel, RichTextLeftIndLabel, RichTextRightIndLabel})
            if (m->rect().contains(m->mapFromGlobal(e->globalPosition().toPoint())) || m == under) marker = m;
        if (type == QEvent::MouseButtonPress && marker) {
            // Remembered until the release, so the drag stays with this marker even when it passes
            // over another one.
            draggedMarker_ = marker;
            RulerItemMouseDown(marker, int(e->position().x()));
        } else if (type == QEvent::MouseMove && draggedMarker_) {
            RulerItemMouseMove(draggedMarker_, int(e->position().x()));
        } else if (type == QEvent::MouseButtonRelease && draggedMarker_) {
            // The field is cleared before the drop is handled, so the drag is over whatever
            // RulerItemMouseUp does.
            QLabel* dropped = draggedMarker_;
            draggedMarker_ = nullptr;
            RulerItemMouseUp(dropped);
        }
    };
    layout->addWidget(RichTextRulerPanel);

    RichTextEdit = new QTextEdit(RichTextPage);
    RichTextEdit->setObjectName("RichTextEdit");
    RichTextEdit->setAcceptRichText(true);
    layout->addWidget(RichTextEdit, 1);

    RichTextOpenDialog.Title = "Open Rich Text Format File";
    RichTextOpenDialog.Filter = "Rich Text Format Files (*.rtf)|*.rtf";
    RichTextOpenDialog.DefaultExt = "rtf";
    RichTextOpenDialog.OverwritePrompt = false;
    RichTextSaveDialog.Title = "Save Rich Text Format File";
    RichTextSaveDialog.Filter = RichTextOpenDialog.Filter;
    RichTextSaveDialog.DefaultExt = "rtf";
    RichTextSaveDialog.FileName = "nowy.rtf";

    Bind(RichTextOpenBtn, &QToolButton::clicked, this, [this](bool) { RichTextOpenBtnClick(); });
    Bind(RichTextSaveBtn, &QToolButton::clicked, this, [this](bool) { RichTextSaveBtnClick(); });
    Bind(RichTextPrintBtn, &QToolButton::clicked, this, [this](bool) { RichTextPrintBtnClick(); });
    Bind(RichTextUndoBtn, &QToolButton::clicked, this, [this](bool) { RichTextEdit->undo(); });
    Bind(RichTextCutBtn, &QToolButton::clicked, this, [this](bool) { RichTextEdit->cut(); });
    Bind(RichTextCopyBtn, &QToolButton::clicked, this, [this](bool) { RichTextEdit->copy(); });
    Bind(RichTextPasteBtn, &QToolButton::clicked, this, [this](bool) { RichTextEdit->paste(); });
    // idClicked reports clicks and not setChecked, so showing the alignment in
    // RichTextSelectionChange does not set it again.
    Bind(alignGroup, &QButtonGroup::idClicked, this, [this](int tag) { RichTextAlignBtnClick(tag); });
    Bind(RichTextBulletsBtn, &QToolButton::clicked, this, [this](bool) { RichTextBulletsBtnClick(); });
    for (QToolButton* b : {RichTextBoldBtn, RichTextItalicBtn, RichTextUnderlineBtn})
        Bind(b, &QToolButton::clicked, this, [this, b](bool) { RichTextStyleBtnClick(b); });
    Bind(RichTextFontColorBtn, &QToolButton::clicked, this, [this](bool) { RichTextFontColorBtnClick(); });
    Bind(RichTextBackColorBtn, &QToolButton::clicked, this, [this](bool) { RichTextBackColorBtnClick(); });
    // activated is sent for a choice by the user only, unlike currentIndexChanged, so filling the
    // box or moving its selection from code does not change the text's font.
    Bind(RichTextFontNamesCB, &QComboBox::activated, this, [this](int) { RichTextFontNamesCBChange(); });
    // editingFinished comes when Enter is pressed and also when the box loses the focus.
    Bind(RichTextFontSizeEdit, &QLineEdit::editingFinished, this, [this] { RichTextFontSizeEditExit(); });
    Bind(RichTextEdit, &QTextEdit::textChanged, this, [this] { RichTextEditChange(); });
    Bind(RichTextEdit, &QTextEdit::cursorPositionChanged, this, [this] { RichTextSelectionChange(); });
    // The format for the next typed text can change while the cursor stays where it is, as when
    // Bold is clicked without a selection, so the cursor signal alone would leave the buttons
    // behind.
    Bind(RichTextEdit, &QTextEdit::currentCharFormatChanged, this,
         [this](const QTextCharFormat&) { RichTextSelectionChange(); });
    auto* hook = new EventHook(this);
    hook->OnFocusIn = [this] { RichTextEditEnter(); };
    // The edit ends when the focus lands outside this page, or when no widget of the application
    // has it. Moving to the size or font box keeps the node under edit.
    hook->OnFocusOut = [this] {
        // The editor's own menus and the tool bar's boxes take the focus
        // for a moment; the document is still being edited.
        if (!RichTextPage->isAncestorOf(QApplication::focusWidget()) || !QApplication::focusWidget())
            RichTextEditExit();
    };
    // The result goes back to the event filter: true keeps the key from the editor, which would
    // otherwise start a second paragraph.
    hook->OnKey = [this](const QKeyEvent* e) { return NewParagraphKeepingFormat(RichTextEdit, e); };
    RichTextEdit->installEventFilter(hook);
}

// Starts from an empty box, so it can be called again. The number stored with each name is the
// character set that RichTextFontNamesCBChange writes into the text's format.
void TMDIChild::FillFontNames()
{
    RichTextFontNamesCB->clear();
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    // The font database gives no character set; the document's font table does.
    for (const QString& family : families) RichTextFontNamesCB->addItem(family, 0);
}

void TMDIChild::InitRuler()
{
    // One hundred pairs of a tab and a bar; the painting expands the tabs, and what does not fit
    // the panel's width is cut off.
    QString caption;
    for (int i = 0; i < 100; ++i) caption += "\t|";
    // The cast holds because BuildRichTextPage makes this panel as a RulerPanel; the member is
    // declared as a more general widget.
    static_cast<RulerPanel*>(RichTextRulerPanel)->Caption = caption;
    RichTextRulerPanel->update();
}

// ---- pages from their records

void TMDIChild::RefreshPlainText()
{
    WriteTrace("MDIChild->RefreshPlainText()");
    TTreeNode* node = TreeView->Selected();
    const auto* record = NodeRecord<VPlainTextRecord>(node, rtPlainText);
    // Text typed and not yet written back is newer than the record.
    if (!record || node == editedPlainNode) return;
    // Makes the change handlers return at once, so that showing a record neither marks the project
    // as modified nor runs the length check.
    fillingPage_ = true;
    QString text = Q(record->Text.Text());
    // The record ends its lines in CR LF and the editor in LF. StorePlainText makes the opposite
    // change.
    text.replace("\r\n", "\n");
    PlainTextMemo->setPlainText(text);
    // The page's colours live in the editor's palette while it is shown, and StorePlainText reads
    // them back from there.
    QPalette palette = PlainTextMemo->palette();
    palette.setColor(QPalette::Text, ToQColor(record->FontColor));
    palette.setColor(QPalette::Base, ToQColor(record->BackColor));
    PlainTextMemo->setPalette(palette);
    fillingPage_ = false;
}

// The editor keeps the character format its cursor had through clear() and a
// new document: a page starts in the document's own format instead of the one
// the previous page ended in.
void TMDIChild::StartRichTextPage()
{
    RichTextEdit->setCurrentCharFormat(QTextCharFormat());
}

// Shows the selected node's document and leaves the page alone when the node holds no rich text.
// The load comes first, then the cursor, the modified mark and the undo history are reset, and
// last the tool bar and ruler are brought into line.
void TMDIChild::RefreshRichText()
{
    WriteTrace("MDIChild->RefreshRichText()");
    TTreeNode* node = TreeView->Selected();
    const auto* record = NodeRecord<VRichTextRecord>(node, rtRichText);
    // Loading the node under edit again would throw away typing that StoreRichText has not saved
    // yet.
    if (!record || node == editedRichNode) return;
    fillingPage_ = true;
    RtfDocument document;
    const std::string data = record->GetData();
    StartRichTextPage();
    // An empty record and one whose data cannot be read as RTF both give an empty page. The record
    // itself is not touched here.
    if (!data.empty() && ReadRtf(data, document))
        LoadRtfDocument(*RichTextEdit->document(), document);
    else
        RichTextEdit->clear();
    RichTextEdit->setTextCursor(QTextCursor(RichTextEdit->document()));
    // Loading is not an edit. StoreRichText relies on this mark to leave the record's bytes alone
    // until the user changes something.
    RichTextEdit->document()->setModified(false);
    // Without this, Undo could step back through the load into the content of the page shown
    // before.
    RichTextEdit->document()->clearUndoRedoStacks();
    QPalette palette = RichTextEdit->palette();
    palette.setColor(QPalette::Base, ToQColor(record->BackColor));
    RichTextEdit->setPalette(palette);
    fillingPage_ = false;
    // The new document may have other formats at its start, so the buttons, font boxes and markers
    // are set from it explicitly.
    RichTextSelectionChange();
}

// ---- write-back

void TMDIChild::StorePlainText(TTreeNode* node)
{
    // A node that is null or of another type is passed over, so callers may hand in whatever node
    // they hold.
    auto* record = NodeRecord<VPlainTextRecord>(node, rtPlainText);
    if (!record) return;
    record->FontColor = ToColor(PlainTextMemo->palette().color(QPalette::Text));
    record->BackColor = ToColor(PlainTextMemo->palette().color(QPalette::Base));
    QString text = PlainTextMemo->toPlainText();
    // Each line end grows by one byte here, which is why StoredBytes counts a line break as two.
    text.replace("\n", "\r\n");
    // The field keeps 65 535 bytes and its terminating zero.
    record->Text.Set(text.toStdString());
}

// False means only that the document was too large and the user has been told. True covers a
// stored document, an unchanged one and a node without a rich-text record.
bool TMDIChild::StoreRichText(TTreeNode* node)
{
    auto* record = NodeRecord<VRichTextRecord>(node, rtRichText);
    if (!record) return true;
    // The background is not part of the document's modified state, so it is stored before that
    // state is looked at; a page with nothing but a new colour still saves it.
    record->BackColor = ToColor(RichTextEdit->palette().color(QPalette::Base));
    // An unchanged document keeps the record's own bytes.
    if (!RichTextEdit->document()->isModified()) return true;
    const std::string data = WriteRtf(SaveRtfDocument(*RichTextEdit->document()));
    // Checked before SetData, so a refused document leaves the record's previous content in place.
    if (data.size() > std::size_t(RichTextSize)) {
        Services().Messages().MessageBox(LanguageText(9920659), "QUIRN", MB_OK | MB_ICONSTOP);
        return false;
    }
    record->SetData(data);
    // The record and the editor agree again, so the next write-back has nothing to convert.
    RichTextEdit->document()->setModified(false);
    return true;
}

void TMDIChild::PlainTextMemoExit()
{
    if (editedPlainNode) StorePlainText(editedPlainNode);
}

void TMDIChild::RichTextEditExit()
{
    if (!editedRichNode) return;
    // A refused document stays open in the editor for the user to shorten.
    if (StoreRichText(editedRichNode)) editedRichNode = nullptr;
}

void TMDIChild::TreeViewChanging()
{
    if (editedPlainNode) PlainTextMemoExit();
    if (editedRichNode) {
        // The result is not used: the selection moves on, so the node is let go even when its
        // document was refused, unlike in RichTextEditExit.
        StoreRichText(editedRichNode);
        editedRichNode = nullptr;
    }
}

// Brings the records up to date without ending the edit: both node pointers stay set, so typing
// can go on in the same page.
void TMDIChild::WritePendingEdits()
{
    if (editedPlainNode) StorePlainText(editedPlainNode);
    if (editedRichNode) StoreRichText(editedRichNode);
}

// Drops the edit of a node that is going away, or of one anywhere below it, without storing it.
// The walk follows parent links, so the branch must still be intact when this is called.
void TMDIChild::ForgetNode(TTreeNode* node)
{
    auto within = [node](TTreeNode* n) {
        for (; n; n = n->Parent())
            if (n == node) return true;
        return false;
    };
    if (within(editedPlainNode)) editedPlainNode = nullptr;
    if (within(editedRichNode)) editedRichNode = nullptr;
}

// ---- plain-text page

namespace {

// Bytes a character of the page takes in its record: UTF-8, lines ending in
// CR LF; each half of a surrogate pair counts half of its four bytes.
int StoredBytes(QChar c)
{
    // Examples: "a" takes 1 byte, U+017C takes 2, U+20AC takes 3, and a character outside the
    // basic plane takes 2 + 2 = 4 over its two halves.
    const char16_t u = c.unicode();
    if (u == u'\n' || u == QChar::ParagraphSeparator) return 2;
    if (u < 0x80) return 1;
    if (u < 0x800 || c.isSurrogate()) return 2;
    return 3;
}

}  // namespace

// The page takes no more than its record's field keeps: the end of what was
// typed, pasted or opened that does not fit is taken out again at once, so
// the page shows what will be saved, and the user is told.
void TMDIChild::KeepPlainTextToItsField(int position, int added)
{
    // A deletion cannot overfill the field, and text being loaded from a record comes out of that
    // same field.
    if (fillingPage_ || added <= 0) return;
    const QString text = PlainTextMemo->toPlainText();
    // Starts at minus the room available, as the field's size includes the terminating zero. A
    // text of exactly PlainTextSize - 1 bytes ends at 0 and fits; one byte more ends at 1.
    long long excess = 1 - PlainTextSize;
    for (const QChar c : text) excess += StoredBytes(c);
    if (excess <= 0) return;
    // Qt may count the document's closing paragraph separator among the added characters, so the
    // end is held within the text.
    const int end = std::min(position + added, int(text.size()));
    int from = end;
    // Walks back from the end of the new text, never past its start, until enough bytes are freed.
    // With "ab" and a line break typed and an excess of 3, the break frees 2 and "b" frees 1, so
    // "a" stays. The second condition takes the first half of a surrogate pair along when its
    // second half has gone; from < end keeps the index inside the text.
    while (from > position && (excess > 0 || (from < end && text[from].isLowSurrogate()))) {
        --from;
        excess -= StoredBytes(text[from]);
    }
    QTextCursor cursor(PlainTextMemo->document());
    // Moving the anchor along with the cursor first and keeping it on the second call selects
    // exactly the surplus, so text after the insertion point survives.
    cursor.setPosition(from);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Set while a message is waiting, so several cuts before it appears lead to one box and not to
    // a row of them.
    if (plainTextFullTold_) return;
    plainTextFullTold_ = true;
    // Told after the edit has ended, not inside the document's change.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the box opens, so a later cut can be reported again.
            plainTextFullTold_ = false;
            Services().Messages().MessageBox(LanguageText(9920661), "QUIRN", MB_OK | MB_ICONEXCLAMATION);
        },
        Qt::QueuedConnection);
}

void TMDIChild::PlainTextMemoChange()
{
    if (fillingPage_) return;
    // Typing edits the page's record even when the edit began without a
    // focus change (after Open, which writes back and lets go of the node).
    if (!editedPlainNode) PlainTextMemoEnter();
    Modified = true;
    Refresh(rfMenu);
}

// Ties the edit to the selected node, which is where the write-back will put the text. A selection
// of any other type leaves no node under edit.
void TMDIChild::PlainTextMemoEnter()
{
    TTreeNode* node = TreeView->Selected();
    editedPlainNode = node && node->Type() == rtPlainText ? node : nullptr;
}

void TMDIChild::PlainTextOpenBtnClick()
{
    FileDialogResult result = Services().Dialogs().OpenFiles(PlainTextOpenDialog);
    if (!result.Accepted()) return;
    std::string data;
    if (!ReadFileToString(result.Files.front(), data))
        throw Exception("Cannot open file \"" + result.Files.front() + "\"");
    // fillingPage_ is not set here, so a file too long for the record is cut by
    // KeepPlainTextToItsField like pasted text.
    PlainTextMemo->setPlainText(Q(DecodeText(data)).replace("\r\n", "\n"));
    PlainTextMemo->setFocus();
    // Ties the text to the selected node and then writes it into the record at once, without
    // waiting for the editor to lose the focus.
    PlainTextMemoEnter();
    PlainTextMemoExit();
    Modified = true;
    Refresh(rfAll);
}

// Writes what the editor shows, including typing not yet stored in the record, with CR LF line
// ends and as UTF-8. The record and the modified mark stay as they are.
void TMDIChild::PlainTextSaveBtnClick()
{
    FileDialogResult result = Services().Dialogs().SaveFile(PlainTextSaveDialog);
    if (!result.Accepted()) return;
    QString text = PlainTextMemo->toPlainText();
    text.replace("\n", "\r\n");
    if (!WriteFileReplacing(result.Files.front(), text.toStdString()))
        throw Exception("Cannot create file \"" + result.Files.front() + "\"");
}

// The colour goes into the palette first, because StorePlainText takes it from there; entering and
// leaving the edit then carries it into the record together with the current text. Cancelling the
// dialog changes nothing.
void TMDIChild::PlainTextFontColorBtnClick()
{
    std::optional<TColor> colour =
        Services().Dialogs().PickColour(ToColor(PlainTextMemo->palette().color(QPalette::Text)));
    if (!colour) return;
    QPalette palette = PlainTextMemo->palette();
    palette.setColor(QPalette::Text, ToQColor(*colour));
    PlainTextMemo->setPalette(palette);
    PlainTextMemoEnter();
    PlainTextMemoExit();
    // A new colour is a change of the project like any other.
    Modified = true;
    Refresh(rfMenu);
}

// Works like the font colour, with the palette's Base role, which is what the editor paints behind
// its text.
void TMDIChild::PlainTextBackColorBtnClick()
{
    std::optional<TColor> colour =
        Services().Dialogs().PickColour(ToColor(PlainTextMemo->palette().color(QPalette::Base)));
    if (!colour) return;
    QPalette palette = PlainTextMemo->palette();
    palette.setColor(QPalette::Base, ToQColor(*colour));
    PlainTextMemo->setPalette(palette);
    PlainTextMemoEnter();
    PlainTextMemoExit();
    Modified = true;
    Refresh(rfMenu);
}

// ---- rich-text page

void TMDIChild::RichTextEditChange()
{
    // Loading a page also raises textChanged, and that must not mark the project as modified.
    if (fillingPage_) return;
    if (!editedRichNode) RichTextEditEnter();
    Modified = true;
    Refresh(rfMenu);
}

// Remembers the selected node as the target of the next write-back, or none when it is not a
// rich-text node.
void TMDIChild::RichTextEditEnter()
{
    TTreeNode* node = TreeView->Selected();
    editedRichNode = node && node->Type() == rtRichText ? node : nullptr;
}

void TMDIChild::RichTextOpenBtnClick()
{
    FileDialogResult result = Services().Dialogs().OpenFiles(RichTextOpenDialog);
    if (!result.Accepted()) return;
    const std::string& name = result.Files.front();
    std::string data;
    if (!ReadFileToString(name, data)) throw Exception("Cannot open file \"" + name + "\"");
    TTreeNode* node = TreeView->Selected();
    auto* record = NodeRecord<VRichTextRecord>(node, rtRichText);
    if (!record) return;
    // The size is checked before the page is touched, so a refused file leaves the document on
    // show as it was.
    if (data.size() > std::size_t(RichTextSize)) {
        Services().Messages().MessageBox(LanguageText(9920659), "QUIRN", MB_OK | MB_ICONSTOP);
        return;
    }
    RtfDocument document;
    // Keeps the load from being taken for typing; the modified mark of the project is set once,
    // further down.
    fillingPage_ = true;
    StartRichTextPage();
    if (ReadRtf(data, document)) {
        LoadRtfDocument(*RichTextEdit->document(), document);
    } else {
        // Not RTF: the file's text, stored as RTF at the write-back.
        RichTextEdit->setPlainText(Q(DecodeText(data)));
    }
    RichTextEdit->setTextCursor(QTextCursor(RichTextEdit->document()));
    fillingPage_ = false;
    RichTextEdit->setFocus();
    RichTextEditEnter();
    Modified = true;
    // An RTF file goes into the record as read.
    if (!RichTextEdit->document()->isModified()) record->SetData(data);
    RichTextEditExit();
    Refresh(rfAll);
}

// Converts the document as the editor shows it, so edits not yet written back are in the file too.
// The record is not changed.
void TMDIChild::RichTextSaveBtnClick()
{
    FileDialogResult result = Services().Dialogs().SaveFile(RichTextSaveDialog);
    if (!result.Accepted()) return;
    if (!WriteFileReplacing(result.Files.front(), WriteRtf(SaveRtfDocument(*RichTextEdit->document()))))
        throw Exception("Cannot create file \"" + result.Files.front() + "\"");
}

void TMDIChild::RichTextPrintBtnClick()
{
    // An exception derived from std::exception counts as a failed print, so both end in the same
    // message; any other result passes without one.
    PrinterService::Result result = PrinterService::Result::Failed;
    try {
        result = Printer().PrintDocument(*RichTextEdit->document(), "QUIRN");
    } catch (const std::exception&) {
        result = PrinterService::Result::Failed;
    }
    if (result == PrinterService::Result::Failed)
        Services().Messages().MessageBox(LanguageText(9920669), "QUIRN", MB_OK | MB_ICONSTOP);
}

void TMDIChild::RichTextAlignBtnClick(int tag)
{
    if (updatingControls) return;
    // Applies to all paragraphs of the selection. The tags come from the button group in
    // BuildRichTextPage.
    RichTextEdit->setAlignment(tag == 1 ? Qt::AlignRight : tag == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
}

void TMDIChild::RichTextBulletsBtnClick()
{
    if (updatingControls) return;
    QTextCursor cursor = RichTextEdit->textCursor();
    // A checkable button has already changed state when clicked arrives, so isChecked() is the
    // wish and not the former state. A paragraph already in a list is not put into a second one.
    if (RichTextBulletsBtn->isChecked()) {
        if (!cursor.currentList()) cursor.createList(QTextListFormat::ListDisc);
    } else if (QTextList* list = cursor.currentList()) {
        QTextBlock block = cursor.block();
        // The format is read after the removal, as in NewParagraphKeepingFormat, so that setting
        // it does not tie the paragraph to the list again.
        list->remove(block);
        QTextBlockFormat f = block.blockFormat();
        f.setIndent(0);
        cursor.setBlockFormat(f);
    }
}

void TMDIChild::RichTextStyleBtnClick(QToolButton* button)
{
    if (updatingControls) return;
    // Only the button's own property: the other two may differ inside the selection.
    QTextCharFormat f;
    if (button == RichTextBoldBtn) f.setFontWeight(button->isChecked() ? QFont::Bold : QFont::Normal);
    if (button == RichTextItalicBtn) f.setFontItalic(button->isChecked());
    if (button == RichTextUnderlineBtn) f.setFontUnderline(button->isChecked());
    // Merging changes the selected text, or the format of what is typed next when nothing is
    // selected.
    RichTextEdit->mergeCurrentCharFormat(f);
}

void TMDIChild::RichTextFontColorBtnClick()
{
    if (updatingControls) return;
    std::optional<TColor> colour = Services().Dialogs().PickColour(ToColor(RichTextEdit->textColor()));
    // Affects the selected text or the text typed next, unlike on the plain-text page, where one
    // colour holds for all. The document's own change signal does the marking.
    if (colour) RichTextEdit->setTextColor(ToQColor(*colour));
}

void TMDIChild::RichTextBackColorBtnClick()
{
    if (updatingControls) return;
    std::optional<TColor> colour =
        Services().Dialogs().PickColour(ToColor(RichTextEdit->palette().color(QPalette::Base)));
    if (!colour) return;
    QPalette palette = RichTextEdit->palette();
    palette.setColor(QPalette::Base, ToQColor(*colour));
    RichTextEdit->setPalette(palette);
    // Reaches the record at the next write-back; the project has changed now.
    RichTextEditEnter();
    Modified = true;
    Refresh(rfMenu);
}

void TMDIChild::RichTextFontNamesCBChange()
{
    if (updatingControls || RichTextFontNamesCB->currentIndex() < 0) return;
    QTextCharFormat f;
    // The character set is replaced along with the face, so one left from the previous font does
    // not stay with the new name.
    f.setProperty(RtfCharsetProperty, RichTextFontNamesCB->currentData().toInt());
    f.setFontFamilies({RichTextFontNamesCB->currentText()});
    RichTextEdit->mergeCurrentCharFormat(f);
}

// A whole number is limited to 1..240, so 500 becomes 240 and is shown as such. Anything else,
// such as "abc" or "10.5", beeps and the box goes back to the current size.
void TMDIChild::RichTextFontSizeEditExit()
{
    if (updatingControls) return;
    const double current = RichTextEdit->currentCharFormat().fontPointSize();
    // A format without a size of its own reports 0 or less, and the editor's font then supplies
    // the number.
    int size = current > 0 ? int(std::lround(current)) : RichTextEdit->font().pointSize();
    bool ok = false;
    const int typed = RichTextFontSizeEdit->text().trimmed().toInt(&ok);
    if (ok) {
        size = std::clamp(typed, 1, 240);
        RichTextEdit->setFontPointSize(size);
    } else {
        Services().System().Beep();
    }
    RichTextFontSizeEdit->setText(QString::number(size));
}

// Brings the ruler markers and the tool bar into line with the text at the cursor. Cursor and
// format signals, a resize of the ruler, a loaded page and a dropped marker all lead here.
void TMDIChild::RichTextSelectionChange()
{
    if (updatingControls) return;
    // While this is set, the handlers of the buttons and boxes return at once, and so does a
    // nested call, so showing a format does not apply it to the text.
    updatingControls = true;
    RunGuarded([this] {
        const ParagraphIndents in = Indents(RichTextEdit);
        // Points become pixels, rounded down, plus the ruler's 2 pixel margin: a first-line indent
        // of 10 points puts the marker at 13 + 2 = 15.
        RichTextFirstIndLabel->move(int(in.First * kRulerScale) + 2, RichTextFirstIndLabel->y());
        RichTextLeftIndLabel->move(int((in.Left + in.First) * kRulerScale) + 2, RichTextLeftIndLabel->y());
        // Measured from the right edge: on a panel 600 wide, an indent of 30 points gives 594 - 47
        // = 547.
        RichTextRightIndLabel->move((RichTextRulerPanel->width() - 6) - int((in.Right + 6) * kRulerScale),
                                    RichTextRightIndLabel->y());
        const QTextCharFormat f = RichTextEdit->currentCharFormat();
        // A document may hold weights other than the two the button sets; from DemiBold upwards
        // they show as bold.
        RichTextBoldBtn->setChecked(f.fontWeight() >= QFont::DemiBold);
        RichTextItalicBtn->setChecked(f.fontItalic());
        RichTextUnderlineBtn->setChecked(f.fontUnderline());
        RichTextBulletsBtn->setChecked(RichTextEdit->textCursor().currentList() != nullptr);
        const double points = f.fontPointSize() > 0 ? f.fontPointSize() : RichTextEdit->font().pointSizeF();
        RichTextFontSizeEdit->setText(QString::number(int(std::lround(points))));
        const QStringList families = f.fontFamilies().toStringList();
        const QString family = families.isEmpty() ? RichTextEdit->font().family() : families.front();
        // A document names its fonts as written on Windows; the list holds the faces they map onto.
        int font = RichTextFontNamesCB->findText(family);
        if (font < 0) font = RichTextFontNamesCB->findText(Q(MapFontName(family.toStdString())));
        // A font found under neither name gives -1, which leaves the box without a choice, and
        // RichTextFontNamesCBChange ignores that index.
        RichTextFontNamesCB->setCurrentIndex(font);
        const Qt::Alignment a = RichTextEdit->alignment();
        (a & Qt::AlignHCenter ? RichTextCenterAlignBtn
         : a & Qt::AlignRight ? RichTextRightAlignBtn
                              : RichTextLeftAlignBtn)
            ->setChecked(true);
    });
    updatingControls = false;
}

// ---- ruler

void TMDIChild::RulerItemMouseDown(QLabel* marker, int x)
{
    // Half the marker's width, 5 for a label 10 wide. The marker jumps so that its middle is under
    // the pointer: pressed at x = 8 it moves 3 pixels to the right.
    rulerDragOffset = marker->width() / 2;
    marker->move(marker->x() + x - rulerDragOffset, marker->y());
    rulerDragging = true;
}

void TMDIChild::RulerItemMouseMove(QLabel* marker, int x)
{
    // x is relative to the marker, which has itself moved since the last event, so each step adds
    // only the pointer's new distance from the middle.
    if (rulerDragging) marker->move(marker->x() + x - rulerDragOffset, marker->y());
}

void TMDIChild::RulerItemMouseUp(QLabel* marker)
{
    rulerDragging = false;
    // Starts from the paragraph's present indents, so those the dropped marker does not govern
    // keep their values.
    ParagraphIndents in = Indents(RichTextEdit);
    // Undoes the placing in RichTextSelectionChange, rounding down to whole points: a marker
    // dropped at x = 15 gives (15 + 5 - 6) / 1.333 = 10.5, hence 10.
    if (marker == RichTextFirstIndLabel) in.First = std::trunc(float(marker->x() + rulerDragOffset - 6) / kRulerScale);
    // Left is relative to First, so it is worked out again when the first-line marker moves; the
    // other lines then stay where their own marker stands.
    if (marker == RichTextFirstIndLabel || marker == RichTextLeftIndLabel)
        in.Left = std::trunc(float(RichTextLeftIndLabel->x() + rulerDragOffset - 6) / kRulerScale) - in.First;
    // Also the inverse of the placing: dropped at 547 on a panel 600 wide, (600 - 547 + 5 - 2) /
    // 1.333 = 42, less 12 gives 30 points.
    if (marker == RichTextRightIndLabel)
        in.Right =
            std::trunc(float(RichTextRulerPanel->width() - marker->x() + rulerDragOffset - 2) / kRulerScale) - 12;
    SetIndents(RichTextEdit, in);
    // SetIndents may have raised a margin to 0 and the values were rounded, so the markers are
    // moved to where the paragraph's indents really are.
    RichTextSelectionChange();
}
