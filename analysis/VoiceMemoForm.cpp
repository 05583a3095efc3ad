/*
 * Shows the voice memo of the selected record and plays, pauses, stops or removes it.
 * RefreshRecord takes the project window and the memo, and RefreshAudio derives the label and
 * button states from them and from Player. While a sound plays, TimerTick repaints both boxes and
 * shows the elapsed time until the player is done, then closes it. Playback is independent of the
 * selection, so what belongs to the playing sound is asked of Player and not of the record.
 */
#include "analysis/VoiceMemoForm.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>
#include <climits>

#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "platform/forms/Guard.h"
#include "platform/forms/TitleBar.h"
#include "platform/gfx/Canvas.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"

TVoiceMemoForm* VoiceMemoForm = nullptr;

namespace {

constexpr int kVoiceMemoLayoutEntry = 7;

void SetLabelColour(QLabel* label, TColor colour)
{
    const TColor c = ColorToRGB(colour);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    label->setPalette(palette);
}

// An empty box: shadow along the left and top, light along the right and
// bottom, button face inside.
void DrawSunkenFrame(TCanvas* canvas, int w, int h)
{
    canvas->Brush.SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, w, h));
    canvas->Pen.Color = clBtnShadow;
    canvas->MoveTo(0, h - 1);
    canvas->LineTo(0, 0);
    canvas->LineTo(w, 0);
    canvas->Pen.Color = clBtnHighlight;
    // The light line starts at x = 1, which leaves the bottom left corner to the shadow.
    canvas->MoveTo(1, h - 1);
    canvas->LineTo(w - 1, h - 1);
    canvas->LineTo(w - 1, 0);
}

enum class ButtonPicture {
    Play,
    Pause,
    Stop,
    Record,
    Remove
};

// The buttons' pictures, drawn here so every machine shows the same ones.
QIcon DrawButtonPicture(ButtonPicture kind)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor ink(40, 40, 40);
    p.setPen(ink);
    p.setBrush(ink);
    switch (kind) {
    case ButtonPicture::Play:  // a triangle pointing right
        p.setBrush(QColor(30, 130, 40));
        p.drawPolygon(QPolygon({{4, 2}, {13, 8}, {4, 14}}));
        break;
    case ButtonPicture::Pause:  // two bars
        p.drawRect(4, 3, 2, 10);
        p.drawRect(10, 3, 2, 10);
        break;
    case ButtonPicture::Stop:  // a square
        p.drawRect(3, 3, 10, 10);
        break;
    case ButtonPicture::Record:  // a red dot
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(3, 3, 10, 10);
        break;
    case ButtonPicture::Remove:  // a red cross
        p.setPen(QPen(QColor(190, 30, 30), 2));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
        break;
    }
    return QIcon(pixmap);
}

// A black frame around a filled inside.
void DrawFramedBox(TCanvas* canvas, int w, int h, TColor fill)
{
    canvas->Pen.Color = clBlack;
    canvas->Brush.SetColor(fill);
    canvas->Rectangle(0, 0, w, h);
}

}  // namespace

// Turns a tenth of a second of sound, from position on, into points inside a box of w by h pixels.
// At 8000 samples per second m is 800. Unusable input gives an empty list, which callers must
// expect.
std::vector<TPoint> ScopePoints(const std::int16_t* samples, int count, int position, int rate, int w, int h)
{
    std::vector<TPoint> points;
    // rate / 10 samples spread over m - 1 steps: below 20 per second there
    // is nothing to spread.
    const int m = rate / 10;
    if (!samples || m < 2 || w < 3 || h < 3 || position < 0) return points;
    // Near the end fewer than m samples are left, and the curve stops early instead of reading
    // past count. The sum is 64 bits wide so that a large position cannot overflow.
    for (int i = 0; i < m && std::int64_t(position) + i < count; ++i) {
        const std::int64_t x = std::int64_t(w - 2) * i / (m - 1) + 1;
        // Adding 32768 shifts a sample to 0..65535 before scaling. With h = 26, -32768 lands on 1,
        // silence on 13 and 32767 on 24, so the frame's rows stay free and larger samples lie
        // lower.
        const std::int64_t y = (std::int64_t(samples[position + i]) + 32768) * (h - 2) / 65536 + 1;
        points.push_back({int(x), int(y)});
    }
    return points;
}

TVoiceMemoForm::TVoiceMemoForm()
{
    AllPanel = new QWidget(this);
    AllPanel->setObjectName("AllPanel");
    PreviewPaintBox = new TPaintBox(AllPanel);
    PreviewPaintBox->setObjectName("PreviewPaintBox");
    PreviewPaintBox->setGeometry(4, 4, 104, 26);
    AudioLabel = new QLabel("0:00.0", AllPanel);
    AudioLabel->setObjectName("AudioLabel");
    AudioLabel->setAlignment(Qt::AlignCenter);
    AudioLabel->setGeometry(4, 32, 104, 16);
    PositionPaintBox = new TPaintBox(AllPanel);
    PositionPaintBox->setObjectName("PositionPaintBox");
    PositionPaintBox->setGeometry(4, 50, 104, 10);

    auto button = [this](const char* name, ButtonPicture picture, int x) {
        auto* b = new QToolButton(AllPanel);
        b->setObjectName(name);
        b->setIcon(DrawButtonPicture(picture));
        b->setAutoRaise(true);
        b->setGeometry(x, 64, 24, 22);
        return b;
    };
    PlayBtn = button("PlayBtn", ButtonPicture::Play, 4);
    PauseBtn = button("PauseBtn", ButtonPicture::Pause, 28);
    PauseBtn->setCheckable(true);
    StopBtn = button("StopBtn", ButtonPicture::Stop, 52);
    // Recording is not offered.
    RecordBtn = button("RecordBtn", ButtonPicture::Record, 76);
    // The button stays hidden, so its place from 76 to 100 may overlap RemoveBtn, which starts at
    // 84.
    RecordBtn->setVisible(false);
    RecordBtn->setEnabled(false);
    RemoveBtn = button("RemoveBtn", ButtonPicture::Remove, 84);
    AllPanel->setGeometry(0, 0, 113, 90);

    PreviewPaintBox->OnPaint = [this] { PreviewPaintBoxPaint(); };
    PositionPaintBox->OnPaint = [this] { PositionPaintBoxPaint(); };
    Bind(PlayBtn, &QToolButton::clicked, this, [this](bool) { RunGuarded([this] { PlayBtnClick(); }); });
    Bind(PauseBtn, &QToolButton::clicked, this, [this](bool) { RunGuarded([this] { PauseBtnClick(); }); });
    Bind(StopBtn, &QToolButton::clicked, this, [this](bool) { RunGuarded([this] { StopBtnClick(); }); });
    Bind(RemoveBtn, &QToolButton::clicked, this, [this](bool) { RunGuarded([this] { RemoveBtnClick(); }); });
    SetCaption("Voice Memo");
}

TVoiceMemoForm::~TVoiceMemoForm() = default;

void TVoiceMemoForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::VoiceMemo, this, [this] { ApplyLanguage(); });
    FitWidth();
    WindowRegistry.SetRecordRefresh(RecordWindow::VoiceMemo, [this] { RefreshRecord(); });
    WindowRegistry.SetTickOperation(TickWindow::VoiceMemo, this, [this] { TimerTick(); });
    WindowRegistry.SetLayoutWindow(kVoiceMemoLayoutEntry, this);
    // The window is shown first because showing it refreshes the record and so sets Child, without
    // which PlayBtnClick does nothing.
    WindowRegistry.PlayVoiceMemo = [this] {
        if (!Visible()) Show();
        PlayBtnClick();
    };
}

void TVoiceMemoForm::FormDestroy()
{
    // The player is closed first, then the hooks that capture this window are withdrawn, so that
    // none is called after it is gone.
    Player.Close();
    WindowRegistry.SetRecordRefresh(RecordWindow::VoiceMemo, {});
    WindowRegistry.SetTickOperation(TickWindow::VoiceMemo, nullptr, {});
    // The layout entry is cleared just when it still names this window, so a successor that has
    // registered itself keeps its place.
    if (WindowRegistry.LayoutWindow(kVoiceMemoLayoutEntry) == this)
        WindowRegistry.SetLayoutWindow(kVoiceMemoLayoutEntry, nullptr);
    WindowRegistry.PlayVoiceMemo = nullptr;
}

// The controls are as wide as the preview and its margins; the window is
// wider where its caption needs the room beside the title bar's buttons
// (else the window manager cuts it), the controls centred.
void TVoiceMemoForm::FitWidth()
{
    // The preview's 104 pixels and 9 of margin make 113. If the title bar needs 153, the panel
    // starts at (153 - 113) / 2 = 20.
    const int content = PreviewPaintBox->width() + 9;
    const int width = std::max(content, TitleBarWidth(*this));
    AllPanel->setGeometry((width - content) / 2, 0, content, AllPanel->height());
    setFixedSize(width, AllPanel->height());
}

void TVoiceMemoForm::ApplyLanguage()
{
    SetCaption(LanguageText(5900005));
    // The width depends on the caption, so it is fitted again after each change of language.
    FitWidth();
    const std::pair<QWidget*, int> hints[] = {
        {PlayBtn, 5901014},   {PauseBtn, 5901024},   {StopBtn, 5901034},          {RecordBtn, 5901044},
        {RemoveBtn, 5901054}, {AudioLabel, 5901106}, {PositionPaintBox, 5901116},
    };
    for (const auto& [control, id] : hints) control->setToolTip(QString::fromStdString(LanguageText(id)));
    // The text for a record without memo is in the language too.
    RefreshAudio();
}

// Takes the selected record's sound into Audio, or clears it when there is no window or no record.
// Player is left alone, so a memo that plays goes on after the selection changes.
void TVoiceMemoForm::RefreshRecord()
{
    WriteTrace("VoiceMemoForm->RefreshRecord()");
    Child = ActiveProjectWindow();
    const VQuirnRecord* record = Child ? Child->GetSelectedRecord() : nullptr;
    RecordSelected = record != nullptr;
    if (record)
        Audio = record->Audio;
    else
        Audio.Clear();
    RefreshAudio();
}

// Sets label and buttons from the selection and the player. A paused sound still counts as
// playing, so pause and stop stay enabled while play and remove are locked. The label has three
// cases: the memo's length, a text for a record without memo, and nothing without a record.
void TVoiceMemoForm::RefreshAudio()
{
    WriteTrace("VoiceMemoForm->RefreshAudio()");
    const bool sound = RecordSelected && Audio.HasSamples();
    const bool playing = RecordSelected && Player.IsPlaying();
    const bool paused = RecordSelected && Player.IsPaused();
    SetLabelColour(AudioLabel, sound ? clWindowText : clGrayText);
    std::string text;
    if (sound)
        text = SamplesToTimeText(Audio.GetSampleCount(), Audio.GetSampleRate());
    else if (RecordSelected)
        text = LanguageText(5902019);
    AudioLabel->setText(QString::fromStdString(text));
    PlayBtn->setEnabled(sound && !playing);
    PauseBtn->setEnabled(sound && playing);
    PauseBtn->setChecked(sound && playing && paused);
    StopBtn->setEnabled(sound && playing);
    RecordBtn->setEnabled(false);
    RemoveBtn->setEnabled(sound && !playing);
    PreviewPaintBox->Invalidate();
    PositionPaintBox->Invalidate();
}

void TVoiceMemoForm::TimerTick()
{
    if (!Player.IsPlaying()) return;
    // A sound that has run out still counts as playing until it is closed, so the end is handled
    // here. RefreshAudio then enables play again and restores the full length in the label.
    if (Player.IsDone()) {
        Player.Close();
        RefreshAudio();
        return;
    }
    // While paused, the picture and the time stand still and need no repaint.
    if (Player.IsPaused()) return;
    for (TPaintBox* box : {PreviewPaintBox, PositionPaintBox}) box->Repaint();
    // The time of the memo that plays, at its own rate: the selected record
    // may have changed since.
    int bytes = 0, rate = 0;
    if (!Player.GetPosition(&bytes) || !Player.GetSampleRate(&rate)) return;
    SetLabelColour(AudioLabel, clNavy);
    // Positions are in bytes and a sample takes two: 16000 bytes at 8000 samples per second are
    // 8000 samples, or one second.
    AudioLabel->setText(QString::fromStdString(SamplesToTimeText(bytes / 2, rate)));
}

void TVoiceMemoForm::PlayBtnClick()
{
    if (!Child) return;
    // The record is asked for again at the click, and its own memo is played rather than the copy
    // in Audio.
    const VQuirnRecord* record = Child->GetSelectedRecord();
    if (!record || !record->Audio.HasSamples()) return;
    const VAudio& memo = record->Audio;
    // The size is worked out in 64 bits because the player takes an int: 1073741823 samples make
    // 2147483646 bytes and still fit, one more does not and is not played.
    const std::int64_t bytes = 2 * std::int64_t(memo.GetSampleCount());
    if (bytes > INT_MAX) return;
    if (!Player.Open(memo.Samples.data(), int(bytes), memo.SampleRate)) return;
    // A player opened but not playing would refuse every later Open.
    if (!Player.Play()) {
        Player.Close();
        return;
    }
    RefreshAudio();
}

void TVoiceMemoForm::PauseBtnClick()
{
    if (Player.IsPlaying()) {
        if (Player.IsPaused())
            Player.Resume();
        else
            Player.Pause();
    }
    // The button is checkable, so a click switches its mark by itself. This call sets the mark
    // from the player's real state, also when nothing was playing.
    RefreshAudio();
}

void TVoiceMemoForm::StopBtnClick()
{
    if (Player.IsPlaying()) {
        Player.Pause();
        Player.Close();
    }
    RefreshAudio();
}

// Removal is left to the project window, which owns the record; this window changes neither Audio
// nor the controls itself.
void TVoiceMemoForm::RemoveBtnClick()
{
    if (Child && Child->GetSelectedRecord()) Child->VImageAudioRemoveItemClick();
}

void TVoiceMemoForm::PreviewPaintBoxPaint()
{
    TCanvas* canvas = PreviewPaintBox->Canvas();
    const int w = PreviewPaintBox->Width(), h = PreviewPaintBox->Height();
    // A sound that plays is drawn from the player's own samples: the
    // selected record and the panel's copy may be another memo by now.
    if (Player.IsPlaying()) {
        DrawFramedBox(canvas, w, h, clWhite);
        const std::int16_t* samples = nullptr;
        int size = 0, rate = 0, position = 0;
        // If the player cannot give one of these values, the empty white box already drawn is what
        // remains.
        if (!Player.GetData(&samples) || !Player.GetSize(&size) || !Player.GetSampleRate(&rate) ||
            !Player.GetPosition(&position))
            return;
        // Size and position are halved from bytes to 16-bit samples. The list can be empty, for
        // instance at the very end of the sound, and points[0] must not be read then.
        const std::vector<TPoint> points = ScopePoints(samples, size / 2, position / 2, rate, w, h);
        if (points.empty()) return;
        canvas->Pen.Color = clRed;
        canvas->MoveTo(points[0].x, points[0].y);
        for (std::size_t i = 1; i < points.size(); ++i) canvas->LineTo(points[i].x, points[i].y);
    } else if (Audio.HasSamples()) {
        DrawFramedBox(canvas, w, h, clGray);
    } else {
        DrawSunkenFrame(canvas, w, h);
    }
}

void TVoiceMemoForm::PositionPaintBoxPaint()
{
    TCanvas* canvas = PositionPaintBox->Canvas();
    const int w = PositionPaintBox->Width(), h = PositionPaintBox->Height();
    if (!Player.IsPlaying() && !Audio.HasSamples()) {
        DrawSunkenFrame(canvas, w, h);
        return;
    }
    // A player that is not playing has no size: the bar stays empty.
    int position = 0, size = 0;
    // If either value is missing, both are set to zero, so the bar is never drawn from a position
    // without its size.
    if (Player.IsPlaying() && (!Player.GetPosition(&position) || !Player.GetSize(&size))) position = size = 0;
    DrawProgressBar(canvas, clBlue, TRect(0, 0, w, h), position, size);
}
