/*
 * Edits one name and value pair in a modal dialog, working on member copies until OK. Execute
 * loads the copies and shows the window, FormShow puts them into the fields, and each commit reads
 * the fields back into the copies. The caller's strings are written only after the dialog closes
 * with OK.
 */
#include "analysis/RecordParamEditForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TRecordParamEditForm* RecordParamEditForm = nullptr;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TRecordParamEditForm::TRecordParamEditForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    NameLabel = new QLabel("Name:", this);
    NameLabel->setObjectName("NameLabel");
    NameLabel->setGeometry(8, 8, 300, 16);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName("NameEdit");
    NameEdit->setGeometry(8, 26, 330, 22);
    ValueLabel = new QLabel("Value:", this);
    ValueLabel->setObjectName("ValueLabel");
    ValueLabel->setGeometry(8, 56, 300, 16);
    ValueEdit = new QLineEdit(this);
    ValueEdit->setObjectName("ValueEdit");
    ValueEdit->setGeometry(8, 74, 330, 22);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setGeometry(182, 108, 75, 25);
    // Enter in either field takes the parameter.
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(263, 108, 75, 25);
    setFixedSize(346, 142);
    SetCaption("Parameter");

    for (QLineEdit* edit : {NameEdit, ValueEdit}) OnCommit(edit, [this] { AnyEditExit(); });
    // OK follows the name as it is typed, so it can be clicked at once.
    Bind(NameEdit, &QLineEdit::textEdited, this,
         [this](const QString& text) { OkBtn->setEnabled(!text.isEmpty()); });
    // The click reads both fields itself, so text that has not been committed yet is included. The
    // enabled state is tested afterwards because that read ends in RefreshControls, which disables
    // OK when the name is empty.
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) {
        AnyEditExit();
        if (OkBtn->isEnabled()) SetModalResult(mrOk);
    });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
    Bind(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, [this] { SetModalResult(mrCancel); });
}

void TRecordParamEditForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::RecordParamEdit, this, [this] { ApplyLanguage(); });
}

// The members must be set before ShowModal, since the fields are filled from them when the window
// shows. With nameEditable false the name should not be empty: OK would stay disabled and the
// dialog could only be cancelled.
bool TRecordParamEditForm::Execute(std::string& name, std::string& value, bool nameEditable)
{
    Name = name;
    Value = value;
    NameEditable = nameEditable;
    if (ShowModal() != mrOk) return false;
    name = Name;
    value = Value;
    return true;
}

void TRecordParamEditForm::ApplyLanguage()
{
    SetCaption(LanguageText(6800005));
    NameLabel->setText(Q(LanguageText(6801005)));
    NameEdit->setToolTip(Q(LanguageText(6801006)));
    ValueLabel->setText(Q(LanguageText(6802005)));
    ValueEdit->setToolTip(Q(LanguageText(6802006)));
    OkBtn->setText(Q(LanguageText(6811003)));
    CancelBtn->setText(Q(LanguageText(6812004)));
}

void TRecordParamEditForm::FormShow()
{
    // A disabled field cannot take the keyboard focus, so with a locked name typing starts in the
    // value.
    NameEdit->setEnabled(NameEditable);
    (NameEditable ? NameEdit : ValueEdit)->setFocus();
    RefreshControls();
}

void TRecordParamEditForm::RefreshControls()
{
    WriteLog("RecordParamEditForm->RefreshControls()");
    NameEdit->setText(Q(Name));
    ValueEdit->setText(Q(Value));
    OkBtn->setEnabled(!Name.empty());
}

// Both fields are read before RefreshControls, because it writes both back. Storing only the field
// being left would overwrite new text in the other one with its old value.
void TRecordParamEditForm::AnyEditExit()
{
    Name = NameEdit->text().toStdString();
    Value = ValueEdit->text().toStdString();
    RefreshControls();
}

