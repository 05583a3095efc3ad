#include "platform/forms/EditCommit.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "platform/forms/Guard.h"

namespace {

class CommitFilter : public QObject {
public:
    CommitFilter(QWidget* edit, std::function<void()> onCommit)
        : QObject(edit), edit_(edit), class_(edit->metaObject()), onCommit_(std::move(onCommit))
    {
        edit->installEventFilter(this);
        // Spin boxes and combo boxes edit in an inner line edit.
        for (QWidget* child : edit->findChildren<QWidget*>()) child->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // A focused edit that is being destroyed loses the focus from the
        // base class's destructor: no handler may touch it then.
        if (edit_->metaObject() != class_) return false;
        if (e->type() == QEvent::FocusIn) {
            inside_ = true;
        } else if (e->type() == QEvent::FocusOut) {
            // Focus moving between the widget and its inner editor is not leaving.
            QWidget* focus = QApplication::focusWidget();
            if (focus && (focus == edit_ || edit_->isAncestorOf(focus))) return false;
            // The widget and its inner editor may both report the one exit.
            if (!inside_) return false;
            inside_ = false;
            RunGuarded(onCommit_);
        } else if (e->type() == QEvent::KeyPress) {
            // An unaccepted key travels on to the outer widget: act once.
            if (watched != QApplication::focusWidget()) return false;
            int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) RunGuarded(onCommit_);
        }
        return false;
    }

private:
    QWidget* edit_;
    const QMetaObject* class_;
    bool inside_ = false;
    std::function<void()> onCommit_;
};

}  // namespace

void OnCommit(QWidget* edit, std::function<void()> onCommit) { new CommitFilter(edit, std::move(onCommit)); }
