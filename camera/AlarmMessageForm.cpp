/*
 * Shows a temperature alarm with a blinking label and a repeated beep until it is cleared. Raise
 * fills in the texts and sets AlarmOn, TimerTick blinks and plays for as long as that flag is set,
 * and Clear, which the button calls, resets it. FormCreate has to come first, since it computes
 * the sound samples and hooks TimerTick to the global tick. Raise and TimerTick both move the
 * window off the limits dialog.
 */
#include "camera/AlarmMessageForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "camera/AlarmsForm.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Units.h"
#include "platform/base/Clock.h"
#include "platform/base/DateTime.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TAlarmMessageForm* AlarmMessageForm = nullptr;

namespace {

// The label flips once per step, so one full blink takes two steps, about a second.
constexpr std::uint32_t kStepMs = 500;

// The top-left corner of a frame of size outer inside work beside keep:
// right of it, else left, below or above, centred along that side; where
// no side has the room, the corner of work farthest from keep.
QPoint Beside(const QRect& work, const QRect& keep, const QSize& outer)
{
    // QRect::right() is the last column inside, hence the + 1: for columns 0 to 1919 and a width
    // of 260 the last left edge is 1660. The max keeps the bounds in order for std::clamp when the
    // frame is larger than the work area.
    const int lastLeft = std::max(work.left(), work.right() + 1 - outer.width());
    const int lastTop = std::max(work.top(), work.bottom() + 1 - outer.height());
    const int midX = std::clamp(keep.center().x() - outer.width() / 2, work.left(), lastLeft);
    const int midY = std::clamp(keep.center().y() - outer.height() / 2, work.top(), lastTop);
    const QPoint sides[] = {{keep.right() + 1, midY},
                            {keep.left() - outer.width(), midY},
                            {midX, keep.bottom() + 1},
                            {midX, keep.top() - outer.height()}};
    for (const QPoint& at : sides)
        if (work.contains(QRect(at, outer))) return at;
    // Here an overlap can remain. A dialog left of the centre sends the frame to the right edge,
    // one above the centre sends it to the bottom.
    const QPoint centre = work.center();
    return {keep.center().x() < centre.x() ? lastLeft : work.left(), keep.center().y() < centre.y() ? lastTop : work.top()};
}

}  // namespace

// The factor is 2 pi / 20, so a period lasts 20 samples: 22100 / 20 = 1105 Hz. The first peak is
// at i = 5, about 32000, which still fits 16 bits. An index outside both tones, negative ones
// included, gives 0.
std::int16_t AlarmSoundSample(int i)
{
    const bool tone = (i >= 0 && i < 1024) || (i >= 2048 && i < 3064);
    return tone ? std::int16_t(std::sin(i * 0.31415926) * 32000) : 0;
}

TAlarmMessageForm::TAlarmMessageForm()
{
    setObjectName("AlarmMessageForm");
    SetCaption("Alarm");
    // With CustomizeWindowHint only the hints listed here apply: a title but no close button in
    // it, so the user closes the window with CloseBitBtn, which also ends the alarm.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    AlarmLabel = new QLabel("ALARM", this);
    QFont big = AlarmLabel->font();
    big.setPointSize(28);
    big.setBold(true);
    AlarmLabel->setFont(big);
    AlarmLabel->setStyleSheet("color: #FF0000");
    AlarmLabel->setAlignment(Qt::AlignCenter);
    Info1Label = new QLabel(this);
    Info2Label = new QLabel(this);
    for (QLabel* l : {Info1Label, Info2Label}) l->setAlignment(Qt::AlignCenter);
    CloseBitBtn = new QPushButton("CLOSE", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AlarmLabel);
    layout->addStretch();
    layout->addWidget(Info1Label);
    layout->addWidget(Info2Label);
    layout->addWidget(CloseBitBtn);
    resize(260, 180);
    // It comes up over the window the user works in without taking the keys
    // from it: a dialog that stops the alarm stays the one typed into.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QObject::connect(CloseBitBtn, &QPushButton::clicked, [this] { RunGuarded([this] { CloseBitBtnClick(); }); });
}

void TAlarmMessageForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::AlarmMessage, this, [this] { ApplyLanguage(); });
    for (int i = 0; i < SoundSamples; ++i) AlarmSound[std::size_t(i)] = AlarmSoundSample(i);
    AlarmOn = false;
    // Counting from now puts the first step a full 500 ms after creation.
    LastTick = GetTickCount();
    WindowRegistry.SetTickOperation(TickWindow::AlarmMessage, this, [this] { TimerTick(); });
}

// The registered callback holds this, so it is replaced by an empty one before the window goes; a
// later tick would otherwise call into a destroyed object.
void TAlarmMessageForm::FormDestroy() { WindowRegistry.SetTickOperation(TickWindow::AlarmMessage, nullptr, {}); }

void TAlarmMessageForm::Raise(int kind, float value)
{
    if (!Visible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - rect().center());
        show();
        raise();
    }
    // Done on repeated raises too, and after show(), because it does nothing for a hidden window.
    KeepClearOfLimits();
    // While an alarm is on, a raise for the other limit changes nothing either; Clear has to come
    // first.
    if (AlarmOn) return;
    Info1Label->setText(QString::fromStdString(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now())));
    const std::string text = TemperatureToText(value, Preferences.GeneralPrefs.TempUnit, 1, true);
    Info2Label->setText(QString::fromStdString((kind == 0 ? "Tmin = " : "Tmax = ") + text));
    AlarmLabel->setHidden(false);
    AlarmOn = true;
}

// Resetting AlarmOn lets the next Raise write new texts. The player is not touched, so a beep
// already started plays on.
void TAlarmMessageForm::Clear()
{
    AlarmOn = false;
    AlarmLabel->setHidden(true);
    Info1Label->clear();
    Info2Label->clear();
    if (Visible()) Hide();
}

void TAlarmMessageForm::CloseBitBtnClick() { Clear(); }

void TAlarmMessageForm::KeepClearOfLimits()
{
    if (!Visible() || !AlarmsForm || !AlarmsForm->Visible() || !screen()) return;
    const QRect own = FrameGeometry(this), limits = FrameGeometry(AlarmsForm);
    if (!own.intersects(limits)) return;
    // The work area is that of the dialog's screen, so the window can change screens here.
    const QPoint at = Beside(AlarmsForm->screen()->availableGeometry(), limits, own.size());
    // Beside gives a corner for the frame, title bar included. Shifting pos() by the distance
    // between the frame corners avoids mixing frame and client coordinates.
    move(pos() + at - own.topLeft());
}

void TAlarmMessageForm::TimerTick()
{
    KeepClearOfLimits();
    const std::uint32_t now = GetTickCount();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
    // it gives 512, and the step is due.
    if (now - LastTick < kStepMs) return;
    if (AlarmOn) {
        // A beep still playing is left to finish; a finished one is closed before the player is
        // opened again.
        if (!Player.IsPlaying() || Player.IsDone()) {
            Player.Close();
            // A player opened but refusing to play is closed, or it would
            // refuse every later Open.
            if (Player.Open(AlarmSound.data(), SoundBytesPlayed, SoundRate) && !Player.Play()) Player.Close();
        }
        AlarmLabel->setHidden(!AlarmLabel->isHidden());
    }
    // Set to now and not advanced by 500, so a long gap between ticks gives one step, not a burst
    // of them. It also moves on while no alarm is on.
    LastTick = now;
}

void TAlarmMessageForm::ApplyLanguage()
{
    SetCaption(LanguageText(7500005));
    CloseBitBtn->setText(QString::fromStdString(LanguageText(7501013)));
    AlarmLabel->setText(QString::fromStdString(LanguageText(7502015)));
}
