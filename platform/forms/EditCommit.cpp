#include "platform/forms/EditCommit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/forms/Guard.h"
#include "platform/forms/RefusalBalloon.h"
#include "platform/forms/Services.h"

namespace {

// The text the edit shows; none for a widget of another kind, which then
// commits at every leave.
std::optional<QString> ShownText(const QWidget* edit)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(edit)) return e->text();
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(edit)) return s->text();
    if (const auto* c = qobject_cast<const QComboBox*>(edit)) return c->currentText();
    if (const auto* t = qobject_cast<const QTextEdit*>(edit)) return t->toPlainText();
    if (const auto* p = qobject_cast<const QPlainTextEdit*>(edit)) return p->toPlainText();
    return std::nullopt;
}

// The field is the one its window's keys go to (or will, once the window
// is active); a spin box or combo box and its inner edit are one field.
bool TakesKeys(const QWidget* edit)
{
    const QWidget* focus = edit->window()->focusWidget();
    return focus && (focus == edit || edit->isAncestorOf(focus) || focus->isAncestorOf(edit));
}

// Selects a one-line field's whole text.
void SelectWhole(QWidget* edit)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit))
        spin->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(edit); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

// The program's text (setText leaves the field unmodified) takes the whole
// selection the field had, which QLineEdit drops: the user's next keys
// replace the new value as they would have replaced the old one. The
// selection signals come after textChanged, so whole_ still tells the state
// before the change. A field the keys do not go to shows no selection
// (QLineEdit would paint it): the user would not see where the keys go.
class SelectionKeeper : public QObject {
public:
    explicit SelectionKeeper(QLineEdit* line) : QObject(line)
    {
        const auto follow = [this, line] { whole_ = line->text().isEmpty() || line->selectedText() == line->text(); };
        connect(line, &QLineEdit::textChanged, this, [this, line] {
            if (whole_ && !line->isModified() && TakesKeys(line)) line->selectAll();
        });
        connect(line, &QLineEdit::selectionChanged, this, follow);
        connect(line, &QLineEdit::cursorPositionChanged, this, follow);
        follow();
    }

private:
    bool whole_ = false;  // the whole text is selected, or there is none
};

// The helpers of that kind the edit holds.
template <class T>
std::vector<T*> HelpersOf(QObject* edit)
{
    std::vector<T*> found;
    for (QObject* child : edit->children())
        if (auto* helper = dynamic_cast<T*>(child)) found.push_back(helper);
    return found;
}

// Refusals: a field whose text was refused carries this property until its
// text is taken, replaced by the program's, or its window hides; the words
// of a refusal that is not about reading a value ride along.
const char* const kRefused = "quirnRefusedText";
const char* const kRefusalWords = "quirnRefusalWords";
// The text the program last put into the field, and the one it held when
// it began to commit (the program may never show a value there).
const char* const kProgramText = "quirnProgramText";
const char* const kFirstText = "quirnFirstText";
// Set while the field's commit handler runs: the value the program shows
// there then is what it stored of the text just typed.
const char* const kCommitting = "quirnCommitting";

QString& RefusalWords()
{
    static QString words = "This text is not a value. Type a value, or cancel.";
    return words;
}

// The fields that hold refused text now, in every window: a window's
// commands ask at every press and key, most often of none.
std::vector<QPointer<QWidget>>& RefusedFields()
{
    static std::vector<QPointer<QWidget>> fields;
    std::erase_if(fields, [](const QPointer<QWidget>& w) { return w.isNull(); });
    return fields;
}

void TellRefusal(QWidget* field)
{
    const QString words = field->property(kRefusalWords).toString();
    ShowBalloon(field, words.isEmpty() ? RefusalWords() : words);
}

// The field's text is a value again; a field of its window that stays
// refused is told beside it.
void Accept(QWidget* edit)
{
    if (!edit->property(kRefused).toBool()) return;
    edit->setProperty(kRefused, QVariant());
    edit->setProperty(kRefusalWords, QVariant());
    std::erase(RefusedFields(), edit);
    QWidget* window = edit->window();
    HideBalloon(window, edit);
    if (QWidget* other = RefusedField(window); other && !BalloonOf(window)) TellRefusal(other);
}

// Brings the page of every tab widget that holds the field to the front.
void ShowPageOf(QWidget* field, QWidget* window)
{
    std::vector<QTabWidget*> outerFirst;
    for (QWidget* p = field->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(p)) outerFirst.insert(outerFirst.begin(), tabs);
    for (QTabWidget* tabs : outerFirst)
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(field)) tabs->setCurrentIndex(i);
}

class CommitFilter : public QObject {
public:
    CommitFilter(QWidget* edit, std::function<void()> handler, bool everyLeave)
        : QObject(edit), edit_(edit), class_(edit->metaObject()), handler_(std::move(handler)), everyLeave_(everyLeave)
    {
        edit->installEventFilter(this);
        // Spin boxes and combo boxes edit in an inner line edit.
        for (QWidget* child : edit->findChildren<QWidget*>()) child->installEventFilter(this);
        // Text the program puts into a line edit while it has the focus (a
        // dialog filled again as it opens, a field recomputed from another)
        // is not the user's change. Only a plain line edit tells the two
        // apart: a spin box's arrows and a combo box's list set their inner
        // edit as the program does.
        if (auto* line = qobject_cast<QLineEdit*>(edit)) {
            line->setProperty(kFirstText, line->text());
            connect(line, &QLineEdit::textChanged, this, [this, line](const QString& text) {
                if (line->isModified()) return;
                line->setProperty(kProgramText, text);
                if (inside_) shown_ = text;
                // The program shows a value there: nothing refused is left.
                Accept(line);
            });
            KeepWholeSelection(line);
        }
    }

    // Set by RefuseText from inside the handler.
    void Refused() { refused_ = true; }

    QWidget* Edit() const { return edit_; }
    bool CommitsOnChange() const { return !everyLeave_; }

    // The commit that leaving would make, made while the field keeps the
    // focus; the leave then has nothing more to commit.
    void CommitNow()
    {
        if (everyLeave_ || !inside_ || !shown_ || ShownText(edit_) == shown_) return;
        const QPointer<CommitFilter> alive(this);
        RunHandler();
        if (!alive || edit_->metaObject() != class_) return;
        shown_ = ShownText(edit_);
        Committed();
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // A focused edit that is being destroyed loses the focus from the
        // base class's destructor: no handler may touch it then.
        if (edit_->metaObject() != class_) return false;
        // A balloon would stay over the page that replaced the field's.
        if (e->type() == QEvent::Hide && watched == edit_) HideBalloon(edit_->window(), edit_);
        if (e->type() == QEvent::FocusIn) {
            // The widget and its inner editor may both report the one entry.
            if (!inside_) shown_ = ShownText(edit_);
            inside_ = true;
        } else if (e->type() == QEvent::FocusOut) {
            // Focus moving between the widget and its inner editor is not leaving.
            QWidget* focus = QApplication::focusWidget();
            if (focus && (focus == edit_ || edit_->isAncestorOf(focus))) return false;
            // The widget and its inner editor may both report the one exit.
            if (!inside_) return false;
            inside_ = false;
            if (everyLeave_ || !shown_ || ShownText(edit_) != shown_) {
                const QPointer<CommitFilter> alive(this);
                RunHandler();
                if (alive && !everyLeave_ && edit_->metaObject() == class_) Committed();
            }
        } else if (e->type() == QEvent::KeyPress && !everyLeave_) {
            // An unaccepted key travels on to the outer widget: act once.
            if (watched != QApplication::focusWidget()) return false;
            const auto* press = static_cast<QKeyEvent*>(e);
            const int key = press->key();
            const bool moves = !(press->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && moves) {
                // The leave's commit, before the focus moves: a field whose
                // text is refused keeps the focus, the text selected.
                const QPointer<CommitFilter> alive(this);
                CommitNow();
                if (!alive || edit_->metaObject() != class_ || !edit_->property(kRefused).toBool()) return false;
                SelectWhole(edit_);
                TellRefusal(edit_);
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                const QPointer<CommitFilter> alive(this);
                RunHandler();
                if (!alive || edit_->metaObject() != class_) return false;
                // What the handler leaves in the field is the committed text,
                // selected, so that the next value typed replaces it.
                shown_ = ShownText(edit_);
                const bool refused = refused_;
                Committed();
                if (edit_->hasFocus() || edit_->isAncestorOf(QApplication::focusWidget())) SelectWhole(edit_);
                // Refused text stays before the user: the Enter goes no
                // further, to no default button that would close the window.
                if (refused) return true;
            }
        }
        return false;
    }

private:
    // The handler, with the field marked as committing so that the value
    // the program shows for the text shows at once, whichever window
    // refreshes it: the user reads the clamped value, not what was typed.
    void RunHandler()
    {
        const QPointer<QWidget> edit(edit_);
        edit_->setProperty(kCommitting, true);
        RunGuarded(handler_);
        if (edit && edit->metaObject() == class_) edit->setProperty(kCommitting, QVariant());
    }

    // After a commit the field holds no typing of the user's any more (the
    // program may show its value there again), unless the handler refused
    // the text: then it stays the user's.
    void Committed()
    {
        auto* line = qobject_cast<QLineEdit*>(edit_);
        if (line && !refused_) line->setModified(false);
        if (!refused_) Accept(edit_);
        refused_ = false;
    }

    QWidget* edit_;
    const QMetaObject* class_;
    std::function<void()> handler_;
    const bool everyLeave_;
    bool inside_ = false;
    std::optional<QString> shown_;  // the text of the last entry, commit or program's fill
    bool refused_ = false;
};

}  // namespace

void OnCommit(QWidget* edit, std::function<void()> onCommit) { new CommitFilter(edit, std::move(onCommit), false); }

void OnLeave(QWidget* edit, std::function<void()> onLeave) { new CommitFilter(edit, std::move(onLeave), true); }

void KeepWholeSelection(QLineEdit* edit)
{
    if (HelpersOf<SelectionKeeper>(edit).empty()) new SelectionKeeper(edit);
}

void ShowValue(QLineEdit* edit, const QString& text)
{
    // The same text set again would only drop the selection and move the
    // cursor to the end. Refused text stays the user's after the leave too,
    // over refreshes of the value it replaced; a value changed since (by
    // another control) is shown, and ends the refusal.
    // A field whose value the program shows for the first time replaced no
    // value of the program's.
    const QVariant shownBefore = edit->property(kProgramText);
    const bool sameValue = !shownBefore.isValid() || shownBefore.toString() == text;
    edit->setProperty(kProgramText, text);
    const bool committing = edit->property(kCommitting).toBool();
    const bool typing = edit->isModified() && edit->hasFocus() && !committing;
    // Text the commit running now refused stays before the user, whatever
    // the refresh that follows shows in the other fields.
    const bool refused = edit->property(kRefused).toBool();
    if (edit->text() == text || typing || (refused && (sameValue || committing))) return;
    edit->setText(text);
}

void RefuseText(QWidget* edit, const QString& words)
{
    Services().System().Beep();
    for (CommitFilter* filter : HelpersOf<CommitFilter>(edit)) filter->Refused();
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->setModified(true);
    edit->setProperty(kRefused, true);
    edit->setProperty(kRefusalWords, words.isEmpty() ? QVariant() : QVariant(words));
    if (std::find(RefusedFields().begin(), RefusedFields().end(), edit) == RefusedFields().end())
        RefusedFields().emplace_back(edit);
    // Refused as the user left it (a click elsewhere, another window): the
    // field the keys went on to keeps the only selection until a command
    // of this window brings them back.
    if (TakesKeys(edit)) SelectWhole(edit);
    TellRefusal(edit);
}

QWidget* RefusedField(const QWidget* window)
{
    const std::vector<QPointer<QWidget>>& fields = RefusedFields();
    const auto inWindow = [window](const QPointer<QWidget>& w) { return w->window() == window && w->isEnabled(); };
    if (std::none_of(fields.begin(), fields.end(), inWindow)) return nullptr;
    // The first in tab order.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->window() == window && w->isEnabled() && w->property(kRefused).toBool()) return w;
    return *std::find_if(fields.begin(), fields.end(), inWindow);
}

bool HoldRefusedText(QWidget* window)
{
    // A field the user has since switched off holds no value in use.
    const std::vector<QPointer<QWidget>> fields = RefusedFields();
    for (QWidget* w : fields)
        if (w->window() == window && !w->isEnabled()) Accept(w);
    QWidget* refused = RefusedField(window);
    if (!refused) return false;
    ShowPageOf(refused, window);
    refused->setFocus(Qt::OtherFocusReason);
    SelectWhole(refused);
    TellRefusal(refused);
    return true;
}

void CommitTyping(QWidget* window, const QWidget* target)
{
    QWidget* focus = window->focusWidget();
    for (QWidget* w = focus; w && w != window; w = w->parentWidget())
        for (CommitFilter* filter : HelpersOf<CommitFilter>(w)) {
            QWidget* edit = filter->Edit();
            if (!filter->CommitsOnChange() || (target && (target == edit || edit->isAncestorOf(target)))) continue;
            filter->CommitNow();
            return;
        }
}

bool DiscardRefusedText(QWidget* window)
{
    bool any = false;
    const std::vector<QPointer<QWidget>> fields = RefusedFields();
    for (QWidget* w : fields) {
        if (!w || w->window() != window) continue;
        any = true;
        auto* line = qobject_cast<QLineEdit*>(w);
        const QVariant program = line ? line->property(kProgramText) : QVariant();
        const QVariant first = line ? line->property(kFirstText) : QVariant();
        if (program.isValid() || first.isValid()) line->setText((program.isValid() ? program : first).toString());
        Accept(w);
        if (line && line->hasFocus()) line->selectAll();
    }
    HideBalloon(window);
    return any;
}

void SetRefusalText(const QString& text) { RefusalWords() = text; }

void ShowSelectionsOnlyWhereKeysGo()
{
    const char* const done = "quirnSelectionsWhereKeysGo";
    if (!qApp || qApp->property(done).toBool()) return;
    qApp->setProperty(done, true);
    // An inactive window's selection painted as the field's ground and text.
    for (const char* field : {"QLineEdit", "QTextEdit", "QPlainTextEdit"}) {
        QPalette p = QApplication::palette(field);
        p.setBrush(QPalette::Inactive, QPalette::Highlight, p.brush(QPalette::Inactive, QPalette::Base));
        p.setBrush(QPalette::Inactive, QPalette::HighlightedText, p.brush(QPalette::Inactive, QPalette::Text));
        QApplication::setPalette(p, field);
    }
}
