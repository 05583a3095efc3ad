/*
 * Shows a small fixed-size dialog with one text field, whose committed text is kept in Name. A
 * commit copies the field into Name, then Name is written back to the field and decides whether OK
 * can be clicked. The two buttons only set the modal result.
 */
#include "analysis/RecordNameForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/text/LanguageList.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TRecordNameForm* RecordNameForm = nullptr;

TRecordNameForm::TRecordNameForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    NameLabel = new QLabel("Record name:", this);
    NameLabel->setObjectName("NameLabel");
    NameLabel->setGeometry(12, 12, 260, 16);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName("NameEdit");
    NameEdit->setGeometry(12, 30, 268, 22);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setGeometry(124, 64, 75, 25);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(205, 64, 75, 25);
    setFixedSize(292, 100);
    SetCaption("New record");

    OnCommit(NameEdit, [this] {
        // UpdateControls calls setText, which clears the modified flag, so a second commit of the
        // same text, such as leaving the field after Enter, does nothing.
        if (NameEdit->isModified()) NameEditExit();
    });
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrOk); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TRecordNameForm::ApplyLanguage()
{
    SetCaption(LanguageText(6400005));
    NameLabel->setText(QString::fromStdString(LanguageText(6401005)));
    NameEdit->setToolTip(QString::fromStdString(LanguageText(6401006)));
    OkBtn->setText(QString::fromStdString(LanguageText(6411003)));
    CancelBtn->setText(QString::fromStdString(LanguageText(6412003)));
}

void TRecordNameForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::RecordName, this, [this] { ApplyLanguage(); });
}

// The field is filled from Name on each showing, so text that was typed but not committed is
// dropped.
void TRecordNameForm::FormShow() { UpdateControls(); }

void TRecordNameForm::NameEditExit()
{
    Name = NameEdit->text().toStdString();
    UpdateControls();
}

void TRecordNameForm::UpdateControls()
{
    NameEdit->setText(QString::fromStdString(Name));
    // The test is on Name, so OK follows the last commit rather than each keystroke. A name made
    // only of spaces counts as not empty.
    OkBtn->setEnabled(!Name.empty());
}

// The focused edit's commit must not run while the window is being deleted.
