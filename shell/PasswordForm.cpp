/*
 * Asks for one to three passwords in a single modal form whose rows, labels and height follow
 * Mode. The constructor builds all three rows once, and each showing clears them and fits the form
 * to the mode. Enter walks through the mode's rows and accepts on the last. While the form exists,
 * the main window reaches it through a callback that turns the outcome into a number.
 */
#include "shell/PasswordForm.h"

#include <QLabel>
#include <QLineEdit>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/forms/CaptionFit.h"
#include "platform/forms/Guard.h"
#include "shell/MainForm.h"

TPasswordForm* PasswordForm = nullptr;

namespace {

constexpr int kRowHeight = 26;
constexpr int kWidth = 300;

struct ModeLayout {
    int caption;
    int labels[3];  // 0: row not shown
    int height;
};

// Indexed by Mode. Each height is the rows shown times kRowHeight plus 4, as in 2 * 26 + 4 = 56,
// so the rows not used lie below the form's lower edge.
constexpr ModeLayout kModes[3] = {
    {1501019, {1502019, 0, 0}, 30},
    {1501029, {1502029, 1502039, 0}, 56},
    {1501039, {1502049, 1502029, 1502039}, 82},
};

QString Q(int id) { return QString::fromStdString(LanguageText(id)); }

}  // namespace

TPasswordForm::TPasswordForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 0, kWidth, 3 * kRowHeight + 4);
    Row(0, Pass1Label, Pass1Edit);
    Row(1, Pass2Label, Pass2Edit);
    Row(2, Pass3Label, Pass3Edit);
    setFixedSize(kWidth, kModes[0].height);
}

void TPasswordForm::Row(int row, QLabel*& label, QLineEdit*& edit)
{
    const QString n = QString::number(row + 1);
    label = new QLabel(Panel1);
    label->setObjectName("Pass" + n + "Label");
    label->setGeometry(8, 6 + row * kRowHeight, 150, 16);
    edit = new QLineEdit(Panel1);
    edit->setObjectName("Pass" + n + "Edit");
    edit->setEchoMode(QLineEdit::Password);
    edit->setGeometry(160, 4 + row * kRowHeight, 132, 22);
    QLineEdit* e = edit;
    Bind(edit, &QLineEdit::returnPressed, this, [this, e] { PassEditEnter(e); });
}

void TPasswordForm::FormCreate()
{
    if (!MainForm) return;
    // Gives 2 when the form is cancelled, 1 when the password matches and 3 when it doesn't. The
    // edit is read after the form has closed, so its text must outlast the closing.
    MainForm->PasswordQuestion = [this] {
        Mode = 0;
        if (ShowModal() != mrOk) return 2;
        return Preferences.SecurityPrefs.CheckPassword(Pass1Edit->text().toStdString()) ? 1 : 3;
    };
}

void TPasswordForm::FormDestroy()
{
    // The callback holds this form's pointer and must not outlive it.
    if (MainForm) MainForm->PasswordQuestion = nullptr;
}

void TPasswordForm::FormShow()
{
    // A Mode above 2 gets the layout of mode 0, and only the first edit is enabled.
    const ModeLayout& m = kModes[Mode <= 2 ? Mode : 0];
    Pass1Edit->clear();
    Pass2Edit->clear();
    Pass3Edit->clear();
    Pass1Edit->setEnabled(true);
    Pass2Edit->setEnabled(Mode == 1 || Mode == 2);
    Pass3Edit->setEnabled(Mode == 2);
    SetCaption(LanguageText(m.caption));
    QLabel* labels[3] = {Pass1Label, Pass2Label, Pass3Label};
    for (int i = 0; i < 3; ++i) labels[i]->setText(m.labels[i] ? Q(m.labels[i]) : QString());
    // Sets the width back to kWidth as well, undoing what an earlier showing's fit added; it has
    // to come before FitCaptions.
    setFixedSize(kWidth, m.height);
    // The labels change with the mode, after the language's fit: a longer
    // label moves its edit over and widens the window now.
    FitCaptions(*this);
    Pass1Edit->setFocus();
}

void TPasswordForm::PassEditEnter(QLineEdit* edit)
{
    // Index of the mode's last edit: Enter there accepts, in an earlier one it moves on. In mode 1
    // the first edit passes the focus to the second, which ends with OK.
    const int last = Mode == 1 ? 1 : Mode == 2 ? 2 : 0;
    QLineEdit* edits[3] = {Pass1Edit, Pass2Edit, Pass3Edit};
    for (int i = 0; i < last; ++i)
        if (edit == edits[i]) {
            edits[i + 1]->setFocus();
            return;
        }
    if (edit == edits[last]) SetModalResult(mrOk);
}
