/*
 * Edits the seven switches that say which actions ask for the password. FormShow takes a working
 * copy of the settings, the boxes change only that copy, and Refresh shows it. OK writes the copy
 * back after the present password was entered correctly or, where none exists, a first one was
 * set. Cancel just closes, so the stored settings stay as they were.
 */
#include "shell/SecurityForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/forms/Guard.h"
#include "shell/PasswordForm.h"
#include "view/WindowRegistry.h"

TSecurityForm* SecurityForm = nullptr;

namespace {

// The switches in box order.
constexpr byte SecurityPrefs::*kSwitches[7] = {
    &SecurityPrefs::AskOnRun,   &SecurityPrefs::AskOnNew,    &SecurityPrefs::AskOnOpen,
    &SecurityPrefs::AskOnSave,  &SecurityPrefs::AskOnPrint,  &SecurityPrefs::AskOnExport,
    &SecurityPrefs::AskOnStartScan};
// Names, texts and switches share one index, so the three tables must keep the same order.
constexpr const char* kBoxNames[7] = {"Run1CB", "New1CB", "Open1CB", "Save1CB", "Print1CB", "Export1CB", "StartScan1CB"};
constexpr int kBoxTexts[7] = {1302015, 1302025, 1302035, 1302045, 1302055, 1302065, 1302075};

void Stop(int id) { Services().Messages().MessageBox(LanguageText(id), "QUIRN", MB_OK | MB_ICONSTOP); }

}  // namespace

TSecurityForm::TSecurityForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    SetCaption("Security");
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 0, 380, 164);
    Notebook = new QWidget(Panel1);
    Notebook->setObjectName("Notebook");
    Notebook->setGeometry(8, 8, 364, 150);
    for (int i = 0; i < 7; ++i) {
        boxes_[i] = new QCheckBox(Notebook);
        boxes_[i]->setObjectName(kBoxNames[i]);
        boxes_[i]->setGeometry(8, 6 + 20 * i, 348, 18);
        // Each handler captures its own box pointer, by which AnyCBClick finds the switch.
        QCheckBox* box = boxes_[i];
        Bind(box, &QCheckBox::clicked, this, [this, box](bool) { AnyCBClick(box); });
    }
    // The named members point to the same boxes as the array and must follow its order.
    Run1CB = boxes_[0];
    New1CB = boxes_[1];
    Open1CB = boxes_[2];
    Save1CB = boxes_[3];
    Print1CB = boxes_[4];
    Export1CB = boxes_[5];
    StartScan1CB = boxes_[6];
    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(0, 164, 380, 38);
    OkBtn = new QPushButton("OK", Panel2);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setGeometry(210, 6, 75, 25);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", Panel2);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(293, 6, 75, 25);
    setFixedSize(380, 202);

    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) { OkBtnClick(); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TSecurityForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::Security, this, [this] { ApplyLanguage(); });
    Refreshing = false;
}

void TSecurityForm::ApplyLanguage()
{
    SetCaption(LanguageText(1300005));
    OkBtn->setText(QString::fromStdString(LanguageText(1301013)));
    CancelBtn->setText(QString::fromStdString(LanguageText(1301023)));
    for (int i = 0; i < 7; ++i) boxes_[i]->setText(QString::fromStdString(LanguageText(kBoxTexts[i])));
    Notebook->setToolTip(QString::fromStdString(LanguageText(1303016)));
}

void TSecurityForm::FormShow()
{
    // A fresh copy at each showing drops whatever a cancelled visit had changed.
    Security = Preferences.SecurityPrefs;
    Refresh();
}

void TSecurityForm::Refresh()
{
    WriteLog("SecurityForm->Refresh()");
    Refreshing = true;
    for (int i = 0; i < 7; ++i) boxes_[i]->setChecked(Security.*kSwitches[i] != 0);
    Refreshing = false;
}

// Flips the switch in the copy, any value but 0 becoming 0, and then sets the boxes from the copy,
// which has the last word on what is shown.
void TSecurityForm::AnyCBClick(QCheckBox* box)
{
    if (Refreshing) return;
    for (int i = 0; i < 7; ++i)
        if (boxes_[i] == box) Security.*kSwitches[i] = Security.*kSwitches[i] ? 0 : 1;
    Refresh();
}

// Each early return leaves this dialog open with the changed switches kept in the copy, so the
// user can press OK again.
void TSecurityForm::OkBtnClick()
{
    if (!PasswordForm) return;
    if (Security.HasPassword()) {
        PasswordForm->Mode = 0;
        if (PasswordForm->ShowModal() != mrOk) return;
        // Compares with the stored settings, not with the working copy.
        if (!Preferences.SecurityPrefs.CheckPassword(PasswordForm->Pass1Edit->text().toStdString())) {
            Stop(1304019);
            return;
        }
    } else {
        // Without a password the switches would have nothing to ask for, so one has to be set
        // before they are stored.
        PasswordForm->Mode = 1;
        if (PasswordForm->ShowModal() != mrOk) return;
        AnsiString typed = PasswordForm->Pass1Edit->text().toStdString();
        const AnsiString confirmation = PasswordForm->Pass2Edit->text().toStdString();
        // Lengths are counted in bytes, as the stored field holds them.
        if (typed != confirmation) return Stop(1304029);
        // Letters outside ASCII take several bytes in UTF-8, so three "é" already make 6.
        if (typed.size() < 6) return Stop(1304039);
        if (typed.size() > std::size_t(SecurityPrefs::MaxPasswordLength)) return Stop(1304049);
        Security.SetPassword(typed);
    }
    // Replaces the settings as a whole, switches and a newly set password together.
    Preferences.SecurityPrefs = Security;
    SetModalResult(mrOk);
}
