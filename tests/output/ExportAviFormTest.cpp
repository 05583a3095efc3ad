// The AVI export dialog: its controls, exports of the sample sequence that
// ffprobe reads back, and every way an export can end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/text/LanguageList.h"
#include "output/AviSchedule.h"
#include "output/AviWriter.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "tests/output/ExportAviSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileSizeLimit.h"

namespace {

std::string Text(int id) { return LanguageText(id); }

int FilesIn(const TempDir& dir)
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++n;
    return n;
}

}  // namespace

TEST_F(ExportAviTest, TheControlsFollowTheState)
{
    EXPECT_EQ(form->Caption(), "Export to AVI file");
    ASSERT_EQ(form->FrameRateCB->count(), 1 + AviFrameRateCount);
    EXPECT_EQ(form->FrameRateCB->itemText(0).toStdString(), "Recorded timing");
    EXPECT_EQ(form->FrameRateCB->itemText(4).toStdString(), "12.5 fps");
    EXPECT_EQ(form->FrameRateCB->itemText(14).toStdString(), "0.01 fps");
    EXPECT_EQ(form->FrameRateCB->currentIndex(), 0);
    EXPECT_EQ(form->OutFilePanel->text().toStdString(), Text(6004019));
    ASSERT_EQ(form->CompressorCB->count(), 2);
    EXPECT_EQ(form->CompressorPanel->text().toStdString(), "DIB ");
    EXPECT_FALSE(form->QualityScrollBar->isEnabled()) << "uncompressed takes no quality";

    Choose("MJPG", 6, dir.File("out.avi"));
    EXPECT_EQ(form->CompressorPanel->text().toStdString(), "MJPG");
    EXPECT_TRUE(form->QualityScrollBar->isEnabled());
    EXPECT_FALSE(form->RecordedTiming);
    EXPECT_EQ(form->FrameRateIndex, 5);
    EXPECT_EQ(form->OutFileName, dir.File("out.avi"));
    EXPECT_EQ(form->OutFilePanel->text().toStdString(), dir.File("out.avi"));
    ASSERT_EQ(services.FileDialogsAsked.size(), 1u);
    EXPECT_EQ(services.FileDialogsAsked[0].Title, "Select AVI file");
    EXPECT_EQ(services.FileDialogsAsked[0].DefaultExt, "avi");
    form->QualityScrollBar->setValue(40);
    EXPECT_EQ(form->Quality, 40);
    EXPECT_FALSE(form->ProgressBar->isVisible());

    // Every encoder's name shows whole, a long one too.
    form->CompressorCB->addItem("An encoder with a name longer than the window was first made for");
    const QFontMetrics metrics(form->CompressorCB->font());
    // The list takes its new size from a short timer of its own.
    WaitUntil([&] { return form->CompressorCB->width() > metrics.horizontalAdvance(form->CompressorCB->itemText(2)); },
              3000);
    for (int i = 0; i < form->CompressorCB->count(); ++i)
        EXPECT_GT(form->CompressorCB->width(), metrics.horizontalAdvance(form->CompressorCB->itemText(i)))
            << form->CompressorCB->itemText(i).toStdString();
}

// The uncompressed and the Motion-JPEG video of the twelve frames, read back
// by ffprobe: the codec, every video frame, 60 frames a second.
TEST_F(ExportAviTest, FfprobeReadsTheExportedVideos)
{
    VQuirnRecord* record = AddSelected(SequenceFixture());
    ASSERT_TRUE(record);
    record->Frames.SetCurrentIndex(7);
    std::vector<int> progress;
    form->OnVideoFrame = [&](std::int64_t, std::int64_t) {
        EXPECT_TRUE(form->Exporting);
        EXPECT_TRUE(form->ProgressBar->isVisible());
        EXPECT_FALSE(form->ExportBtn->isEnabled());
        progress.push_back(form->ProgressBar->value());
    };

    struct Case {
        const char* code;
        int rateItem;
        const char* codec;
        std::int64_t frames;
    };
    // 25 fps: 12 x 60 / 25 = 28 video frames; recorded timing, frames 1 s
    // apart: 60 x 11 + 1.
    for (const Case& c : {Case{"DIB ", 1, "rawvideo", 28}, Case{"MJPG", 0, "mjpeg", 661}}) {
        SCOPED_TRACE(c.code);
        progress.clear();
        const std::string file = dir.File(std::string(c.codec) + ".avi");
        Choose(c.code, c.rateItem, file);
        form->ExportBtnClick();
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(std::int64_t(progress.size()), c.frames);
        EXPECT_EQ(progress.back(), int((c.frames - 1) * 100 / c.frames));
        EXPECT_EQ(record->Frames.GetCurrentIndex(), 7) << "the current frame is restored";
        EXPECT_FALSE(form->Exporting);
        auto probe = Probe(file);
        ASSERT_FALSE(probe.empty()) << "ffprobe refused " << file;
        EXPECT_EQ(probe["codec_name"], c.codec);
        EXPECT_EQ(probe["width"], "384");
        EXPECT_EQ(probe["height"], "288");
        EXPECT_EQ(probe["r_frame_rate"], "1000000/16667");
        EXPECT_EQ(probe["nb_read_frames"], std::to_string(c.frames));
    }
}

// A legal name of 240 bytes exports as any other, also over an earlier
// video of that name.
TEST_F(ExportAviTest, ALongNameExportsLikeAnyOther)
{
    AddSelected(SequenceFixture(3));
    const std::string file = dir.File(std::string(236, 'v') + ".avi");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Choose("DIB ", 1, file);
        form->ExportBtnClick();
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
        EXPECT_GT(FileSize(file), std::int64_t(VAviCreator::HeaderSize));
        EXPECT_EQ(FilesIn(dir), 1) << "no temporary file stays behind";
    }
}

// A long name of the output neither widens the window nor pushes its
// buttons off: it is cut in the middle in its box and whole in the box's
// tip. Enter, with the focus on a list, exports, and the window then says
// where the video went.
TEST_F(ExportAviTest, ALongNameKeepsTheWindowWholeAndTheEndIsTold)
{
    ASSERT_TRUE(AddSelected(SequenceFixture()));
    const int width = form->width();
    const std::string folder = dir.File(std::string(220, 'f'));
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string file = folder + "/clip.avi";
    Choose("DIB ", 1, file);
    QApplication::processEvents();
    EXPECT_EQ(form->width(), width);
    EXPECT_TRUE(form->OutFilePanel->text().contains(QChar(0x2026))) << form->OutFilePanel->text().toStdString();
    EXPECT_EQ(form->OutFilePanel->toolTip().toStdString(), file);
    EXPECT_FALSE(form->DoneLabel->isVisible());

    form->FrameRateCB->setFocus();
    QTest::keyClick(form->FrameRateCB, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(form->DoneLabel->isVisible());
    EXPECT_EQ(form->DoneLabel->toolTip().toStdString(), Text(6004079) + " " + file);
    EXPECT_TRUE(form->DoneLabel->text().endsWith("clip.avi")) << form->DoneLabel->text().toStdString();
    EXPECT_EQ(form->width(), width);
}

// Closed after an export and opened again: the window tells nothing of the
// last export.
TEST_F(ExportAviTest, OpenedAgainTheWindowNoLongerTellsTheLastExport)
{
    ASSERT_TRUE(AddSelected(SequenceFixture()));
    Choose("DIB ", 1, dir.File("clip.avi"));
    form->FrameRateCB->setFocus();
    QTest::keyClick(form->FrameRateCB, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(form->DoneLabel->isVisible());
    QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
    form->Hide();
    form->Show();
    QApplication::processEvents();
    EXPECT_FALSE(form->DoneLabel->isVisible()) << form->DoneLabel->text().toStdString();
}

// A record of one frame, or of stamps that run backwards, exports nothing.
TEST_F(ExportAviTest, NothingToExportWritesNothing)
{
    Choose("DIB ", 0, dir.File("none.avi"));
    form->ExportBtnClick();  // no record selected
    VQuirnRecord* record = AddSelected(SequenceFixture(1));
    form->ExportBtnClick();
    record->Frames.Add(*record->Frames.GetFrame(0));
    record->Frames.GetFrame(1)->DateTime -= 1.0;
    form->ExportBtnClick();
    EXPECT_FALSE(FileExists(dir.File("none.avi")));
    EXPECT_TRUE(BoxTexts().empty());
}

// Failures at open, format and frame, and a video too large for the file:
// each tells its text, the current frame comes back and an existing file
// is kept.
TEST_F(ExportAviTest, FailuresKeepTheExistingFileAndTheCurrentFrame)
{
    VQuirnRecord* record = AddSelected(SequenceFixture());
    record->Frames.SetCurrentIndex(3);
    const std::string kept = dir.File("kept.avi");
    dir.Write("kept.avi", "old video");

    // Open: a folder that does not exist.
    Choose("DIB ", 1, dir.File("missing/out.avi"));
    form->ExportBtnClick();
    // Frame: the file may not grow past 400 kB (one frame is 332 kB).
    Choose("DIB ", 1, kept);
    {
        FileSizeLimit limit(400000);
        form->ExportBtnClick();
    }
    EXPECT_EQ(record->Frames.GetCurrentIndex(), 3);
    // Format: frames without an image.
    auto imageless = SequenceFixture(2);
    for (int i = 0; i < 2; ++i) {
        VFrame* f = imageless->Frames.GetFrame(i);
        f->Width = f->Height = f->Left = f->Top = f->Right = f->Bottom = 0;
        f->Samples.clear();
    }
    VQuirnRecord* empty = AddSelected(std::move(imageless));
    ASSERT_TRUE(empty);
    empty->Frames.SetCurrentIndex(1);
    Choose("MJPG", 0, kept);
    form->ExportBtnClick();
    EXPECT_EQ(empty->Frames.GetCurrentIndex(), 1);

    // Each with the system's reason where there is one; the previous file
    // is named as unchanged only where there was one.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text(6004029) + "\nNo such file or directory",
                                                    Text(6004049) + "\nFile too large\n" + Text(6004069),
                                                    Text(6004039) + "\n" + Text(6004069)}));
    for (const auto& box : services.Boxes) {
        EXPECT_EQ(box.caption, "QUIRN");
        EXPECT_EQ(box.flags, unsigned(MB_OK | MB_ICONSTOP));
    }
    EXPECT_EQ(dir.Read("kept.avi"), "old video");
    EXPECT_EQ(FilesIn(dir), 1) << "no partial file stays behind";
    EXPECT_FALSE(form->Exporting);
}

// 2560 x 1920 uncompressed at 0.5 fps: 240 frames of 14.7 MB pass the
// 1 GiB of an AVI file; refused before any file is made. Motion-JPEG is
// judged frame by frame instead.
TEST_F(ExportAviTest, AnUncompressedVideoBeyondTheLimitIsRefusedBeforeWriting)
{
    auto big = std::make_unique<VQuirnRecord>();
    for (int i = 0; i < 2; ++i) {
        VFrame frame;
        ASSERT_TRUE(frame.SetGeometry(2560, 1920, TRect(0, 0, 2560, 1920)));
        frame.DateTime = EncodeDateTime(2024, 5, 14, 10, 0, i, 0);
        big->Frames.Add(frame);
    }
    AddSelected(std::move(big));
    Choose("DIB ", 9, dir.File("big.avi"));
    form->ExportBtnClick();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text(6004059)});
    EXPECT_EQ(FilesIn(dir), 0);
}

// The window follows a long export at most every tenth of a second: while
// the clock stands still the progress bar keeps its value, then it moves
// every other frame as the clock goes on by 50 ms a frame, and the last
// frame always shows.
TEST_F(ExportAviTest, TheWindowFollowsTheExportAtMostEveryTenthOfASecond)
{
    AddSelected(SequenceFixture());
    ManualClock clock;
    SetClockSource(&clock);
    struct Restore {
        ~Restore() { SetClockSource(nullptr); }
    } restore;
    Choose("DIB ", 1, dir.File("out.avi"));  // 28 video frames
    std::vector<int> progress;
    form->OnVideoFrame = [&](std::int64_t j, std::int64_t) {
        progress.push_back(form->ProgressBar->value());
        clock.Advance(j < 14 ? 0 : 50);
    };
    form->ExportBtnClick();
    EXPECT_TRUE(BoxTexts().empty());
    std::vector<int> want(16, 0);
    for (const int value : {57, 57, 64, 64, 71, 71, 78, 78, 85, 85, 92, 96}) want.push_back(value);
    EXPECT_EQ(progress, want);
}

// Closing the dialog during an export stops it after the video frame in
// hand; the window closes when the export has ended, the file it was
// writing is gone and the old one stays.
TEST_F(ExportAviTest, ClosingDuringAnExportEndsItCleanly)
{
    VQuirnRecord* record = AddSelected(SequenceFixture());
    record->Frames.SetCurrentIndex(2);
    dir.Write("out.avi", "old video");
    Choose("MJPG", 0, dir.File("out.avi"));
    std::int64_t last = -1;
    form->OnVideoFrame = [&](std::int64_t j, std::int64_t) {
        last = j;
        if (j == 100) form->Close();
        EXPECT_TRUE(form->isVisible()) << "the window stays while the export runs";
    };
    form->ExportBtnClick();
    EXPECT_EQ(last, 100);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Exporting);
    EXPECT_EQ(record->Frames.GetCurrentIndex(), 2);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(dir.Read("out.avi"), "old video");
    EXPECT_EQ(FilesIn(dir), 1);
}
// The quality control shows where it stands: moved from one end to the
// other, the pixels that change go from the groove to a handle that stands
// out from it, not a shade of the groove's own colour.
TEST_F(ExportAviTest, TheQualityHandleStandsOutFromItsGroove)
{
    ASSERT_TRUE(AddSelected(SequenceFixture()));
    Choose("MJPG", 6, dir.File("out.avi"));
    ASSERT_TRUE(form->QualityScrollBar->isEnabled());
    auto shot = [this](Qt::Key key) {
        QTest::keyClick(form->QualityScrollBar, key);
        QApplication::processEvents();
        return form->QualityScrollBar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage best = shot(Qt::Key_End), worst = shot(Qt::Key_Home);
    EXPECT_EQ(form->Quality, 0);
    ASSERT_EQ(best.size(), worst.size());
    int contrast = 0;
    for (int y = 0; y < best.height(); ++y)
        for (int x = 0; x < best.width(); ++x)
            contrast = std::max(contrast, std::abs(qGray(best.pixel(x, y)) - qGray(worst.pixel(x, y))));
    EXPECT_GE(contrast, 80) << "the handle is hardly darker or lighter than the groove";
}
