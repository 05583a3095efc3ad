/*
 * Builds a fixed-size dialog in code and gives WindowRegistry a callback that sets its texts in
 * the chosen language. The constructor starts with English captions, which ApplyLanguage replaces
 * when the callback runs. OK and Cancel end the dialog through its modal result.
 */
#include "shell/CustomToolBarForm.h"

#include <QPushButton>

#include "core/text/LanguageList.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TCustomToolBarForm* CustomToolBarForm = nullptr;

TCustomToolBarForm::TCustomToolBarForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    SetCaption("Toolbar Properties");
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 0, 469, 349);
    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    // Starts where Panel1 ends: 349 + 38 = 387, the fixed height of the form. The buttons are
    // children of this panel, so their coordinates count from its corner.
    Panel2->setGeometry(0, 349, 469, 38);
    OkBtn = new QPushButton("OK", Panel2);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setGeometry(222, 6, 75, 25);
    CancelBtn = new QPushButton("Cancel", Panel2);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(305, 6, 75, 25);
    ApplyBtn = new QPushButton("Apply", Panel2);
    ApplyBtn->setObjectName("ApplyBtn");
    ApplyBtn->setGeometry(388, 6, 75, 25);
    setFixedSize(469, 387);
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrOk); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TCustomToolBarForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::CustomToolBar, this, [this] { ApplyLanguage(); });
}

void TCustomToolBarForm::ApplyLanguage()
{
    SetCaption(LanguageText(3800005));
    OkBtn->setText(QString::fromStdString(LanguageText(3801013)));
    ApplyBtn->setText(QString::fromStdString(LanguageText(3801023)));
    CancelBtn->setText(QString::fromStdString(LanguageText(3801033)));
}
