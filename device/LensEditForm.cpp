/*
 * Lets the user pick a preset lens or type a name. LensIndex holds the choice while the window is
 * open: FormShow derives it from LensName, a click replaces it, and RefreshControls brings the
 * buttons, the edit and OK into line with it. LensName changes on OK alone, so Cancel leaves the
 * name handed in.
 */
#include "device/LensEditForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/forms/Guard.h"

TLensEditForm* LensEditForm = nullptr;

TLensEditForm::TLensEditForm()
{
    setObjectName("LensEditForm");
    SetCaption("Lens Edit");
    Lens1RadioButton = new QRadioButton("35mm F/1", this);
    Lens2RadioButton = new QRadioButton("60mm F/1.1", this);
    Lens3RadioButton = new QRadioButton("18mm F/1", this);
    Lens4RadioButton = new QRadioButton(this);
    LensNameEdit = new QLineEdit(this);
    OkBtn = new QPushButton("OK", this);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    // The buttons are checked from LensIndex alone, also none of them.
    for (QRadioButton* b : {Lens1RadioButton, Lens2RadioButton, Lens3RadioButton, Lens4RadioButton})
        b->setAutoExclusive(false);

    auto* grid = new QGridLayout;
    grid->addWidget(Lens1RadioButton, 0, 0, 1, 2);
    grid->addWidget(Lens2RadioButton, 1, 0, 1, 2);
    grid->addWidget(Lens3RadioButton, 2, 0, 1, 2);
    grid->addWidget(Lens4RadioButton, 3, 0);
    grid->addWidget(LensNameEdit, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    for (int tag = 0; tag < 4; ++tag)
        QObject::connect(Button(tag), &QRadioButton::clicked, [this, tag] {
            RunGuarded([this, tag] { AnyRadioButtonClick(tag); });
        });
    QObject::connect(OkBtn, &QPushButton::clicked, [this] { RunGuarded([this] { OkBtnClick(); }); });
    QObject::connect(CancelBtn, &QPushButton::clicked, [this] { SetModalResult(mrCancel); });
}

QRadioButton* TLensEditForm::Button(int tag) const
{
    // The position here is the tag that LensIndex holds. The tag is not checked, so it must be
    // 0..3.
    QRadioButton* const buttons[] = {Lens1RadioButton, Lens2RadioButton, Lens3RadioButton, Lens4RadioButton};
    return buttons[tag];
}

void TLensEditForm::FormShow()
{
    // Starts at 3, so a name that equals no caption goes to the edit: "60mm F/1.1" gives 1, "Lens
    // Name" stays at 3.
    LensIndex = 3;
    for (int tag = 0; tag < 3; ++tag)
        if (Button(tag)->text().toStdString() == LensName) LensIndex = tag;
    if (LensIndex == 3) LensNameEdit->setText(QString::fromStdString(LensName));
    RefreshControls();
}

void TLensEditForm::RefreshControls()
{
    // A click on the checked button would uncheck it, as auto-exclusion is off; this checks it
    // again. setChecked emits no clicked signal, so the handler is not entered again.
    for (int tag = 0; tag < 4; ++tag) Button(tag)->setChecked(LensIndex == tag);
    LensNameEdit->setEnabled(LensIndex == 3);
    OkBtn->setEnabled(LensIndex >= 0);
}

void TLensEditForm::AnyRadioButtonClick(int tag)
{
    if (LensIndex != tag) LensIndex = tag;
    RefreshControls();
}

void TLensEditForm::OkBtnClick()
{
    if (LensIndex < 0 || LensIndex > 3) return;
    // A preset's caption is the stored name, so changing a caption makes names stored earlier fall
    // to the edit in FormShow.
    LensName = (LensIndex == 3 ? LensNameEdit->text() : Button(LensIndex)->text()).toStdString();
    SetModalResult(mrOk);
}
