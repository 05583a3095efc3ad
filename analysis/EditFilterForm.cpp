/*
 * Edits the user filter kernels as a grid of 25 weight boxes, one kernel at a time. FormCreate
 * puts a callback into WindowRegistry.Main; calling it copies the caller's kernels into Kernels,
 * shows the dialog modally and copies them back on mrOk. Kernels holds the state, the boxes only
 * show it: a committed box is written to the kernel chosen in FilterCB, and Refresh then sets the
 * boxes again from there.
 */
#include "analysis/EditFilterForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "analysis/IntegerText.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NameTables.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TEditFilterForm* EditFilterForm = nullptr;

namespace {

constexpr int kCell = 40;
constexpr int kRowHeight = 24;
constexpr const char* kHeadings[5] = {"-2", "-1", "0", "1", "2"};

// Keeps the choice across the refill. The box is still empty when the constructor calls this, so
// index is -1 and nothing ends up selected, which FormShow takes as the first showing.
void FillUserNames(QComboBox* box)
{
    const int index = box->currentIndex();
    const QSignalBlocker quiet(box);
    box->clear();
    // The user kernels' names start at entry 8 of FilterNames, so kernel 2 shows entry 10.
    for (int type = 8; type < 8 + TEditFilterForm::KernelCount; ++type) box->addItem(QString::fromUtf8(FilterNames[type]));
    box->setCurrentIndex(index);
}

}  // namespace

TEditFilterForm::TEditFilterForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    FilterLabel = new QLabel("Filter:", this);
    FilterLabel->setObjectName("FilterLabel");
    FilterLabel->setGeometry(12, 14, 48, 16);
    FilterCB = new QComboBox(this);
    FilterCB->setObjectName("FilterCB");
    FilterCB->setGeometry(64, 10, 190, 22);
    FillUserNames(FilterCB);

    MatrixPanel = new QWidget(this);
    MatrixPanel->setObjectName("MatrixPanel");
    MatrixPanel->setGeometry(12, 42, 6 * kCell + 8, 6 * kRowHeight + 8);
    for (int i = 0; i < 5; ++i) {
        auto* column = new QLabel(kHeadings[i], MatrixPanel);
        column->setAlignment(Qt::AlignCenter);
        column->setGeometry(kCell * (i + 1), 0, kCell - 4, kRowHeight - 4);
        auto* row = new QLabel(kHeadings[i], MatrixPanel);
        row->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->setGeometry(0, kRowHeight * (i + 1), kCell - 8, kRowHeight - 4);
    }
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column) {
            const int tag = 5 * row + column;
            auto* e = new QLineEdit(MatrixPanel);
            // The name puts the column first, the tag the row: row 1, column 2 is tag 7 and
            // K21Edit.
            e->setObjectName(QString("K%1%2Edit").arg(column).arg(row));
            e->setAlignment(Qt::AlignRight);
            e->setGeometry(kCell * (column + 1), kRowHeight * (row + 1), kCell - 4, kRowHeight - 4);
            Edits[tag] = e;
            OnCommit(e, [this, e, tag] {
                // setText clears the modified flag, so only a box the user has typed in since the
                // last Refresh is committed.
                if (e->isModified()) AnyEditExit(tag);
            });
        }

    auto button = [this](const char* name, const char* text, int x) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setGeometry(x, 6 * kRowHeight + 60, 80, 25);
        return b;
    };
    OkBtn = button("OkBtn", "OK", 12);
    ClearBtn = button("ClearBtn", "Clear", 100);
    CancelBtn = button("CancelBtn", "Cancel", 188);
    setFixedSize(280, 6 * kRowHeight + 96);
    SetCaption("Filter Matrix");

    // activated comes from the user's choice, not from setCurrentIndex, so code that calls Select
    // must call Refresh itself.
    Bind(FilterCB, &QComboBox::activated, this, [this](int) { Refresh(); });
    Bind(ClearBtn, &QPushButton::clicked, this, [this](bool) { ClearBtnClick(); });
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) {
        // A weight typed without Enter counts as well.
        for (int tag = 0; tag < FilterKernel::Size; ++tag)
            if (Edits[tag]->isModified()) AnyEditExit(tag);
        SetModalResult(mrOk);
    });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TEditFilterForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::EditFilter, this, [this] { ApplyLanguage(); });
    // The settings dialog edits the kernels of its working copy here.
    WindowRegistry.Main.EditFilterKernels = [this](FilterKernel (&kernels)[TPreferences::UserFilterCount]) {
        std::copy(std::begin(kernels), std::end(kernels), Kernels);
        if (ShowModal() != mrOk) return false;
        // Reached only on mrOk; after any other result the caller's kernels are as they were.
        std::copy(std::begin(Kernels), std::end(Kernels), kernels);
        return true;
    };
}

// The callback captures this form, so it must not outlive it.
void TEditFilterForm::FormDestroy() { WindowRegistry.Main.EditFilterKernels = nullptr; }

void TEditFilterForm::FormShow()
{
    // Later showings keep the kernel chosen last.
    if (FilterCB->currentIndex() < 0) Select(0);
    Refresh();
}

// With nothing selected the index is -1, which the clamp turns into kernel 0, so the result can
// always index Kernels.
int TEditFilterForm::Selected() const { return std::clamp(FilterCB->currentIndex(), 0, KernelCount - 1); }

void TEditFilterForm::Select(int kernel)
{
    const QSignalBlocker quiet(FilterCB);
    FilterCB->setCurrentIndex(std::clamp(kernel, 0, KernelCount - 1));
}

void TEditFilterForm::ApplyLanguage()
{
    SetCaption(LanguageText(1700005));
    OkBtn->setText(QString::fromStdString(LanguageText(1701013)));
    ClearBtn->setText(QString::fromStdString(LanguageText(1701023)));
    CancelBtn->setText(QString::fromStdString(LanguageText(1701033)));
    FilterLabel->setText(QString::fromStdString(LanguageText(1702015)));
    FilterCB->setToolTip(QString::fromStdString(LanguageText(1702016)));
    MatrixPanel->setToolTip(QString::fromStdString(LanguageText(1702026)));
    FillUserNames(FilterCB);
}

void TEditFilterForm::Refresh()
{
    WriteLog("EditFilterForm->Refresh()");
    const FilterKernel& kernel = Kernels[Selected()];
    for (int tag = 0; tag < FilterKernel::Size; ++tag) Edits[tag]->setText(QString::number(kernel.Weights[tag]));
}

// Text that is no integer is refused and the kernel keeps its weight. A number out of range is
// clamped: 250 is stored as 100, and Refresh shows that 100 in the box.
void TEditFilterForm::AnyEditExit(int tag)
{
    if (tag < 0 || tag >= FilterKernel::Size) return;
    int value = 0;
    if (!TryIntegerText(Edits[tag]->text().toStdString(), value)) return RefuseText(Edits[tag]);
    Kernels[Selected()].Weights[tag] = std::clamp(value, MinWeight, MaxWeight);
    Refresh();
}

// Resets only the kernel shown; the others keep their weights, and Cancel still discards the
// reset.
void TEditFilterForm::ClearBtnClick()
{
    Kernels[Selected()] = FilterKernel();
    Refresh();
}
