/*
 * Lets the user pick an open project window as output or ask for a new file. FormShow fills the
 * list from the window registry, the change handlers alter OutputName or CreateNew, and
 * UpdateControls derives the state of the controls from these two. The list holds names only, so
 * OkBtnClick turns the choice into a window in Output just before the dialog closes. OutputName
 * outlasts one showing, which lets the next one select the same project again.
 */
#include "camera/ChooseOutputForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/text/LanguageList.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TChooseOutputForm* ChooseOutputForm = nullptr;

namespace {

QString Text(int id) { return QString::fromStdString(LanguageText(id)); }

std::vector<TMDIChild*> ProjectWindows()
{
    // The registry's function may be unset; that counts as no open project.
    const auto& list = WindowRegistry.Main.ProjectWindows;
    return list ? list() : std::vector<TMDIChild*>();
}

}  // namespace

TChooseOutputForm::TChooseOutputForm()
{
    setObjectName("ChooseOutputForm");
    SetCaption("Output");
    OutputLabel = new QLabel("Available files:", this);
    OutputLabel->setObjectName("OutputLabel");
    OutputComboBox = new QComboBox(this);
    OutputComboBox->setObjectName("OutputComboBox");
    OutputComboBox->setMinimumWidth(320);
    CreateNewCheckBox = new QCheckBox("Create new file", this);
    CreateNewCheckBox->setObjectName("CreateNewCheckBox");
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(OutputLabel);
    layout->addWidget(OutputComboBox);
    layout->addWidget(CreateNewCheckBox);
    layout->addLayout(buttons);
    Bind(OutputComboBox, &QComboBox::activated, this, [this](int) { OutputComboBoxChange(); });
    Bind(CreateNewCheckBox, &QCheckBox::clicked, this, [this](bool) { CreateNewCheckBoxClick(); });
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) { OkBtnClick(); });
    QObject::connect(CancelBtn, &QPushButton::clicked, [this] { SetModalResult(mrCancel); });
}

void TChooseOutputForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::ChooseOutput, this, [this] { ApplyLanguage(); });
    CreateNew = false;
    OutputName.clear();
}

void TChooseOutputForm::FormShow()
{
    const std::vector<TMDIChild*> windows = ProjectWindows();
    const int n = int(windows.size());
    while (OutputComboBox->count() < n) OutputComboBox->addItem(QString());
    while (OutputComboBox->count() > n) OutputComboBox->removeItem(OutputComboBox->count() - 1);
    int index = -1;
    Output = nullptr;
    for (int i = 0; i < n; ++i) {
        const std::string& name = windows[std::size_t(i)]->FileName;
        OutputComboBox->setItemText(i, QString::fromStdString(name));
        // The loop runs on after a match, so of two windows with the same name the last one wins,
        // as in OkBtnClick.
        if (name == OutputName) {
            index = i;
            Output = windows[std::size_t(i)];
        }
    }
    // The project chosen last time has closed: no stale name is offered.
    if (index < 0) OutputName.clear();
    // An index of -1 leaves the box with nothing selected.
    OutputComboBox->setCurrentIndex(index);
    // Set anew at each showing: with no project open, a new file is the only choice left.
    CreateNew = n == 0;
    UpdateControls();
}

void TChooseOutputForm::UpdateControls()
{
    // setChecked does not emit clicked, so this does not call CreateNewCheckBoxClick again.
    CreateNewCheckBox->setChecked(CreateNew);
    OutputComboBox->setEnabled(!CreateNew && OutputComboBox->count() > 0);
    OkBtn->setEnabled(CreateNew || !OutputName.empty());
}

void TChooseOutputForm::OutputComboBoxChange()
{
    const std::string name = OutputComboBox->currentText().toStdString();
    // QComboBox::activated also comes when the user picks the current entry again.
    if (name == OutputName) return;
    OutputName = name;
    UpdateControls();
}

void TChooseOutputForm::CreateNewCheckBoxClick()
{
    if (CreateNewCheckBox->isChecked() == CreateNew) return;
    CreateNew = CreateNewCheckBox->isChecked();
    UpdateControls();
}

void TChooseOutputForm::OkBtnClick()
{
    // The window found by FormShow is dropped and looked up afresh by name among those open now.
    Output = nullptr;
    if (CreateNew) {
        if (WindowRegistry.Main.FileNew) Output = WindowRegistry.Main.FileNew();
        if (Output) OutputName = Output->FileName;
    } else {
        for (TMDIChild* window : ProjectWindows())
            if (window->FileName == OutputName) Output = window;
    }
    // Reached whether or not a window was found, so after mrOk Output can still be null, for
    // instance when FileNew is unset.
    SetModalResult(mrOk);
}

void TChooseOutputForm::ApplyLanguage()
{
    SetCaption(LanguageText(7200005));
    OkBtn->setText(Text(7201013));
    CancelBtn->setText(Text(7201023));
    OutputLabel->setText(Text(7210015));
    OutputComboBox->setToolTip(Text(7210016));
    CreateNewCheckBox->setText(Text(7210025));
}
