#pragma once
// A window's commands given while one of its number fields holds text that
// is no value: in each number field (on every page) "abc" and Tab, then
// Escape once a window, and each button the window shows, found in its
// widget tree, by a click at its place, Space and Enter. Escape discards:
// it closes the window or puts the program's value back. A command that
// closes the window, as Escape does or without its OK result, discards (the
// walk goes on at the next opening, and that button is tried with the first
// field only), and a Cancel, Close or Exit button must close it; any other
// command must leave the
// window as the refusal left it: no button's action, no page change, no
// popup, the field focused with its text selected and the balloon beside
// it over neither the field nor a button. The counts per window and command
// make the table the tests print and write.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/forms/EditCommit.h"
#include "platform/forms/Form.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Refusals.h"
#include "tests/support/WhenModal.h"

// The window's number fields a user can type into now: its line edits but
// those inside a spin box or combo box and those that take any text (a
// name, a value of free text, a folder).
inline std::vector<QLineEdit*> NumberFields(TForm* form)
{
    static const std::set<QString> freeText = {"NameEdit", "ValueEdit", "DatabaseEdit"};
    std::vector<QLineEdit*> fields;
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
        if (e->window() == form && e->isVisible() && e->isEnabled() && !e->isReadOnly() &&
            !qobject_cast<QAbstractSpinBox*>(e->parentWidget()) && !qobject_cast<QComboBox*>(e->parentWidget()) &&
            !freeText.count(e->objectName()))
            fields.push_back(e);
    return fields;
}

class TCommandWalk {
public:
    struct Counts {
        int refused = 0, discarded = 0, acted = 0;
    };
    struct Outcomes {
        int fields = 0, buttons = 0;
        Counts all;
        std::map<std::string, Counts> commands;  // by button, and Escape
    };

    // opened: what the test does at each opening before the walk (a choice
    // that enables fields); fields: the window's number fields shown now.
    explicit TCommandWalk(std::function<void(TForm*)> opened = {}, std::function<std::vector<QLineEdit*>(TForm*)> fields = NumberFields)
        : fields_(std::move(fields)), opened_(std::move(opened))
    {
    }

    // The window opened (by open, modal or not) until a walk ends with it
    // open, and at least twice.
    void Openings(TForm* form, const std::string& name, const std::function<void()>& open, bool modal,
                  const std::function<void()>& prepare = {})
    {
        finished_.clear();
        discards_.clear();
        tried_.clear();
        escaped_ = false;
        escButton_ = nullptr;
        bool done = false;
        for (int opening = 0; opening < 2 || (!done && opening < 40); ++opening) {
            if (prepare) prepare();
            if (modal) {
                bool walked = false;
                WhenModal(form, [&] {
                    WaitUntil([form] { return QApplication::activeWindow() == form; });
                    if (opened_) opened_(form);
                    done = Walk(form, name) || done;
                    if (form->Visible()) form->SetModalResult(mrCancel);
                    walked = true;
                });
                // A window may open later, with an answer it waits for.
                open();
                EXPECT_TRUE(WaitUntil([&] { return walked && !form->Visible(); })) << name << " did not open";
            } else {
                open();
                form->activateWindow();
                WaitUntil([form] { return QApplication::activeWindow() == form; });
                if (opened_) opened_(form);
                done = Walk(form, name) || done;
                form->Hide();
            }
            QApplication::processEvents();
        }
        EXPECT_TRUE(done) << name << ": the walk ends in no opening";
    }

    // The table, one line a window, and one a command of each window in
    // the file (markdown) in the working folder; every window had fields
    // and nothing acted.
    void Print(const std::string& title, const std::string& file) const
    {
        std::printf("[ table    ] %s: window | number fields | buttons | commands refused | discarded | acted\n",
                    title.c_str());
        std::FILE* out = std::fopen(file.c_str(), "w");
        if (out)
            std::fprintf(out, "# %s\n\nWindow | Command | Refused | Discarded | Acted\n--- | --- | ---: | ---: | ---:\n",
                         title.c_str());
        Counts total;
        int fields = 0, buttons = 0;
        for (const auto& [name, o] : table) {
            std::printf("[ table    ]   %s | %d | %d | %d | %d | %d\n", name.c_str(), o.fields, o.buttons,
                        o.all.refused, o.all.discarded, o.all.acted);
            if (out)
                for (const auto& [command, c] : o.commands)
                    std::fprintf(out, "%s | %s | %d | %d | %d\n", name.c_str(), command.c_str(), c.refused,
                                 c.discarded, c.acted);
            fields += o.fields;
            buttons += o.buttons;
            total.refused += o.all.refused;
            total.discarded += o.all.discarded;
            total.acted += o.all.acted;
            EXPECT_GT(o.fields, 0) << name;
            EXPECT_EQ(o.all.acted, 0) << name;
        }
        if (!out) {
            ADD_FAILURE() << "cannot write " << file;
            return;
        }
        std::fprintf(out, "\n%zu windows, %d number fields, %d buttons: %d commands refused, %d discarded, %d acted\n",
                     table.size(), fields, buttons, total.refused, total.discarded, total.acted);
        std::fclose(out);
    }

    std::map<std::string, Outcomes> table;

private:
    static bool IsCloser(const QAbstractButton* b)
    {
        static const std::set<QString> names = {"CancelBtn", "CloseBtn", "ExitBtn"};
        return names.count(b->objectName()) > 0;
    }

    // A button's name in the table: its caption and object name, else its
    // tip or its class.
    static std::string Label(const QAbstractButton* b)
    {
        QStringList parts;
        for (QString part : {b->text(), b->objectName().isEmpty() ? QString() : "(" + b->objectName() + ")"}) {
            part.remove('&');
            if (!part.isEmpty()) parts << part;
        }
        if (parts.isEmpty()) parts << (b->toolTip().isEmpty() ? QString(b->metaObject()->className()) : b->toolTip());
        return parts.join(' ').replace('|', '/').toStdString();
    }

    // One command's outcome: refused unless it discarded or acted.
    static void Count(Outcomes& o, const std::string& command, bool discarded, bool acted)
    {
        for (Counts* c : {&o.all, &o.commands[command]})
            ++(discarded ? c->discarded : acted ? c->acted : c->refused);
    }

    // One opening; false when a command closed the window.
    bool Walk(TForm* form, const std::string& name)
    {
        Outcomes& o = table[name];
        std::vector<QAbstractButton*> buttons;
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
            if (b->window() == form && b->isVisible() && b->isEnabled()) buttons.push_back(b);
        o.buttons = std::max(o.buttons, int(buttons.size()));
        // Every button's action and every page change counts as acting.
        int acted = 0;
        QAbstractButton* clicked = nullptr;
        std::vector<QMetaObject::Connection> watched;
        for (QAbstractButton* b : buttons)
            watched.push_back(QObject::connect(b, &QAbstractButton::clicked, [&acted, &clicked, b] {
                ++acted;
                clicked = b;
            }));
        const auto unwatch = [&] {
            for (const auto& c : watched) QObject::disconnect(c);
        };
        for (QTabWidget* pages : form->findChildren<QTabWidget*>())
            watched.push_back(QObject::connect(pages, &QTabWidget::currentChanged, [&acted] { ++acted; }));
        const auto page = [&]() -> bool {
            for (QLineEdit* field : fields_(form)) {
                if (finished_.count(field)) continue;
                SCOPED_TRACE(name + ": " + field->objectName().toStdString());
                const QString shown = field->text();
                QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
                if (!WaitUntil([field] { return field->hasFocus(); })) {
                    ADD_FAILURE() << "the field takes no focus";
                    finished_.insert(field);
                    continue;
                }
                QWindow* window = form->windowHandle();
                const auto refuse = [window] {
                    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(window, Qt::Key_Backspace);
                    for (char c : {'a', 'b', 'c'}) QTest::keyClick(window, c);
                    QTest::keyClick(window, Qt::Key_Tab);
                    QApplication::processEvents();
                };
                refuse();
                const QString typed = field->text();
                const auto held = [&] {
                    return field->hasFocus() && field->text() == typed && field->selectedText() == field->displayText();
                };
                EXPECT_TRUE(held()) << "Tab left the refused field";
                EXPECT_EQ(BalloonFault(form, field), "");
                // Escape first: it discards, through the button it clicks
                // or where the window has none.
                if (!escaped_) {
                    escaped_ = true;
                    clicked = nullptr;
                    QTest::keyClick(window, Qt::Key_Escape);
                    QApplication::processEvents();
                    Count(o, "Escape", true, false);
                    if (!form->Visible()) {
                        escButton_ = clicked;
                        unwatch();
                        return false;
                    }
                    EXPECT_EQ(field->text(), shown) << "Escape left the refused text";
                    EXPECT_FALSE(ShownBalloon(form));
                    refuse();
                }
                acted = 0;
                const bool first = o.fields == 0;
                for (QAbstractButton* b : buttons) {
                    if (discards_.count(b) && !first) continue;
                    for (const char* road : {"click", "Space", "Enter"}) {
                        if (!tried_.insert(std::make_tuple(field, b, std::string(road))).second) continue;
                        if (!b->isVisible() || !b->isEnabled()) continue;
                        SCOPED_TRACE(b->objectName().toStdString() + " " + b->text().toStdString() + " by " + road);
                        if (road[0] == 'c') {
                            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
                        } else {
                            b->setFocus(Qt::OtherFocusReason);
                            QTest::keyClick(b, road[0] == 'S' ? Qt::Key_Space : Qt::Key_Return);
                        }
                        QApplication::processEvents();
                        if (!form->Visible()) {
                            // What Escape does, or a cancel.
                            const bool discarded = b == escButton_ || form->ModalResult() != mrOk;
                            EXPECT_TRUE(discarded) << "OK closed the window";
                            Count(o, Label(b), discarded, !discarded);
                            discards_.insert(b);
                            unwatch();
                            return false;
                        }
                        const bool refused = acted == 0 && held() && !QApplication::activePopupWidget();
                        EXPECT_TRUE(refused) << "acted";
                        // Cancel, Close and Exit leave the window, refused text or not.
                        EXPECT_FALSE(IsCloser(b)) << "a button that closes the window was held";
                        EXPECT_EQ(BalloonFault(form, field), "");
                        Count(o, Label(b), false, !refused);
                        acted = 0;
                    }
                }
                // The program's value again ends the refusal, for the next field.
                DiscardRefusedText(form);
                finished_.insert(field);
                ++o.fields;
            }
            return true;
        };
        bool open = page();
        for (QTabWidget* pages : form->findChildren<QTabWidget*>()) {
            if (!open || pages->window() != form || !pages->isVisible()) continue;
            for (int i = 0; open && i < pages->count(); ++i) {
                if (!pages->isTabEnabled(i)) continue;
                QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
                open = page();
            }
        }
        if (open) unwatch();
        return open;
    }

    std::function<std::vector<QLineEdit*>(TForm*)> fields_;
    std::function<void(TForm*)> opened_;
    std::set<QLineEdit*> finished_;
    std::set<QAbstractButton*> discards_;
    std::set<std::tuple<QLineEdit*, QAbstractButton*, std::string>> tried_;
    bool escaped_ = false;
    QAbstractButton* escButton_ = nullptr;  // the button Escape clicked
};
