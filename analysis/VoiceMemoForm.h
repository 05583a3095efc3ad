#pragma once
// The voice-memo panel: plays the voice memo of the active project window's
// selected thermogram, with pause and resume, stop and remove, a 0.1 second
// oscilloscope of the sound being played, a position bar and the time. It
// holds the active project window and a copy of the memo until its next
// RefreshRecord; the main window's global timer drives the playing.
#include <QPointer>

#include <cstdint>
#include <vector>

#include "analysis/ToolForm.h"
#include "core/records/Audio.h"
#include "output/WavePlayer.h"
#include "platform/base/Types.h"
#include "platform/forms/PaintBox.h"

class QLabel;
class QToolButton;

// The oscilloscope's points in a box of w x h pixels: the samples of the
// 0.1 second (rate / 10 samples) from sample position on, spread over the
// inside of the frame. None for a rate below 20 (fewer than two points to
// spread) or a box too small to hold a line.
std::vector<TPoint> ScopePoints(const std::int16_t* samples, int count, int position, int rate, int w, int h);

class TVoiceMemoForm : public TToolForm {
public:
    TVoiceMemoForm();
    ~TVoiceMemoForm() override;

    // Components.
    QWidget* AllPanel;
    TPaintBox* PreviewPaintBox;
    QLabel* AudioLabel;
    TPaintBox* PositionPaintBox;
    QToolButton* PlayBtn;
    QToolButton* PauseBtn;
    QToolButton* StopBtn;
    QToolButton* RecordBtn;
    QToolButton* RemoveBtn;

    // The active project window at the last RefreshRecord (gone when it closed).
    QPointer<TMDIChild> Child;
    // A thermogram was selected in it.
    bool RecordSelected = false;
    VWavePlayer Player;
    // The selected thermogram's memo as the last RefreshRecord found it.
    VAudio Audio;

    void ApplyLanguage() override;
    void RefreshRecord() override;
    void RefreshAudio();
    void TimerTick();

    void PlayBtnClick();
    void PauseBtnClick();
    void StopBtnClick();
    void RemoveBtnClick();
    void PreviewPaintBoxPaint();
    void PositionPaintBoxPaint();

protected:
    void FormCreate() override;
    void FormDestroy() override;

private:
    void FitWidth();
};

extern TVoiceMemoForm* VoiceMemoForm;
