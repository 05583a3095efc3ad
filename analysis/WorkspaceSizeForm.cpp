/*
 * Lets the user choose the width and height of the workspace, by a preset or by typing. The chosen
 * size lives in WorkspaceWidth and WorkspaceHeight, while Preset tells which radio button stands
 * for it. Radio clicks and typed edits change these fields first and then call UpdateControls,
 * which writes the fields back to the controls. Typed numbers go through ReadEdit, which refuses
 * text that is no whole number and clamps the rest.
 */
#include "analysis/WorkspaceSizeForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <charconv>

#include "core/text/LanguageList.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TWorkspaceSizeForm* WorkspaceSizeForm = nullptr;

namespace {

// The whole text as a whole number; false for anything else.
bool TextToInt(const QString& text, int& value)
{
    const std::string s = text.trimmed().toStdString();
    const char* end = s.data() + s.size();
    // from_chars takes a minus sign but no plus, and reports a number too large for int as an
    // error, so such text is refused and not clamped. "640.5" stops at the point, short of end,
    // and is refused too.
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end && !s.empty();
}

}  // namespace

TWorkspaceSizeForm::TWorkspaceSizeForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    for (int i = 0; i < WorkspacePresetCount; ++i) {
        const auto [w, h] = WorkspacePresets[std::size_t(i)];
        auto* b = new QRadioButton(QString("%1 x %2").arg(w).arg(h), this);
        b->setObjectName(QString("W%1RadioButton").arg(i + 1));
        // Four buttons to a column: i = 9 lands in column 2, row 1, at x = 236, y = 34.
        b->setGeometry(12 + (i / 4) * 112, 12 + (i % 4) * 22, 108, 20);
        WRadioButtons[std::size_t(i)] = b;
        // The clicked signal comes from the user's clicks and not from setChecked, so
        // UpdateControls can set the buttons without coming back here.
        Bind(b, &QRadioButton::clicked, this, [this, i](bool) { RadioButtonClick(i); });
    }
    WCustomRadioButton = new QRadioButton("Custom", this);
    WCustomRadioButton->setObjectName("WCustomRadioButton");
    WCustomRadioButton->setGeometry(12, 108, 108, 20);
    Bind(WCustomRadioButton, &QRadioButton::clicked, this, [this](bool) { RadioButtonClick(WorkspaceCustom); });
    WidthLabel = new QLabel("Width:", this);
    WidthLabel->setObjectName("WidthLabel");
    WidthLabel->setGeometry(124, 110, 50, 16);
    WidthEdit = new QLineEdit(this);
    WidthEdit->setObjectName("WidthEdit");
    WidthEdit->setGeometry(176, 106, 60, 22);
    HeightLabel = new QLabel("Height:", this);
    HeightLabel->setObjectName("HeightLabel");
    HeightLabel->setGeometry(240, 110, 50, 16);
    HeightEdit = new QLineEdit(this);
    HeightEdit->setObjectName("HeightEdit");
    HeightEdit->setGeometry(290, 106, 60, 22);
    OkBtn = new QPushButton("OK", this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setGeometry(194, 142, 75, 25);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(275, 142, 75, 25);
    setFixedSize(362, 178);
    SetCaption("Workspace size");

    OnCommit(WidthEdit, [this] { WidthEditExit(); });
    OnCommit(HeightEdit, [this] { HeightEditExit(); });
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) {
        // A size typed without leaving its edit counts too; both are read
        // before either edit is written again.
        ReadEdit(WidthEdit, WorkspaceWidth, WorkspaceMinWidth, WorkspaceMaxWidth);
        // The results are not looked at: text that is no number keeps the former size, and the
        // window still closes with mrOk.
        ReadEdit(HeightEdit, WorkspaceHeight, WorkspaceMinHeight, WorkspaceMaxHeight);
        UpdateControls();
        SetModalResult(mrOk);
    });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TWorkspaceSizeForm::ApplyLanguage()
{
    SetCaption(LanguageText(6600005));
    WidthLabel->setText(QString::fromStdString(LanguageText(6601005)));
    WidthEdit->setToolTip(QString::fromStdString(LanguageText(6601006)));
    HeightLabel->setText(QString::fromStdString(LanguageText(6601015)));
    HeightEdit->setToolTip(QString::fromStdString(LanguageText(6601016)));
    WCustomRadioButton->setText(QString::fromStdString(LanguageText(6602005)));
    OkBtn->setText(QString::fromStdString(LanguageText(6611003)));
    CancelBtn->setText(QString::fromStdString(LanguageText(6612003)));
}

void TWorkspaceSizeForm::FormCreate()
{
    // The callback holds this, so it may be called only while the window exists.
    WindowRegistry.SetLanguageWindow(LanguageWindow::WorkspaceSize, this, [this] { ApplyLanguage(); });
}

void TWorkspaceSizeForm::FormShow()
{
    // Worked out from the size at each showing, whatever button was chosen last.
    Preset = WorkspacePresetIndex(WorkspaceWidth, WorkspaceHeight);
    UpdateControls();
}

void TWorkspaceSizeForm::UpdateControls()
{
    // Qt ignores unchecking the checked button of an exclusive group; it goes off when another one
    // is checked.
    for (int i = 0; i < WorkspacePresetCount; ++i) WRadioButtons[std::size_t(i)]->setChecked(Preset == i);
    WCustomRadioButton->setChecked(Preset == WorkspaceCustom);
    const bool custom = Preset == WorkspaceCustom;
    WidthEdit->setEnabled(custom);
    HeightEdit->setEnabled(custom);
    WidthEdit->setText(QString::number(WorkspaceWidth));
    HeightEdit->setText(QString::number(WorkspaceHeight));
}

void TWorkspaceSizeForm::RadioButtonClick(int tag)
{
    if (tag != Preset) {
        Preset = tag;
        // Choosing the custom button keeps the present size as the start for typing.
        if (tag >= 0 && tag < WorkspacePresetCount)
            std::tie(WorkspaceWidth, WorkspaceHeight) = WorkspacePresets[std::size_t(tag)];
    }
    UpdateControls();
}

// Text that is no whole number leaves the size as it was.
bool TWorkspaceSizeForm::ReadEdit(QLineEdit* edit, int& value, int minimum, int maximum)
{
    int v = 0;
    if (!TextToInt(edit->text(), v)) return false;
    // With the width's limits of 640 and 6400, a typed 100 becomes 640 and 9000 becomes 6400.
    value = std::clamp(v, minimum, maximum);
    return true;
}

void TWorkspaceSizeForm::WidthEditExit()
{
    // Refused text returns before UpdateControls, which would overwrite it with the old number.
    if (!ReadEdit(WidthEdit, WorkspaceWidth, WorkspaceMinWidth, WorkspaceMaxWidth)) return RefuseText(WidthEdit);
    UpdateControls();
}

void TWorkspaceSizeForm::HeightEditExit()
{
    if (!ReadEdit(HeightEdit, WorkspaceHeight, WorkspaceMinHeight, WorkspaceMaxHeight)) return RefuseText(HeightEdit);
    // Shows the clamped height in place of the typed one.
    UpdateControls();
}

// The focused edit's commit must not run while the window is being deleted.
