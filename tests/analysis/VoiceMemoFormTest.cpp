// The voice-memo panel over the sample project's thermograms, playing on
// the scripted sound output in the time of the test's manual clock.
#include <QLabel>
#include <QToolButton>

#include <cmath>

#include "analysis/VoiceMemoForm.h"
#include "core/text/Log.h"
#include "platform/gfx/Graphics.h"
#include "tests/view/LogLines.h"
#include "tests/view/ProjectWindowSupport.h"
#include "view/ProjectMenus.h"

namespace {

TColor LabelColour(const QLabel* label)
{
    // Packs red into the lowest byte and blue into the third, so that the result compares with
    // ColorToRGB: navy (0, 0, 128) becomes 0x800000.
    const QColor c = label->palette().color(QPalette::WindowText);
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

TColor At(const TPaintBox* box, int x, int y) { return PixelToColor(box->Buffer().Image().pixel(x, y)); }

// Counts exact matches with clRed; a blended shade would not count.
int RedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += PixelToColor(image.pixel(x, y)) == clRed;
    return n;
}

// A sine of about 126 samples per period (2 pi / 0.05). The length in seconds is count / rate, and
// the amplitude must stay within 32767 to fit a sample.
VAudio Tone(int rate, int count, int amplitude)
{
    VAudio audio;
    audio.SampleRate = rate;
    audio.Samples.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) audio.Samples[std::size_t(i)] = std::int16_t(amplitude * std::sin(i * 0.05));
    return audio;
}

class VoiceMemoTest : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        const std::string file = dir.File("sample.vpr");
        ASSERT_TRUE(SampleProject::Write(file));
        window = Open(file);
        QApplication::processEvents();
        ASSERT_EQ(window->WindowState, wsIdle);
        // Set before the form is created and shown, so the panel can find the project window from
        // the start. The QPointer makes the callback return null once the window is deleted.
        WindowRegistry.Main.ActiveProjectWindow = [this] { return window.data(); };
        Application->CreateForm(VoiceMemoForm);
        form = VoiceMemoForm;
        form->ApplyLanguage();
        form->Show();
    }
    void TearDown() override
    {
        // The forms go first, while the project window they follow is still there.
        Application->DestroyForms();
        ProjectWindowTest::TearDown();
        CloseLog();
    }

    // Makes the named record current through the tree, as a user would, and lets pending events
    // run before reading it back. With no match the old selection stays and the expectation fails,
    // so the returned record may be null or another one.
    VQuirnRecord* Select(const std::string& name)
    {
        for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
            if (n->Record() && n->Record()->Info.Name.Text() == name) window->TreeView->setCurrentItem(n);
        QApplication::processEvents();
        VQuirnRecord* record = window->GetSelectedRecord();
        EXPECT_TRUE(record && record->Info.Name.Text() == name) << name;
        return record;
    }

    // One tick of the global timer after ms of the clock.
    void Tick(int ms)
    {
        services.Clock.Advance(std::uint32_t(ms));
        form->TimerTick();
    }

    // One character per button in the order play, pause, stop, record, remove: 0 is disabled, 1
    // enabled, D enabled and held down. "0D100" is thus a paused sound: pause is down and stop is
    // available.
    std::string Buttons() const
    {
        std::string s;
        for (QToolButton* b : {form->PlayBtn, form->PauseBtn, form->StopBtn, form->RecordBtn, form->RemoveBtn})
            s += b->isEnabled() ? (b->isChecked() ? 'D' : '1') : '0';
        return s;
    }
    std::string Label() const { return form->AudioLabel->text().toStdString(); }

    QPointer<TMDIChild> window;
    TVoiceMemoForm* form = nullptr;
};

TEST_F(VoiceMemoTest, WithoutMemoNothingIsEnabledAndBothBoxesAreSunken)
{
    Select("IR000002");
    EXPECT_EQ(Buttons(), "00000");
    EXPECT_EQ(Label(), LanguageText(5902019));
    EXPECT_EQ(LabelColour(form->AudioLabel), ColorToRGB(clGrayText));
    // Sunken means a shadow at the top left corner, a highlight at the bottom right and plain
    // button face inside.
    for (TPaintBox* box : {form->PreviewPaintBox, form->PositionPaintBox}) {
        box->Repaint();
        EXPECT_EQ(At(box, 0, 0), ColorToRGB(clBtnShadow));
        EXPECT_EQ(At(box, box->Width() - 1, box->Height() - 1), ColorToRGB(clBtnHighlight));
        EXPECT_EQ(At(box, 5, 5), ColorToRGB(clBtnFace));
    }
    EXPECT_FALSE(form->RecordBtn->isVisible());

    // Without a project window the label is empty as well.
    WindowRegistry.Main.ActiveProjectWindow = [] { return nullptr; };
    // Swapping the callback tells the panel nothing, so it is refreshed by hand.
    form->RefreshRecord();
    EXPECT_EQ(Buttons(), "00000");
    EXPECT_EQ(Label(), "");
    // Calls the handler directly, since click() on a disabled button does nothing. The handler
    // itself must refuse without opening the sound output.
    form->PlayBtnClick();
    EXPECT_EQ(services.Sound.Opens, 0);
}

TEST_F(VoiceMemoTest, PlayPauseResumeAndStop)
{
    Select("IR000001");
    // 9600 samples at 8000 per second.
    EXPECT_EQ(Label(), "0:01.2");
    EXPECT_EQ(LabelColour(form->AudioLabel), ColorToRGB(clWindowText));
    EXPECT_EQ(Buttons(), "10001");
    form->PositionPaintBox->Repaint();
    EXPECT_EQ(At(form->PositionPaintBox, 5, 5), clWhite) << "an empty bar before playing";

    form->PlayBtn->click();
    EXPECT_TRUE(form->Player.IsPlaying());
    EXPECT_EQ(Buttons(), "01100");
    ASSERT_EQ(services.Sound.Played.size(), 1u);
    EXPECT_EQ(services.Sound.Played[0].Rate, 8000);
    // 9600 samples of two bytes each.
    EXPECT_EQ(services.Sound.Played[0].Bytes.size(), 19200u);

    // A second Play while the player is open is refused and changes nothing.
    form->PlayBtnClick();
    EXPECT_EQ(services.Sound.Played.size(), 1u);
    EXPECT_EQ(services.Sound.OpenOutputs(), 1);
    EXPECT_EQ(Buttons(), "01100");

    // 500 of 1200 ms are played, so about two fifths of the bar is filled and column 5 lies well
    // inside that part.
    Tick(500);
    EXPECT_EQ(Label(), "0:00.5");
    EXPECT_EQ(LabelColour(form->AudioLabel), clNavy);
    EXPECT_EQ(At(form->PositionPaintBox, 5, 5), clBlue) << "the played part of the bar";

    form->PauseBtn->click();
    EXPECT_TRUE(form->Player.IsPaused());
    EXPECT_EQ(Buttons(), "0D100");
    // Longer than the whole 1200 ms memo, so a clock that kept running during the pause would end
    // the sound here.
    Tick(2000);
    EXPECT_TRUE(form->Player.IsPlaying()) << "a paused sound never ends";
    form->PauseBtnClick();
    EXPECT_FALSE(form->Player.IsPaused()) << "pause again resumes";
    EXPECT_EQ(Buttons(), "01100");

    // Pauses once more so that stop is also tried from the paused state; it must close the output
    // and release the pause button.
    form->PauseBtnClick();
    form->StopBtn->click();
    EXPECT_FALSE(form->Player.IsPlaying());
    EXPECT_EQ(services.Sound.OpenOutputs(), 0);
    EXPECT_EQ(Buttons(), "10001");
    EXPECT_EQ(Label(), "0:01.2");
}

TEST_F(VoiceMemoTest, TheNextTickAfterTheEndClosesThePlayer)
{
    Select("IR000001");
    form->PlayBtnClick();
    // One millisecond before the end. The label cuts to tenths instead of rounding, so 1199 ms
    // reads 0:01.1.
    Tick(1199);
    EXPECT_EQ(Label(), "0:01.1");
    EXPECT_TRUE(form->Player.IsPlaying());
    // Reaches exactly 1200 ms: the end counts as finished, and the label goes back from the
    // position to the full length.
    Tick(1);
    EXPECT_FALSE(form->Player.IsPlaying());
    EXPECT_EQ(services.Sound.OpenOutputs(), 0);
    EXPECT_EQ(Label(), "0:01.2");
    EXPECT_EQ(LabelColour(form->AudioLabel), ColorToRGB(clWindowText));
    EXPECT_EQ(Buttons(), "10001");
    form->PositionPaintBox->Repaint();
    EXPECT_EQ(At(form->PositionPaintBox, 5, 5), clWhite) << "a closed player gives an empty bar";
    // Every play opens the player anew.
    form->PlayBtnClick();
    EXPECT_EQ(services.Sound.Played.size(), 2u);
}

TEST_F(VoiceMemoTest, ASelectionChangeKeepsTheSoundAndItsWaveform)
{
    // Both records get three seconds of sound, long enough to be still playing after one. Their
    // amplitudes differ (30000 and 4000), so a waveform taken from the wrong record would not
    // match the saved picture.
    VQuirnRecord* other = Select("IR000002");
    other->Audio = Tone(22050, 22050 * 3, 30000);
    VQuirnRecord* still = Select("IR000001");
    still->Audio = Tone(22050, 22050 * 3, 4000);
    // The samples were replaced after the selection, so the panel has to read the record again.
    form->RefreshRecord();
    EXPECT_EQ(Label(), "0:03.0");
    form->PlayBtnClick();
    // The time counts at the memo's own rate.
    Tick(1000);
    EXPECT_EQ(Label(), "0:01.0");
    // A deep copy, which later drawing into the box's buffer cannot change.
    const QImage before = form->PreviewPaintBox->Buffer().Image().copy();
    EXPECT_GT(RedPixels(before), 100);

    Select("IR000002");
    EXPECT_TRUE(form->Player.IsPlaying());
    EXPECT_EQ(Buttons(), "01100");
    // The clock has not moved since the copy, so the position is the same and the pictures must be
    // equal pixel by pixel.
    form->TimerTick();
    EXPECT_EQ(form->PreviewPaintBox->Buffer().Image(), before) << "the scope draws the sound that plays";
    EXPECT_EQ(services.Sound.Played.size(), 1u);
    EXPECT_EQ(Label(), "0:01.0");
}

TEST(VoiceMemoScope, PointsOfAKnownBuffer)
{
    // 8000 per second: 800 samples over the 102 inner columns of a 104 x 26 box.
    std::vector<std::int16_t> samples(1000, 0);
    // The scope covers a tenth of a second, 8000 / 10 = 800 samples. From position 100 these are
    // samples 100 to 899, so the two extremes sit on the first and the last point.
    samples[100] = -32768;
    samples[899] = 32767;
    auto points = ScopePoints(samples.data(), 1000, 100, 8000, 104, 26);
    ASSERT_EQ(points.size(), 800u);
    // The lowest sample lands on the top inner row 1, the highest on row 24 and silence on the
    // middle row 13. Point 400 lies at 1 + 400 * 102 / 799, cut to 52.
    EXPECT_EQ(points.front(), TPoint(1, 1));
    EXPECT_EQ(points.back(), TPoint(103, 24));
    EXPECT_EQ(points[400], TPoint(52, 13));
    // Near the end only the samples that are left.
    EXPECT_EQ(ScopePoints(samples.data(), 1000, 950, 8000, 104, 26).size(), 50u);
    EXPECT_TRUE(ScopePoints(samples.data(), 1000, 1000, 8000, 104, 26).empty());
    // Below 20 per second there are no two points to spread.
    for (int rate : {0, 10, 19}) EXPECT_TRUE(ScopePoints(samples.data(), 1000, 0, rate, 104, 26).empty()) << rate;
    // The smallest rate that draws: 20 / 10 gives two points, and the second one takes the last
    // column.
    points = ScopePoints(samples.data(), 1000, 0, 20, 104, 26);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].x, 103);
}

TEST_F(VoiceMemoTest, ALowRateMemoDrawsTheFrameWithoutWaveform)
{
    VQuirnRecord* still = Select("IR000001");
    // Ten seconds at 10 samples per second. One tenth of a second holds a single sample, too few
    // for a line, yet the player must still accept the memo.
    still->Audio = Tone(10, 100, 30000);
    form->RefreshRecord();
    form->PlayBtnClick();
    ASSERT_TRUE(form->Player.IsPlaying());
    Tick(1000);
    const TPaintBox* box = form->PreviewPaintBox;
    EXPECT_EQ(At(box, 0, 0), clBlack);
    // Checks the whole inside of the frame, so a single stray waveform pixel fails.
    for (int y = 1; y < box->Height() - 1; ++y)
        for (int x = 1; x < box->Width() - 1; ++x) ASSERT_EQ(At(box, x, y), clWhite) << x << "," << y;
}

TEST_F(VoiceMemoTest, WithoutSoundDevicePlayReturnsAtOnceAndLogsOneLine)
{
    services.Sound.DeviceAvailable = false;
    Select("IR000001");
    // Started after the selection, so that the one line expected below comes from the play.
    StartLog();
    form->PlayBtn->click();
    EXPECT_FALSE(form->Player.IsPlaying());
    EXPECT_EQ(Buttons(), "10001");
    const auto log = LogTexts();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("no sound output device"), std::string::npos) << log[0];
    // No player was opened, so passing time must not turn the label into a position.
    Tick(5000);
    EXPECT_EQ(Label(), "0:01.2");
}

TEST_F(VoiceMemoTest, RemoveAsksFirstAndThePopUpPlaysInThePanel)
{
    VQuirnRecord* still = Select("IR000001");
    // The scripted answer is to cancel, so the question appears but the memo and the project's
    // Modified flag stay as they were.
    services.Answers = {IDCANCEL};
    form->RemoveBtn->click();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, LanguageText(9920319));
    EXPECT_TRUE(still->Audio.HasSamples());
    EXPECT_FALSE(window->Modified);

    // The view's pop-up command shows the hidden panel and plays.
    form->Hide();
    FindMenuItem("VImageAudioPlayItem")->Command(*window, 0);
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->Player.IsPlaying());
    // Remove is disabled while a sound plays, so the panel is brought back to rest before the memo
    // is removed.
    form->StopBtnClick();

    FindMenuItem("VImageAudioRemoveItem")->Command(*window, 0);
    EXPECT_FALSE(still->Audio.HasSamples());
    EXPECT_TRUE(window->Modified);
    // The window's refresh reached the panel.
    EXPECT_EQ(Label(), LanguageText(5902019));
    EXPECT_EQ(Buttons(), "00000");
}

}  // namespace
