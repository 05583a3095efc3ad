// The print preview over the sample project and the scripted A4 printer:
// where the sheet and page go, when the graph is rebuilt, Edit data keeping
// what the user set in the graph window, and Save bitmap.
#include <QPushButton>
#include <QTimer>

#include "output/PicturePropertiesForm.h"
#include "output/PreviewSheet.h"
#include "output/PrintPreviewForm.h"
#include "platform/base/Bmp.h"
#include "tests/output/PrintFixture.h"
#include "view/GraphData.h"

namespace {

// Drives the preview form directly, without a modal loop, and reads back its paint buffer, its
// buttons and the shared settings. SetUp registers the fixture's own histogram holder, so a graph
// the form builds on Show lands where the tests can look at it. The print settings are global: a
// test changes them before Show, because that is when the form acts on them. The layout test needs
// none of this and calls the layout function with plain numbers.
class PrintPreview : public PrintFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since Select below needs the project it sets up. The
        // settings come last and stand for a histogram (type 2) that is to be rebuilt on Show.
        PrintFixture::SetUp();
        PrintPreviewForm = new TPrintPreviewForm();
        PrintPreviewForm->Create();
        PicturePropertiesForm = new TPicturePropertiesForm();
        PicturePropertiesForm->Create();
        WindowRegistry.Histogram = &histogram;
        Select("IR000001");
        Preferences.PrintPrefs.PrintType = 2;
        Preferences.PrintPrefs.Recompute = 1;
        Preferences.PrintPrefs.GraphChanged = 1;
    }
    void TearDown() override
    {
        delete PrintPreviewForm;
        PrintPreviewForm = nullptr;
        delete PicturePropertiesForm;
        PicturePropertiesForm = nullptr;
        PrintFixture::TearDown();
    }
    VHistogramHolder histogram;
};

// Presses OK in the picture options whenever they are shown modally.
class PictureOptionsOk {
public:
    // Has to exist before the click that opens the options, because that click does not return
    // while they are modal. The timer fires inside the modal loop, and the Modal() test makes the
    // ticks before and after it do nothing.
    PictureOptionsOk()
    {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (PicturePropertiesForm->Modal()) PicturePropertiesForm->OkBtn->click();
        });
        timer_.start(5);
    }

private:
    QTimer timer_;
};

}  // namespace

// Height limits the sheet here: 356 less 10 above and below leaves 336 for 297 mm, a scale of
// about 1.131. The 210 mm then take 237 pixels, centred in 412 from 87 to 324.
TEST(PreviewSheetTest, TheSheetFitsTheBoxAndThePageLiesOnItAsTheSettingsSay)
{
    PrintPrefs prefs;
    const std::optional<PreviewSheet> a4 = LayOutPreviewSheet(412, 356, 210, 297, prefs);
    ASSERT_TRUE(a4);
    EXPECT_EQ(a4->Sheet, TRect(87, 10, 324, 346));
    EXPECT_EQ(a4->Page, a4->Sheet);
    prefs.PageLeft = 10;
    // At that scale the page's left edge is 87 + 11.3, cut to 98, and its right edge, 10 + 100 mm
    // along, is 87 + 124.4, cut to 211. Offsets count from the sheet's corner, not from the box's.
    prefs.PageTop = 20;
    prefs.PageWidth = 100;
    prefs.PageHeight = 50;
    const double s = 336.0 / 297.0;
    EXPECT_EQ(LayOutPreviewSheet(412, 356, 210, 297, prefs)->Page,
              TRect(int(87 + 10 * s), int(10 + 20 * s), int(87 + 110 * s), int(10 + 70 * s)));
    // Paper without a width, or a box too narrow for the margins, gives no sheet at all instead of
    // an empty or inverted rectangle.
    EXPECT_FALSE(LayOutPreviewSheet(412, 356, 0, 297, prefs));
    EXPECT_FALSE(LayOutPreviewSheet(15, 356, 210, 297, prefs));
}

TEST_F(PrintPreview, PaintsTheSheetWithItsShadowAndTheFramedPage)
{
    Preferences.PrintPrefs.PrintType = 1;
    // The extra 36 pixels are the part of the form the paint box does not get, so the box is 412 x
    // 356 and the edges of the layout test apply here too. The two assertions below stop the test
    // if that no longer holds.
    PrintPreviewForm->resize(412, 356 + 36);
    PrintPreviewForm->Show();
    QApplication::processEvents();
    TPaintBox* box = PrintPreviewForm->PreviewPaintBox;
    ASSERT_EQ(box->Width(), 412);
    ASSERT_EQ(box->Height(), 356);
    box->Repaint();
    const QImage& shown = box->Buffer().Image();
    EXPECT_EQ(shown.pixel(324 + 4, 100) & 0xFFFFFF, 0x808080u) << "shadow at the right";
    EXPECT_EQ(shown.pixel(200, 346 + 4) & 0xFFFFFF, 0x808080u) << "shadow below";
    EXPECT_EQ(shown.pixel(86, 100) & 0xFFFFFF, 0xFF0000u) << "red frame outside the page";
    EXPECT_FALSE(PrintPreviewForm->EditDataBtn->isVisible()) << "an image page has no graph";
    EXPECT_TRUE(PrintPreviewForm->PrintBtn->isEnabled());
}

TEST_F(PrintPreview, AGraphPrintedFromItsWindowIsNotRebuilt)
{
    Preferences.PrintPrefs.Recompute = 0;
    // An empty record is enough, since the test compares the pointer: the form must leave the
    // holder's record alone while Recompute is 0.
    histogram.Record = std::make_unique<VHistogramRecord>();
    const VHistogramRecord* held = histogram.Record.get();
    PrintPreviewForm->Show();
    EXPECT_EQ(histogram.Record.get(), held);
    EXPECT_FALSE(PrintPreviewForm->EditDataBtn->isVisible());
    PrintPreviewForm->Hide();

    // From the File menu the graph is built afresh from the active window.
    Preferences.PrintPrefs.Recompute = 1;
    PrintPreviewForm->Show();
    ASSERT_TRUE(histogram.Record);
    EXPECT_NE(histogram.Record.get(), held);
    EXPECT_GT(histogram.Record->Count, 0);
    EXPECT_TRUE(PrintPreviewForm->EditDataBtn->isVisible());
}

TEST_F(PrintPreview, EditDataKeepsTheLimitsTheUserSet)
{
    int shown = 0;
    // Stands in for the graph window. The first call plays the user changing the limits, and the
    // second finds them in a record that has been built anew.
    WindowRegistry.Main.HistogramWindow = [&] {
        EXPECT_EQ(Preferences.PrintPrefs.GraphChanged, 0) << "the graph window opened here cannot print";
        VHistogramSettings& s = histogram.Record->Settings;
        if (++shown == 1) {
            s.RangeLow = 30;
            s.RangeHigh = 40;
            s.Ranges = 5;
        } else {
            EXPECT_EQ(s.RangeLow, 30);
            EXPECT_EQ(s.RangeHigh, 40);
            EXPECT_EQ(s.Ranges, 5);
        }
    };
    PrintPreviewForm->Show();
    PrintPreviewForm->EditDataBtnClick();
    const VHistogramRecord* first = histogram.Record.get();
    PrintPreviewForm->EditDataBtnClick();
    EXPECT_EQ(shown, 2);
    EXPECT_NE(histogram.Record.get(), first) << "rebuilt before it was shown";
    EXPECT_EQ(PrintPreviewForm->HistogramSettings.RangeHigh, 40);
}

TEST_F(PrintPreview, SaveBitmapWritesThePageOrSaysWhyNot)
{
    Preferences.PrintPrefs.PrintType = 1;
    PrintPreviewForm->Show();
    PictureOptionsOk ok;
    // The folder "missing" is not created here, so the write fails and the form has to say so in a
    // box. The answer is queued before the click that asks for it.
    services.FileAnswers.push_back(FileDialogResult{{dir.File("missing/page.bmp")}, 1});
    PrintPreviewForm->SaveBitmapBtnClick();
    ASSERT_FALSE(services.Boxes.empty());
    EXPECT_EQ(services.Boxes.back().text, LanguageText(3210019));

    const std::string file = dir.File("page.bmp");
    services.FileAnswers.push_back(FileDialogResult{{file}, 1});
    // Counted after the failed save, so an unchanged number means the second save raised no
    // message.
    const std::size_t boxes = services.Boxes.size();
    PrintPreviewForm->SaveBitmapBtnClick();
    EXPECT_EQ(services.Boxes.size(), boxes);
    TBmpImage image;
    ASSERT_TRUE(LoadBmpFile(file, image));
    // The page's aspect ratio: 640 wide, 640 / (210 / 297) high.
    EXPECT_EQ(image.Width, 640);
    EXPECT_EQ(image.Height, 905);
}
