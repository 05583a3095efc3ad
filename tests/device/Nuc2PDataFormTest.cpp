// The two-point correction editor without a camera: the clamps of its
// edits, *.vnucinfo files (hostile ones too), the bad-pixel grid, the
// palette of its pictures, the class colours after a generator run and the
// averages taken before the history is full.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <filesystem>

#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/NumericHelpers.h"
#include "device/AddBadLineForm.h"
#include "device/BadPixelEditForm.h"
#include "device/Nuc2PDataForm.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WhenModal.h"
#include "tools/camsim/CamFlatField.h"

namespace {

class Nuc2PDataFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        // The main window comes first, as in the program: the editor is one
        // of its dialogs and placed on the screen as such.
        Application->CreateForm(mainWindow);
        Application->CreateForm(NUC2PDataForm);
        Application->CreateForm(BadPixelEditForm);
        Application->CreateForm(AddBadLineForm);
        form = NUC2PDataForm;
    }
    void TearDown() override { Application->DestroyForms(); }

    void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(text);
        form->AnyEditExit(edit);
    }
    std::string Text(const QLineEdit* edit) const { return edit->text().toStdString(); }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& b : services.Boxes) texts.push_back(b.text);
        return texts;
    }
    static std::string Bytes(const VNucData& nuc)
    {
        std::string data(std::size_t(nuc.GetTagSize()), '\0');
        nuc.MakeTag(reinterpret_cast<byte*>(data.data()), int(data.size()));
        return data;
    }
    // Correction data of a 320 x 240 detector with a few offsets and bad pixels.
    static VNucData Sample()
    {
        VNucData nuc;
        nuc.ResetGains(320 * 240);
        nuc.SetGain(7, 17000);
        nuc.SetOffset(8, -300);
        nuc.AddBadPixel(BadPixel{700, 380}, false);
        nuc.AddBadPixel(BadPixel{321, BadPixel::NoNeighbour}, false);
        return nuc;
    }

    ScriptedServices services;
    TForm* mainWindow = nullptr;
    TNUC2PDataForm* form = nullptr;
};

TEST_F(Nuc2PDataFormTest, EditsAreClampedAndShownAgain)
{
    struct Case {
        QLineEdit* edit;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {form->MinSValueEdit, "99", "90.0"},  // above MaxSValue - 5 %
        {form->MinSValueEdit, "-3", "0.0"},
        {form->MinSValueEdit, "12.34", "12.3"},
        {form->MaxSValueEdit, "5", "17.3"},  // below MinSValue + 5 %
        {form->MaxSValueEdit, "140", "100.0"},
        {form->MaxSDevEdit, "1", "2.0"},
        {form->MaxSDevEdit, "101", "100.0"},
        {form->MinDValueEdit, "100", "99.0"},
        {form->MaxDValueEdit, "100", "101.0"},
        {form->MaxDValueEdit, "250", "200.0"},
        {form->MaxDDevEdit, "0", "1.0"},
        {form->MaxDDevEdit, "abc", "abc"},    // unreadable: refused where it was typed
        {form->Image1MinEdit, "12.7", "12"},  // the integer part
        {form->Image2MaxEdit, "-40.9", "-40"},
    };
    for (const Case& c : cases) {
        Type(c.edit, c.typed);
        EXPECT_EQ(Text(c.edit), c.shown) << c.typed;
    }
    EXPECT_FLOAT_EQ(form->Limits.MinSValue, 0.1234f);  // kept as typed, shown rounded
    EXPECT_EQ(form->Ranges[TNUC2PDataForm::piGain].Min, 12);
    EXPECT_EQ(form->Ranges[TNUC2PDataForm::piOffset].Max, -40);
}

TEST_F(Nuc2PDataFormTest, FilesRoundTripAndHostileOnesAreRefused)
{
    TempDir dir;
    const VNucData sample = Sample();
    form->NucData = sample;
    ASSERT_TRUE(form->SaveNucFile(dir.File("a.vnucinfo")));
    EXPECT_EQ(dir.Read("a.vnucinfo"), Bytes(sample));

    form->NucData.Clear();
    ASSERT_TRUE(form->LoadNucFile(dir.File("a.vnucinfo")));
    EXPECT_EQ(Bytes(form->NucData), Bytes(sample));
    ASSERT_EQ(form->PixelClasses.size(), 76800u);
    EXPECT_EQ(form->PixelClass(700), pcListed);
    EXPECT_EQ(form->PixelClass(321), pcListed);
    EXPECT_EQ(std::count(form->PixelClasses.begin(), form->PixelClasses.end(), pcListed), 2);
    ASSERT_TRUE(form->SaveNucFile(dir.File("b.vnucinfo")));
    EXPECT_EQ(dir.Read("b.vnucinfo"), dir.Read("a.vnucinfo"));

    // Garbage, an element announcing more than the file holds, a file over
    // 64 MiB, a missing file: each refused with the data kept.
    std::string cut = Bytes(sample);
    cut.resize(cut.size() - 10);
    dir.Write("cut.vnucinfo", cut);
    dir.Write("junk.vnucinfo", "not correction data at all");
    std::filesystem::resize_file(dir.File("a.vnucinfo"), (std::uintmax_t(64) << 20) + 1);
    EXPECT_FALSE(form->LoadNucFile(dir.File("cut.vnucinfo")));
    EXPECT_FALSE(form->LoadNucFile(dir.File("junk.vnucinfo")));
    EXPECT_FALSE(form->LoadNucFile(dir.File("a.vnucinfo")));
    EXPECT_FALSE(form->LoadNucFile(dir.File("missing.vnucinfo")));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Invalid file format !", "Invalid file format !",
                                                    "Invalid file format !", "Read error !"}));
    EXPECT_EQ(Bytes(form->NucData), Bytes(sample));

    // A failed save says so and leaves no file behind.
    services.Boxes.clear();
    EXPECT_FALSE(form->SaveNucFile(dir.File("no/such/folder.vnucinfo")));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Write error !"});

    // The dialogs: the given extension and filter.
    services.FileAnswers.push_back(FileDialogResult{{dir.File("b.vnucinfo")}, 1});
    form->LoadBtnClick();
    ASSERT_EQ(services.FileDialogsAsked.size(), 1u);
    EXPECT_EQ(services.FileDialogsAsked[0].DefaultExt, "vnucinfo");
    EXPECT_EQ(services.FileDialogsAsked[0].Filter, "BRAQcam NUC info files (*.vnucinfo)|*.vnucinfo|All files|*");
}

TEST_F(Nuc2PDataFormTest, OddPixelCountShowsRawIndicesAndPassesFramesUncorrected)
{
    TempDir dir;
    VCamFlatField odd;
    odd.OddPixelCount = true;
    const CamBytes element = CamFlatFieldNuc(320, 240, odd);
    dir.Write("odd.vnucinfo", std::string(element.begin(), element.end()));
    ASSERT_TRUE(form->LoadNucFile(dir.File("odd.vnucinfo")));
    EXPECT_EQ(form->NucData.GetPixelCount(), 76801);
    EXPECT_EQ(form->BadPixelsStringGrid->item(1, 1)->text().toStdString(), "321");
    EXPECT_EQ(form->BadPixelsStringGrid->item(1, 2)->text().toStdString(), "1");

    form->RawFrame = CamFlatFieldFrame(320, 240, VCamFlatField(), false);
    form->Show();
    EXPECT_EQ(form->CorrectedFrame.Samples, form->RawFrame.Samples);
    form->AnyImageMouseMove(5, 5);
    EXPECT_EQ(form->CursorPanel->text().toStdString(), "5,5");
    EXPECT_EQ(form->GainPanel->text().toStdString(), "16384  (0.0%)");
    // The generator refuses correction data without an image size.
    form->BufferA = CamFlatFieldFrame(320, 240, VCamFlatField(), false);
    form->BufferB = form->BufferA;
    services.Answers.push_back(IDYES);
    form->GenerateBtnClick();
    EXPECT_EQ(BoxTexts().back(), "BŁĄD: Nie można zamapować wszystkich martwych pikseli");
    form->Hide();
}

TEST_F(Nuc2PDataFormTest, GridShowsAtMostTenThousandRows)
{
    form->NucData.ResetGains(640 * 480);
    form->RefreshGrid();
    EXPECT_EQ(form->BadPixelsStringGrid->rowCount(), 2);
    EXPECT_EQ(form->BadPixelsStringGrid->item(0, 1)->text().toStdString(), "Położenie");
    for (int i = 0; i < 10003; ++i) form->NucData.AddBadPixel(BadPixel{i * 3, i * 3 + 1}, false);
    form->RefreshGrid();
    EXPECT_EQ(form->BadPixelsStringGrid->rowCount(), 10001);
    EXPECT_EQ(form->BadPixelsStringGrid->item(10000, 0)->text().toStdString(), "10000");
    EXPECT_EQ(form->BadPixelsStringGrid->item(2, 1)->text().toStdString(), "3 (3,0)");
}

TEST_F(Nuc2PDataFormTest, PicturesUseTheFifthPaletteOrTheLastOneThere)
{
    AddBuiltinPalettes(Preferences);
    ASSERT_GE(Preferences.PaletteCount(), 5);
    VFrame frame;
    frame.SetGeometry(400, 300, TRect(10, 20, 110, 70));
    std::fill(frame.Samples.begin(), frame.Samples.end(), 1000);
    form->BufferA = frame;
    form->Ranges[TNUC2PDataForm::piBufferA] = {0, 2000};  // 1000 is colour 127
    const auto colourOf = [](int palette, int index) {
        std::uint32_t c[256];
        SwapRedBluePalette(c, reinterpret_cast<const std::uint32_t*>(Preferences.Palettes[std::size_t(palette)].Colours));
        return c[index];
    };
    const auto pixel = [&](int x, int y) { return form->Bitmaps[TNUC2PDataForm::piBufferA].ScanLine(y)[x]; };
    form->DrawPicture(TNUC2PDataForm::piBufferA);
    EXPECT_EQ(pixel(50, 40), colourOf(4, 127));
    EXPECT_EQ(pixel(5, 40), 0x808080u);  // outside the frame's window

    Preferences.Palettes.resize(2);
    form->DrawPicture(TNUC2PDataForm::piBufferA);
    EXPECT_EQ(pixel(50, 40), colourOf(1, 127));

    // A range with max <= min draws nothing.
    form->BufferA.Samples.assign(form->BufferA.Samples.size(), 2000);
    form->Ranges[TNUC2PDataForm::piBufferA] = {500, 500};
    form->DrawPicture(TNUC2PDataForm::piBufferA);
    EXPECT_EQ(pixel(50, 40), colourOf(1, 127));
}

TEST_F(Nuc2PDataFormTest, GeneratorClassesShowInTheirColoursOnBothMaps)
{
    const int w = 320, h = 240;
    VCamFlatField field;
    form->BufferA = form->RawFrame = CamFlatFieldFrame(w, h, field, false);
    field.Level = 1;
    form->BufferB = CamFlatFieldFrame(w, h, field, false);
    form->NucData.ResetGains(w * h);
    form->NucData.AddBadPixel(BadPixel{5, 6}, false);  // the old list goes
    form->View = 2;
    services.Answers = {IDYES, IDYES};
    form->MakeGainBtnClick();
    form->GenerateBtnClick();
    EXPECT_TRUE(services.Boxes.size() == 2 && services.Boxes[1].text == "Generowanie tablicy martwych pikseli.\rCzy jesteś pewien ?");
    EXPECT_EQ(form->View, 0);
    const auto defects = CamFlatFieldDefects(w, h);
    ASSERT_EQ(form->NucData.GetBadPixelCount(), int(defects.size()));
    const std::uint32_t colours[] = {0, 0x0000FF, 0x804040, 0xFF8040, 0x008000, 0xFFFF00, 0xFF00FF};
    for (const VCamDefect& d : defects) {
        EXPECT_EQ(form->PixelClass(d.Y * w + d.X), d.Class);
        EXPECT_EQ(form->Bitmaps[TNUC2PDataForm::piGain].ScanLine(d.Y)[d.X], colours[d.Class]) << d.Class;
        EXPECT_EQ(form->Bitmaps[TNUC2PDataForm::piOffset].ScanLine(d.Y)[d.X], colours[d.Class]) << d.Class;
    }
    EXPECT_EQ(form->Bitmaps[TNUC2PDataForm::piGain].ScanLine(300)[10], 0x808080u);  // below the frame

    // Shorter buffers: refused with the generator's error box.
    form->BufferB.Samples.resize(100);
    services.Answers = {IDYES};
    form->GenerateBtnClick();
    EXPECT_EQ(services.Boxes.back().text, "BŁĄD: Nie można zamapować wszystkich martwych pikseli");
    EXPECT_EQ(form->NucData.GetBadPixelCount(), int(defects.size()));
}

TEST_F(Nuc2PDataFormTest, GeneratorRefusesARawFrameOfAnotherSizeThanTheData)
{
    // 640 x 480 buffers and data, a 320 x 240 live window: its rows are not
    // the data's rows.
    VCamFlatField field;
    form->BufferA = CamFlatFieldFrame(640, 480, field, false);
    field.Level = 1;
    form->BufferB = CamFlatFieldFrame(640, 480, field, false);
    ASSERT_TRUE(form->NucData.ComputeGains(&form->BufferA, &form->BufferB));
    form->NucData.AddBadPixel(BadPixel{5, 6}, false);
    form->RawFrame = CamFlatFieldFrame(320, 240, field, false);
    services.Answers = {IDYES};
    form->GenerateBtnClick();
    EXPECT_EQ(BoxTexts().back(), "BŁĄD: Nie można zamapować wszystkich martwych pikseli");
    EXPECT_EQ(form->NucData.BadPixels(), (std::vector<BadPixel>{{5, 6}}));
}

TEST_F(Nuc2PDataFormTest, LiveFramesDrawOnlyOnTheLiveTabAndTheGridWaitsForListChanges)
{
    form->NucData.ResetGains(64 * 64);
    form->NucData.AddBadPixel(BadPixel{3 * 64 + 3, 3 * 64 + 4}, false);
    VFrame frame;
    frame.SetGeometry(64, 64, TRect(0, 0, 64, 64));
    std::fill(frame.Samples.begin(), frame.Samples.end(), 1600);
    frame.NucLevel = 0;
    form->RawFrame = frame;
    form->Show();
    const auto live = [&] { return form->Bitmaps[TNUC2PDataForm::piLive].ScanLine(0)[0]; };
    form->Bitmaps[TNUC2PDataForm::piLive].ScanLine(0)[0] = 0x123456;
    form->BadPixelsStringGrid->item(1, 0)->setText("mark");

    // Another tab: the frame is kept and previewed, not drawn.
    frame.Samples[3 * 64 + 4] = 2000;
    form->Cursor = TPoint(3, 3);
    ASSERT_TRUE(form->TakeFrame(frame));
    EXPECT_EQ(live(), 0x123456u);
    EXPECT_EQ(form->PreviewPanel->text().toStdString(), "1600 / 8000");  // the replacement's value

    // The live tab draws; neither it nor Auto rebuilds the grid.
    form->TabControl->setCurrentIndex(2);
    EXPECT_NE(live(), 0x123456u);
    EXPECT_EQ(form->CorrectedFrame.Samples[3 * 64 + 3], 8000);
    form->Image1AutoBtnClick();
    EXPECT_EQ(form->BadPixelsStringGrid->item(1, 0)->text().toStdString(), "mark");
    form->Hide();
}

TEST_F(Nuc2PDataFormTest, AveragesBeforeSixteenFramesCountTheEmptySlots)
{
    form->NucData.ResetGains(64 * 64);
    VFrame frame;
    frame.SetGeometry(64, 64, TRect(0, 0, 64, 64));
    std::fill(frame.Samples.begin(), frame.Samples.end(), 1600);
    form->RawFrame = frame;
    form->Show();  // its own pass adds the first frame
    for (int k = 0; k < 2; ++k) ASSERT_TRUE(form->TakeFrame(frame));
    form->SetOffsetBtnClick();
    EXPECT_EQ(form->NucData.Offsets()[0], 3 * 1600 / 16);
    EXPECT_EQ(form->View, 2);
    form->Raw2BufferABtnClick();
    EXPECT_EQ(form->BufferA.Samples[4095], 300);
    // The corrected picture on the live tab: (1600 - 300) x 4 plus the level.
    form->RawFrame.NucLevel = 10;
    form->TabControl->setCurrentIndex(2);
    form->ProcessFrame();
    EXPECT_EQ(form->CorrectedFrame.Samples[0], 5210);
    form->Hide();
    EXPECT_FALSE(form->TakeFrame(frame));
}

// Every control of the editor, the pictures at their full size, fits a work
// area of 1600 x 1000 with the window's frame (an openbox frame takes about
// 10 px across and 30 px down): nothing needs the scroll bars there.
TEST_F(Nuc2PDataFormTest, EverythingFitsAWorkAreaOf1600By1000)
{
    form->Show();
    QApplication::processEvents();
    auto* scroll = form->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    const QSize need = scroll->widget()->sizeHint();
    EXPECT_LE(need.width(), 1600 - 10) << need.width() << " x " << need.height();
    EXPECT_LE(need.height(), 1000 - 30) << need.width() << " x " << need.height();
    // At that size every button lies inside the content, none on another.
    scroll->widget()->resize(need);
    QApplication::processEvents();
    const QList<QPushButton*> buttons = scroll->widget()->findChildren<QPushButton*>();
    for (QPushButton* b : buttons) {
        const QRect at(b->mapTo(scroll->widget(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(scroll->widget()->rect().contains(at)) << b->text().toStdString();
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString() << " cut";
    }
    form->Hide();
}

// The pictures keep their size, so the content is wider than a small screen:
// opened the camera window's way, the editor fits the work area and scrolls to
// every control.
TEST_F(Nuc2PDataFormTest, OpensInsideASmallScreenAndScrollsToEveryControl)
{
    VFrame frame;
    frame.SetGeometry(64, 64, TRect(0, 0, 64, 64));
    const VNucData nuc = Sample();
    bool checked = false;
    WhenModal(form, [&] {
        const QRect work = form->screen()->availableGeometry();
        EXPECT_LT(work.width(), 2 * TNUC2PDataForm::ImageWidth) << "the test needs a screen narrower than the content";
        EXPECT_TRUE(work.contains(form->frameGeometry()))
            << "frame " << form->frameGeometry().width() << " x " << form->frameGeometry().height() << " at "
            << form->frameGeometry().x() << ", " << form->frameGeometry().y();
        EXPECT_EQ(form->Image2->size(), QSize(TNUC2PDataForm::ImageWidth, TNUC2PDataForm::ImageHeight));
        auto* scroll = form->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        const QWidget* viewport = scroll->viewport();
        for (QPushButton* far : {form->SaveBtn, form->GenerateBtn, form->Image2AutoBtn}) {
            scroll->ensureWidgetVisible(far, 0, 0);
            const QRect at(far->mapTo(form, QPoint(0, 0)), far->size());
            const QRect shown(viewport->mapTo(form, QPoint(0, 0)), viewport->size());
            EXPECT_TRUE(shown.contains(at) && form->rect().contains(at)) << far->text().toStdString();
        }
        checked = true;
        form->Close();
    });
    form->ShowReceived(frame, nuc);
    EXPECT_TRUE(checked);
}

}  // namespace
