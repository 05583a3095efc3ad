/*
 * Lets the user name one bad line by its number and as a row or a column, and keeps the choice in
 * Line and LineType for the caller. The image size must be set before the form is shown, since a
 * typed number and a change of type are both clamped to it. Accepted input goes into the fields
 * first, and RefreshControls() then writes them back to the widgets.
 */
#include "device/AddBadLineForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "core/text/NumberFormat.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/forms/TitleBar.h"

TAddBadLineForm* AddBadLineForm = nullptr;

TAddBadLineForm::TAddBadLineForm()
{
    setObjectName("AddBadLineForm");
    SetCaption("Add Bad Line");
    auto* box = new QGroupBox("Bad Line:", this);
    LineEdit = new QLineEdit(box);
    TypeRowRadioButton = new QRadioButton("Row (Horizontal Line)", box);
    TypeColumnRadioButton = new QRadioButton("Column (Vertical Line)", box);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");

    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel("Line:", box));
    line->addWidget(LineEdit);
    auto* inBox = new QVBoxLayout(box);
    inBox->addLayout(line);
    inBox->addWidget(TypeRowRadioButton);
    inBox->addWidget(TypeColumnRadioButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    setMinimumWidth(TitleBarWidth(*this));

    OnCommit(LineEdit, [this] { LineEditExit(); });
    // Qt emits clicked for the user's clicks but not for setChecked(), so RefreshControls() does
    // not come back here.
    QObject::connect(TypeRowRadioButton, &QRadioButton::clicked, [this] { RunGuarded([this] { AnyRadioButtonClick(0); }); });
    QObject::connect(TypeColumnRadioButton, &QRadioButton::clicked,
                     [this] { RunGuarded([this] { AnyRadioButtonClick(1); }); });
    QObject::connect(OkBtn, &QPushButton::clicked, [this] { RunGuarded([this] { OkBtnClick(); }); });
    QObject::connect(CancelBtn, &QPushButton::clicked, [this] { SetModalResult(mrCancel); });
}

void TAddBadLineForm::FormShow() { RefreshControls(); }

void TAddBadLineForm::RefreshControls()
{
    TypeRowRadioButton->setChecked(LineType == 0);
    TypeColumnRadioButton->setChecked(LineType == 1);
    LineEdit->setText(QString::number(Line));
}

// Never below 0, also for an image without lines: the caller refuses a line
// outside its image.
void TAddBadLineForm::ClampLine(int line)
{
    // Rows are limited by the height and columns by the width: at 640 by 480 the last row is 479
    // and the last column 639.
    const int last = (LineType == 0 ? ImageHeight : ImageWidth) - 1;
    Line = std::max(0, std::min(line, last));
}

void TAddBadLineForm::LineEditExit()
{
    int n = 0;
    // Text that is not a whole number leaves Line as it was.
    if (!TryTextToInt(LineEdit->text().toStdString(), n)) return RefuseText(LineEdit);
    ClampLine(n);
    RefreshControls();
}

void TAddBadLineForm::AnyRadioButtonClick(byte type)
{
    if (LineType != type) {
        LineType = type;
        // The other type has another limit: column 600 turned into a row of a 640 by 480 image
        // becomes 479.
        ClampLine(Line);
    }
    RefreshControls();
}

void TAddBadLineForm::OkBtnClick()
{
    // Read before closing, so that a valid number typed but not yet committed still reaches Line.
    LineEditExit();
    SetModalResult(mrOk);
}
