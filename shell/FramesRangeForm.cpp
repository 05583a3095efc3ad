/*
 * Asks for a run of frames in a modal dialog and keeps first frame and count consistent with the
 * length of the sequence. FormCreate publishes the dialog as a callback in WindowRegistry, which
 * copies the caller's values in, shows the form and copies them back on OK. While it is open, a
 * committed edit goes through AnyEditExit, which limits the value, adjusts the other one and
 * rewrites both fields. First is stored from 0 and shown from 1, so the conversions in ShowValues
 * and AnyEditExit must stay in step.
 */
#include "shell/FramesRangeForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "core/text/NumberFormat.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/forms/TitleBar.h"
#include "view/WindowRegistry.h"

TFramesRangeForm* FramesRangeForm = nullptr;

TFramesRangeForm::TFramesRangeForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    ClientPanel = new QWidget(this);
    ClientPanel->setObjectName("ClientPanel");
    FirstLabel = new QLabel("First Frame:", ClientPanel);
    FirstLabel->setGeometry(12, 14, 72, 16);
    CountLabel = new QLabel("Count:", ClientPanel);
    CountLabel->setGeometry(12, 42, 72, 16);
    FirstEdit = new QLineEdit(ClientPanel);
    FirstEdit->setObjectName("FirstEdit");
    FirstEdit->setGeometry(88, 10, 64, 22);
    CountEdit = new QLineEdit(ClientPanel);
    CountEdit->setObjectName("CountEdit");
    CountEdit->setGeometry(88, 38, 64, 22);
    FirstRangeLabel = new QLabel(ClientPanel);
    FirstRangeLabel->setObjectName("FirstRangeLabel");
    FirstRangeLabel->setGeometry(160, 14, 68, 16);
    CountRangeLabel = new QLabel(ClientPanel);
    CountRangeLabel->setObjectName("CountRangeLabel");
    CountRangeLabel->setGeometry(160, 42, 68, 16);
    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName("BottomPanel");
    OkBtn = new QPushButton("OK", BottomPanel);
    OkBtn->setObjectName("OkBtn");
    CancelBtn = new QPushButton("Cancel", BottomPanel);
    CancelBtn->setObjectName("CancelBtn");
    // Gives the panels and buttons their first positions, so it has to come after they are
    // created.
    FitToCaption();

    OnCommit(FirstEdit, [this] { AnyEditExit(FirstEdit); });
    OnCommit(CountEdit, [this] { AnyEditExit(CountEdit); });
    Bind(OkBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrOk); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TFramesRangeForm::FormCreate()
{
    First = 0;
    Count = 2;
    FrameCount = 2;
    // first and count go both ways: they are written back on OK and left as they were on any other
    // result. The lambda holds this, which is why FormDestroy must take it out of the registry.
    WindowRegistry.Main.FramesRange = [this](const std::string& caption, int& first, int& count, int frameCount) {
        SetCaption(caption);
        // The new caption may need another width, so the layout is redone after it is set. The
        // values below must be in place before ShowModal, since FormShow displays them.
        FitToCaption();
        First = first;
        Count = count;
        FrameCount = frameCount;
        if (ShowModal() != mrOk) return false;
        first = First;
        count = Count;
        return true;
    };
}

void TFramesRangeForm::FitToCaption()
{
    // As wide as the title needs, the buttons centred.
    const int width = std::max(232, TitleBarWidth(*this)), shift = (width - 232) / 2;
    // The buttons move by half of the width beyond 232. A title needing 300 pixels gives a shift
    // of 34, which puts them at 96 and 179.
    ClientPanel->setGeometry(0, 0, width, 72);
    BottomPanel->setGeometry(0, 72, width, 37);
    OkBtn->setGeometry(62 + shift, 6, 75, 25);
    CancelBtn->setGeometry(145 + shift, 6, 75, 25);
    setFixedSize(width, 109);
}

void TFramesRangeForm::FormDestroy() { WindowRegistry.Main.FramesRange = nullptr; }

void TFramesRangeForm::ShowValues()
{
    // Widened to 64 bits so that adding 1 cannot overflow.
    FirstEdit->setText(QString::number(std::int64_t(First) + 1));
    CountEdit->setText(QString::number(Count));
    // A stretch has at least two frames, so the last possible start is the one before the final
    // frame. With 100 frames the hints read 1 .. 99 and 2 .. 100.
    FirstRangeLabel->setText("1 .. " + QString::number(std::int64_t(FrameCount) - 1));
    CountRangeLabel->setText("2 .. " + QString::number(FrameCount));
}

// Limits the edited value first and then gives way with the other. With 10 frames, First 2 and
// Count 5, entering 9 as first frame stores index 8 and cuts Count to 2; entering 10 as count
// instead moves First to 0. Text that is not a number is refused before either value changes.
void TFramesRangeForm::AnyEditExit(QLineEdit* sender)
{
    int v = 0;
    if (sender != FirstEdit && sender != CountEdit) return;
    if (!TryTextToInt(sender->text().toStdString(), v)) return RefuseText(sender);
    if (sender == FirstEdit) {
        std::int64_t first = std::int64_t(v) - 1;
        // Upper bound first, so a sequence of fewer than two frames
        // still gives no negative index.
        if (first > std::int64_t(FrameCount) - 2) first = std::int64_t(FrameCount) - 2;
        if (first < 0) first = 0;
        if (Count + first > FrameCount) Count = std::int32_t(FrameCount - first);
        First = std::int32_t(first);
    } else {
        if (v < 2) v = 2;
        // The upper limit is applied last, so it wins over the minimum of 2 when the sequence is
        // shorter than that.
        if (v > FrameCount) v = FrameCount;
        if (std::int64_t(First) + v > FrameCount) First = FrameCount - v;
        Count = v;
    }
    // Also replaces what was typed by the value actually taken.
    ShowValues();
}
