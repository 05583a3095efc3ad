// The project window's thermogram view: the page with its paint box and
// sequence bar, the image pipeline's steps, statistics, sequence playback,
// the mouse read-out and drag, resize and the Esc key.
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QTableWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "core/thermal/TempBuffer.h"
#include "platform/base/Clock.h"
#include "platform/base/Numeric.h"
#include "platform/forms/Guard.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Services.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/Overlays.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QToolButton* SequenceButton(QWidget* parent, const char* name, const char* glyph)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(glyph);
    button->setAutoRaise(true);
    // The height of 23 and the bar's margins of 2 above and below fill the 27 pixels given to
    // Panel2, so these numbers change together.
    button->setFixedSize(25, 23);
    return button;
}

QLabel* SequencePanel(QWidget* parent, const char* name, int width)
{
    auto* panel = new QLabel(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    // Fixed in size, so that the text that changes with every frame of
    // playback asks no new layout of the bar (ShowPanelText widens it).
    panel->setFixedSize(width, 23);
    return panel;
}

// Shows the text and widens the panel if it no longer fits. The width never shrinks again here: a
// panel of 80 whose text needs 92 becomes 92 and stays so for shorter texts, which keeps the bar
// from jumping during playback. An unchanged text returns early and costs nothing.
void ShowPanelText(QLabel* panel, const QString& text)
{
    if (panel->text() == text) return;
    panel->setText(text);
    // Asked after setText, so that the hint is that of the new text. setFixedWidth sets minimum
    // and maximum alike, which is why maximumWidth() gives the present fixed width.
    const int needed = panel->sizeHint().width();
    if (needed > panel->maximumWidth()) panel->setFixedWidth(needed);
}

}  // namespace

// Builds the page from top to bottom: paint box, row of display types, sequence bar. Only the
// paint box has a stretch factor, so it takes all the height that the two fixed rows leave.
void TMDIChild::BuildScanPage()
{
    auto* layout = new QVBoxLayout(ScanPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ScanPaintBox = new TPaintBox(ScanPage);
    ScanPaintBox->setObjectName("ScanPaintBox");
    ScanPaintBox->setCursor(Qt::CrossCursor);
    // Without tracking, Qt sends moves only while a button is held, and the read-out and the
    // hovered area need them at other times too.
    ScanPaintBox->setMouseTracking(true);
    ScanPaintBox->installEventFilter(this);
    ScanPaintBox->OnPaint = [this] { ScanPaintBoxPaint(); };
    layout->addWidget(ScanPaintBox, 1);

    ServiceImagePanel = new QWidget(ScanPage);
    ServiceImagePanel->setObjectName("ServiceImagePanel");
    ServiceImagePanel->setFixedHeight(21);
    auto* types = new QHBoxLayout(ServiceImagePanel);
    types->setContentsMargins(4, 0, 4, 0);
    const char* const captions[6] = {"Temp", "N1P", "N2P", "RAW", "REF", "RAW-REF+4096"};
    // The tag is the value kept in DisplayType, and the captions stand in the same order as the
    // enabled array in RefreshSequenceBar; a change to one needs the other. Object names count
    // from 1, so tag 0 is ImageDisplayType1RB.
    for (int tag = 0; tag < 6; ++tag) {
        auto* button = new QRadioButton(captions[tag], ServiceImagePanel);
        button->setObjectName(QString("ImageDisplayType%1RB").arg(tag + 1));
        ImageDisplayTypeRB[tag] = button;
        types->addWidget(button);
        // clicked comes only from the user. RefreshSequenceBar calls setChecked, which emits
        // toggled but not clicked, so a refresh does not come back as a new choice.
        Bind(button, &QRadioButton::clicked, this, [this, tag](bool) { ImageDisplayTypeRBClick(tag); });
    }
    types->addStretch(1);
    layout->addWidget(ServiceImagePanel);

    Panel2 = new QWidget(ScanPage);
    Panel2->setObjectName("Panel2");
    Panel2->setFixedHeight(27);
    // Whatever the controls need: FitSequenceBar drops those that do not fit.
    Panel2->setMinimumWidth(2 * (23 + 1) + 24 + 4);
    auto* bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    // The buttons and the frame texts each get a panel of their own, so that RefreshSequenceBar
    // can show or hide them as a group.
    SeqButtonsPanel = new QWidget(Panel2);
    SeqButtonsPanel->setObjectName("SeqButtonsPanel");
    auto* buttons = new QHBoxLayout(SeqButtonsPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    SeqStopBtn = SequenceButton(SeqButtonsPanel, "SeqStopBtn", "\u25A0");
    SeqPlayBtn = SequenceButton(SeqButtonsPanel, "SeqPlayBtn", "\u25B6");
    SeqSpeedFreqCB = new QComboBox(SeqButtonsPanel);
    SeqSpeedFreqCB->setObjectName("SeqSpeedFreqCB");
    SeqSpeedFreqCB->setMinimumWidth(90);
    buttons->addWidget(SeqStopBtn);
    buttons->addWidget(SeqPlayBtn);
    buttons->addWidget(SeqSpeedFreqCB);
    SeqFramePanel = new QWidget(Panel2);
    SeqFramePanel->setObjectName("SeqFramePanel");
    auto* frames = new QHBoxLayout(SeqFramePanel);
    frames->setContentsMargins(0, 0, 0, 0);
    frames->setSpacing(2);
    SeqPosPanel = SequencePanel(SeqFramePanel, "SeqPosPanel", 80);
    SeqTimePanel = SequencePanel(SeqFramePanel, "SeqTimePanel", 100);
    frames->addWidget(SeqPosPanel);
    frames->addWidget(SeqTimePanel);
    // Has to come before the lines below, which use SeqPaintBox and SeqScrollPanel.
    BuildSequenceScroll(Panel2);
    SeqPaintBox->installEventFilter(this);
    Panel2->installEventFilter(this);
    bar->addWidget(SeqButtonsPanel);
    // The only stretch in the bar: the scroll panel takes the width that the two outer groups
    // leave, and all of it when they are hidden.
    bar->addWidget(SeqScrollPanel, 1);
    bar->addWidget(SeqFramePanel);
    layout->addWidget(Panel2);

    Bind(SeqPlayBtn, &QToolButton::clicked, this, [this](bool) { VImageSequencePlayItemClick(); });
    Bind(SeqStopBtn, &QToolButton::clicked, this, [this](bool) { VImageSequenceStopItemClick(); });
    // activated is sent for a choice by the user, not for setCurrentIndex, so showing the current
    // speed does not set it again.
    Bind(SeqSpeedFreqCB, &QComboBox::activated, this, [this](int) { SeqSpeedFreqCBChange(); });
}

// Only std::exception and types derived from it are turned into the failed state; anything else
// thrown goes on to the caller.
void TMDIChild::CreateView()
{
    try {
        AllocateView();
    } catch (const std::exception&) {
        // The window still opens far enough to close itself at its first show.
        WindowState = wsFailed;
        Services().Messages().MessageBox(LanguageText(9920019), "QUIRN", MB_OK | MB_ICONSTOP);
    }
}

void TMDIChild::ApplyViewLanguage()
{
    // Clearing and refilling move the current index, so signals stay blocked until the method
    // returns. Afterwards the first item is current; RefreshSequenceBar puts the mark back on
    // SpeedItem().
    const QSignalBlocker quiet(SeqSpeedFreqCB);
    SeqSpeedFreqCB->clear();
    for (const std::string& text : PlaybackSpeedTexts(LanguageText(9920609), LanguageText(9920619)))
        SeqSpeedFreqCB->addItem(Q(text));
}

// ---- the pipeline's steps on this window's selected thermogram

void TMDIChild::RefreshTempBuffer() { TThermogramView::RefreshTempBuffer(GetSelectedRecord()); }

// Hands the selected record to the TThermogramView step of the same name. The qualified name is
// needed, as this class's own method hides the other.
void TMDIChild::RefreshImageBitmap() { TThermogramView::RefreshImageBitmap(GetSelectedRecord()); }

// The bitmap is made for the paint box's present size, so this step has to run again whenever that
// size changes.
void TMDIChild::RefreshViewBitmap()
{
    TThermogramView::RefreshViewBitmap(GetSelectedRecord(), ScanPaintBox->Width(), ScanPaintBox->Height());
}

void TMDIChild::RefreshView() { TThermogramView::RefreshView(GetSelectedRecord(), ScanPaintBox->Canvas()); }

// Draws the common overlays first and the hovered area after them, so that its handles lie on top.
// The hovered area is looked up only while the window is idle.
void TMDIChild::RefreshOverlays()
{
    VQuirnRecord* record = GetSelectedRecord();
    TThermogramView::RefreshOverlays(record, ScanPaintBox->Canvas());
    // The handles of the area under the mouse, the one nearest marked.
    const VArea* hovered = record && WindowState == wsIdle ? record->Areas.GetArea(HoverArea) : nullptr;
    // hovered can be set only when there is a record, so this test covers both pointers.
    if (hovered && record->GetCurrentFrame()) {
        const ViewGeometry g = Geometry(record);
        // Areas are indexed from 0 but labelled from 1: HoverArea 0 is drawn as "1".
        DrawArea(ScanPaintBox->Canvas(), &g.Dest, &g.Source, hovered, std::to_string(HoverArea + 1),
                 HoverArea == record->Areas.Selected, HoverHandle, ValueUnit());
    }
}

void TMDIChild::RefreshToolWindows() { WindowRegistry.RefreshRecordWindows(); }

// Brings the bar and the display type buttons in line with the record and the window state.
// Without a record everything stays as it was; with fewer than two frames the buttons and frame
// texts are hidden.
void TMDIChild::RefreshSequenceBar()
{
    const VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    const int count = record->Frames.GetCount();
    const VFrame* frame = record->GetCurrentFrame();
    const bool sequence = count >= 2;
    const bool playing = WindowState == wsPlaying;
    // isVisibleTo tells whether the panel would show if Panel2 did. isVisible would be false for
    // every panel while the window itself is hidden, and the comparison would then be wrong.
    for (QWidget* panel : {SeqButtonsPanel, SeqFramePanel})
        if (panel->isVisibleTo(Panel2) != sequence) panel->setVisible(sequence);
    if (sequence) {
        SeqPlayBtn->setEnabled(!playing);
        SeqStopBtn->setEnabled(playing);
        SeqSpeedFreqCB->setEnabled(!playing);
        const QSignalBlocker quiet(SeqSpeedFreqCB);
        SeqSpeedFreqCB->setCurrentIndex(SpeedItem());
        // The current index counts from 0 and the text from 1: index 4 of 20 frames reads "5 /
        // 20".
        ShowPanelText(SeqPosPanel,
                      Q(std::to_string(record->Frames.GetCurrentIndex() + 1) + " / " + std::to_string(count)));
        ShowPanelText(SeqTimePanel, frame ? Q(DateTimeToText(frame->DateTime, 3)) : QString());
        // A panel that grew for its text may no longer fit.
        FitSequenceBar();
    }
    // The display types the current frame can give.
    const int mode = frame ? frame->DataMode : -1;
    const bool reference = frame && frame->GetRefCount() > 0;
    // In the order of the tags. A raw frame with a reference enables all but N2P; a raw frame
    // without one enables RAW alone; a normal frame without one enables Temp and N2P.
    const bool enabled[6] = {mode == fdmNormal || (mode == fdmRaw && reference),
                             mode == fdmN1P || (mode == fdmRaw && reference),
                             mode == fdmNormal,
                             mode == fdmRaw,
                             reference,
                             mode == fdmRaw && reference};
    // Qt ignores setChecked(false) on the checked button of an exclusive group. Going from tag 1
    // to tag 3, button 1 therefore keeps its mark until the loop reaches 3 and checks it, which
    // clears the other.
    for (int tag = 0; tag < 6; ++tag) {
        ImageDisplayTypeRB[tag]->setEnabled(enabled[tag]);
        ImageDisplayTypeRB[tag]->setChecked(DisplayType == tag);
    }
}

// A given record is calculated by CalcRecordStatistics; null stands for the window's selected
// record and takes the view's own calculation. With neither, the result is false and statistics is
// left untouched.
bool TMDIChild::CalcStatistics(VQuirnRecord* record, const VArea* area, VStatistics& statistics)
{
    if (record) return CalcRecordStatistics(*record, area, statistics);
    VQuirnRecord* selected = GetSelectedRecord();
    if (!selected) return false;
    return TThermogramView::CalcStatistics(selected, area, statistics);
}

float TMDIChild::GetTemperature(int x, int y, const VTempBuffer* buffer) const
{
    return TThermogramView::GetTemperature(x, y, buffer);
}

TPoint TMDIChild::GetImageOrigin() const { return TThermogramView::GetImageOrigin(GetSelectedRecord()); }

// ---- playback

void TMDIChild::VImageSequencePlayItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record) return;
    // Start is called only in the idle state, and the state changes only if it succeeds. During a
    // drag or while an area is edited, a click just refreshes.
    if (WindowState == wsIdle && Start(record->Frames, Now())) WindowState = wsPlaying;
    Refresh(rfAll);
}

// Leaves playback only; any other state, such as a drag, is kept.
void TMDIChild::VImageSequenceStopItemClick()
{
    if (WindowState == wsPlaying) WindowState = wsIdle;
    Refresh(rfAll);
}

// One tick of playback, harmless to call when nothing plays. Step gets the current time, as Start
// did, and the window is redrawn only when it returns true.
void TMDIChild::PlaySequenceStep()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (!record || WindowState != wsPlaying) return;
    if (Step(record->Frames, Now())) Refresh(rfAll);
}

void TMDIChild::ImageDisplayTypeRBClick(int tag)
{
    if (DisplayType != tag) DisplayType = byte(tag);
    Refresh(rfAll);
}

void TMDIChild::VImageDetailsItemClick()
{
    const VQuirnRecord* record = GetSelectedRecord();
    // ShowScanDetails may be unset, so it is tested before the call; the data table below is
    // treated the same way.
    if (record && WindowRegistry.Main.ShowScanDetails) WindowRegistry.Main.ShowScanDetails(*record);
}

void TMDIChild::VImageDataTableItemClick()
{
    VQuirnRecord* record = GetSelectedRecord();
    if (record && WindowRegistry.Main.DataTable) WindowRegistry.Main.DataTable(*record);
}

// The item's index is the choice, so ChooseSpeedItem relies on the order in which
// ApplyViewLanguage filled the list.
void TMDIChild::SeqSpeedFreqCBChange()
{
    if (ChooseSpeedItem(SeqSpeedFreqCB->currentIndex())) Refresh(rfAll);
}

// ---- paint box, mouse, resize and keys

void TMDIChild::ScanPaintBoxPaint() { Refresh(rfViewBitmap | rfView | rfOverlays); }

// The resize cases do their work without returning, so the event still reaches its widget. Mouse
// presses, moves and releases on ScanPaintBox end here with true.
bool TMDIChild::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == SeqScrollPanel && e->type() == QEvent::Resize) SeqScrollPanelResize();
    if (watched == Panel2 && e->type() == QEvent::Resize) FitSequenceBar();
    if (ProjectStringGrid && watched == ProjectStringGrid->viewport() && e->type() == QEvent::Resize) FitFileNameRow();
    // True means the event was used up; otherwise the form's own filter decides.
    if (watched == SeqPaintBox) return SeqPaintBoxEvent(e) || TForm::eventFilter(watched, e);
    if (watched != ScanPaintBox) return TForm::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton) {
            const QPoint p = m->position().toPoint();
            RunGuarded([&] { ScanPaintBoxMouseDown(p.x(), p.y()); });
        }
        // Presses of other buttons are swallowed too, unlike in SeqPaintBoxEvent, which lets them
        // through.
        return true;
    }
    case QEvent::MouseMove: {
        // The position has fractions and toPoint rounds to the nearest pixel: (10.6, 4.2) becomes
        // (11, 4).
        const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
        RunGuarded([&] { ScanPaintBoxMouseMove(p.x(), p.y()); });
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton) {
            const QPoint p = m->position().toPoint();
            // Shift counts as it stands at the release, not at the press.
            const bool shift = m->modifiers().testFlag(Qt::ShiftModifier);
            RunGuarded([&] { ScanPaintBoxMouseUp(p.x(), p.y(), shift); });
        }
        return true;
    }
    default: return TForm::eventFilter(watched, e);
    }
}

// Sorts the sequence strip's mouse events and passes on only x, as the strip runs horizontally.
// The result tells eventFilter whether the event was used.
bool TMDIChild::SeqPaintBoxEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) return false;
        const int x = m->position().toPoint().x();
        RunGuarded([&] { SeqPaintBoxMouseDown(x); });
        return true;
    }
    // Moves are handed on whichever buttons are held, so telling a drag from a plain move is left
    // to the handler.
    case QEvent::MouseMove: {
        const int x = static_cast<QMouseEvent*>(e)->position().toPoint().x();
        RunGuarded([&] { SeqPaintBoxMouseMove(x); });
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
        RunGuarded([&] { SeqPaintBoxMouseUp(); });
        return true;
    default: return false;
    }
}

void TMDIChild::FormResize() { Refresh(rfAll); }

void TMDIChild::resizeEvent(QResizeEvent* e)
{
    TForm::resizeEvent(e);
    // Before the first show there is no project to draw.
    if (shown_) RunGuarded([this] { FormResize(); });
}

// Takes only 27, the code keyPressEvent passes for Esc. The refresh follows even if no state was
// left.
void TMDIChild::FormKeyDown(int key)
{
    if (key != 27) return;
    // Esc abandons an area or a drag; playback goes on.
    if (WindowState == wsCreatingArea || WindowState == wsEditingArea || WindowState == wsDragging) {
        WindowState = wsIdle;
        // The mouse button may still be held when Esc comes, so the flag is cleared together with
        // the state.
        ButtonDown = false;
    }
    Refresh(rfAll);
}

void TMDIChild::keyPressEvent(QKeyEvent* e)
{
    // Esc ends here and does not reach TForm; every other key does.
    if (e->key() == Qt::Key_Escape) {
        RunGuarded([this] { FormKeyDown(27); });
        return;
    }
    TForm::keyPressEvent(e);
}
