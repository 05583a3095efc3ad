// The photo panel over the sample project (whose still image has a photo)
// and the full-screen preview: placement shown and set through the
// up-downs, the fitted picture's labels, a failed load, and the preview's
// fitting, margins, logo and ways out.
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "analysis/FotoPreviewForm.h"
#include "analysis/ScreenPreviewForm.h"
#include "platform/base/Files.h"
#include "platform/gfx/Graphics.h"
#include "tests/analysis/ToolWindowSupport.h"
#include "tests/support/SourceDir.h"
#include "view/draw/CanvasHelpers.h"

class FotoPreviewTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        Application->CreateForm(FotoPreviewForm);
        form = FotoPreviewForm;
        form->ApplyLanguage();
        form->Show();
    }
    TFotoPreviewForm* form = nullptr;
};

TEST_F(FotoPreviewTest, PlacementIsShownAndSetThroughTheUpDowns)
{
    VQuirnRecord* record = Select("IR000001");
    ASSERT_TRUE(record->Foto.HasData());
    record->Foto.OffsetX = 5;
    record->Foto.OffsetY = 0;
    record->Foto.ScaleX = record->Foto.ScaleY = 1.0f;
    form->RefreshRecord();
    EXPECT_EQ(form->OffsetXUpDown->value(), -5);
    EXPECT_EQ(form->OffsetPanel->text(), "-5 ; 0");
    EXPECT_EQ(form->ScalePanel->text(), "1.000 ; 1.000");
    EXPECT_TRUE(form->SaveBtn->isEnabled());

    const struct {
        QSpinBox* upDown;
        int position;
        const char* scales;
    } steps[] = {
        {form->ScaleXUpDown, 33, "3.030 ; 1.000"},
        {form->ScaleXUpDown, 300, "0.333 ; 1.000"},
        {form->ScaleYUpDown, 101, "0.333 ; 0.990"},
    };
    for (const auto& s : steps) {
        s.upDown->setValue(s.position);
        EXPECT_EQ(form->ScalePanel->text().toStdString(), s.scales);
    }
    EXPECT_FLOAT_EQ(record->Foto.ScaleY, 100.0f / 101.0f);
    form->OffsetYUpDown->setValue(-7);
    form->OffsetXUpDown->setValue(12);
    EXPECT_EQ(record->Foto.OffsetY, -7);
    EXPECT_EQ(record->Foto.OffsetX, -12);
    EXPECT_EQ(form->OffsetPanel->text(), "12 ; -7");
    EXPECT_TRUE(window->Modified);

    // Without a photo: nothing to place, and the panel is empty.
    Select("IR000002");
    EXPECT_FALSE(form->HasFoto);
    EXPECT_TRUE(form->LoadBtn->isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(form->SaveBtn), static_cast<QWidget*>(form->RemoveBtn),
                       static_cast<QWidget*>(form->ScaleXUpDown), static_cast<QWidget*>(form->OffsetYUpDown)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(form->ScaleXUpDown->value(), 100);
    EXPECT_TRUE(form->OffsetPanel->text().isEmpty());
    form->FotoPaintBoxPaint();
    EXPECT_TRUE(form->InfoLabel->text().isEmpty());
}

TEST_F(FotoPreviewTest, TheFittedPhotoAndItsLabels)
{
    VQuirnRecord* record = Select("IR000001");
    VFoto big;
    big.Width = 1600;
    big.Height = 1200;
    big.PixelFormat = VFoto::FormatRGB0;
    big.Data.assign(std::size_t(1600) * 1200 * 4, 0x40);
    record->Foto = big;
    form->RefreshRecord();
    form->FotoPaintBox->setFixedSize(320, 240);
    form->FotoPaintBoxPaint();
    EXPECT_EQ(form->InfoLabel->text(), "1600x1200");
    EXPECT_EQ(form->PreviewLabel->text(), "(20%)");
    EXPECT_EQ(PixelToColor(form->FotoPaintBox->Buffer().ScanLine(120)[160]), TColor(0x404040));
}

TEST_F(FotoPreviewTest, AFailedLoadKeepsThePhotoAndSaysSo)
{
    VQuirnRecord* record = Select("IR000001");
    const std::vector<std::uint8_t> before = record->Foto.Data;
    ASSERT_TRUE(WriteFileReplacing(dir.File("broken.bmp"), "BM\x10"));
    services.Answers.push_back(IDOK);  // replace the photo there is
    services.FileAnswers.push_back({{dir.File("broken.bmp")}, 1});
    form->LoadBtn->click();
    ASSERT_EQ(services.Boxes.size(), 2u);
    EXPECT_EQ(services.Boxes[0].text, LanguageText(9920369));
    EXPECT_EQ(services.Boxes[1].text, LanguageText(9920379));
    EXPECT_EQ(record->Foto.Data, before);
    EXPECT_TRUE(form->HasFoto);

    // Remove asks and clears; the panel follows.
    services.Answers.push_back(IDOK);
    form->RemoveBtn->click();
    EXPECT_FALSE(record->Foto.HasData());
    EXPECT_FALSE(form->HasFoto);
}

// The metafiles were written by LibreOffice Draw from photo.svg beside them
// (make-photos.sh): a white picture, a red rectangle left, a blue ellipse right.
TEST_F(FotoPreviewTest, MetafilesLoadAndADamagedOneKeepsThePhoto)
{
    VQuirnRecord* record = Select("IR000001");
    const std::string fixtures = std::string(QuirnSourceDir()) + "/tests/fixtures/photo/";
    for (const char* name : {"photo.emf", "photo.wmf"}) {
        SCOPED_TRACE(name);
        services.Answers.push_back(IDOK);
        services.FileAnswers.push_back({{fixtures + name}, 1});
        window->Modified = false;
        form->LoadBtn->click();
        ASSERT_FALSE(services.FileDialogsAsked.empty());
        EXPECT_EQ(services.FileDialogsAsked.back().Filter,
                  "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
                  "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
        const VFoto& foto = record->Foto;
        ASSERT_TRUE(foto.HasData());
        EXPECT_TRUE(window->Modified);
        // Drawn at about the drawing's 64 x 48 pixels.
        EXPECT_NEAR(foto.Width, 64, 8);
        EXPECT_NEAR(foto.Height, 48, 8);
        auto at = [&foto](int x, int y) { return foto.GetPixel(foto.Width * x / 64, foto.Height * y / 48); };
        EXPECT_EQ(at(16, 24), 0xFF0000u);
        EXPECT_EQ(at(48, 24), 0x0000FFu);
        EXPECT_EQ(at(40, 3), 0xFFFFFFu);
        EXPECT_TRUE(form->HasFoto);
    }
    EXPECT_EQ(services.Boxes.size(), 2u);  // only the two questions before replacing

    // A metafile cut short: the failure is told and the photo stays.
    const std::vector<std::uint8_t> before = record->Foto.Data;
    std::string bytes;
    ASSERT_TRUE(ReadFileToString(fixtures + "photo.emf", bytes));
    ASSERT_TRUE(WriteFileReplacing(dir.File("cut.emf"), bytes.substr(0, bytes.size() / 2)));
    services.Answers.push_back(IDOK);
    services.FileAnswers.push_back({{dir.File("cut.emf")}, 1});
    form->LoadBtn->click();
    ASSERT_EQ(services.Boxes.size(), 4u);
    EXPECT_EQ(services.Boxes[3].text, LanguageText(9920379));
    EXPECT_EQ(services.Boxes[3].flags & MB_ICONSTOP, unsigned(MB_ICONSTOP));
    EXPECT_EQ(record->Foto.Data, before);
}

// A click on Load... with the metafiles of make-metafiles.py and one
// LibreOffice wrote (make-libreoffice-emf.py): a WMF bitmap stored top row
// first shows the right way up, an EMF keeps its last column and row, and
// one that draws nothing is refused with the photo and the project as they
// were. What the panel shows is grabbed from the screen.
TEST_F(FotoPreviewTest, MetafilePhotosShowWholeAndOneThatDrawsNothingIsRefused)
{
    VQuirnRecord* record = Select("IR000001");
    const std::string fixtures = std::string(QuirnSourceDir()) + "/tests/fixtures/photo/";
    form->FotoPaintBox->setFixedSize(320, 240);
    enum Shows {
        Refused,
        Quarters,
        EdgeLines
    };
    const struct {
        const char* name;
        Shows shows;
        const char* size;  // the panel's label
    } cases[] = {
        {"raster-top-down.wmf", Quarters, "64x48"},
        {"draws-nothing.emf", Refused, ""},
        {"raster-401x301.emf", Quarters, "401x301"},
        {"draws-nothing.wmf", Refused, ""},
        {"raster-401x301-libreoffice.emf", EdgeLines, "401x301"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> before = record->Foto.Data;
        const std::size_t boxes = services.Boxes.size();
        window->Modified = false;
        services.Answers.push_back(IDOK);
        services.FileAnswers.push_back({{fixtures + c.name}, 1});
        QTest::mouseClick(form->LoadBtn, Qt::LeftButton);
        QApplication::processEvents();
        if (c.shows == Refused) {
            ASSERT_EQ(services.Boxes.size(), boxes + 2);
            EXPECT_EQ(services.Boxes.back().text, LanguageText(9920379));
            EXPECT_EQ(record->Foto.Data, before);
            EXPECT_FALSE(window->Modified);
            continue;
        }
        EXPECT_EQ(services.Boxes.size(), boxes + 1);  // only the question before replacing
        EXPECT_TRUE(window->Modified);
        EXPECT_EQ(form->InfoLabel->text().toStdString(), c.size);
        const QImage shown = form->FotoPaintBox->grab().toImage();
        ASSERT_EQ(shown.size(), QSize(320, 240));
        if (c.shows == Quarters) {
            // Top left red, top right green, bottom left blue and bottom
            // right yellow, over the whole box.
            EXPECT_EQ(shown.pixel(80, 60), qRgb(255, 0, 0));
            EXPECT_EQ(shown.pixel(240, 60), qRgb(0, 255, 0));
            EXPECT_EQ(shown.pixel(80, 180), qRgb(0, 0, 255));
            EXPECT_EQ(shown.pixel(240, 180), qRgb(255, 255, 0));
            continue;
        }
        // The photo's last column and row hold the lines along its right
        // and bottom edges; the box shows it white between its lines.
        const VFoto& foto = record->Foto;
        for (const auto& [x, y] : {std::pair{400, 77}, std::pair{77, 300}, std::pair{400, 300}})
            EXPECT_LT(qRed(foto.GetPixel(x, y)), 0x40) << x << ", " << y;
        EXPECT_GT(qRed(foto.GetPixel(399, 299)), 0xC0);
        EXPECT_EQ(shown.pixel(80, 60), qRgb(255, 255, 255));
        EXPECT_EQ(shown.pixel(240, 180), qRgb(255, 255, 255));
    }
}

TEST(ScreenPreviewPlace, FitsByTheWholeImageAndShowsTheZoomedPart)
{
    const struct {
        int W, H, w, h, mode;
        TRect source, dest;
    } cases[] = {
        {1280, 1024, 640, 480, 0, TRect(0, 0, 640, 480), TRect(0, 32, 1280, 992)},
        {1280, 1024, 640, 480, 1, TRect(160, 120, 480, 360), TRect(0, 32, 1280, 992)},
        {1280, 1024, 640, 480, 2, TRect(240, 180, 400, 300), TRect(0, 32, 1280, 992)},
        {1920, 1080, 320, 240, 0, TRect(0, 0, 320, 240), TRect(240, 0, 1680, 1080)},
        {1280, 1024, 7, 5, 1, TRect(1, 1, 5, 3), TRect(0, 54, 1280, 969)},
    };
    for (const auto& c : cases) {
        const ScreenPreviewPlace p = PlaceScreenPreview(c.W, c.H, c.w, c.h, c.mode);
        EXPECT_EQ(p.Source, c.source) << c.w << " mode " << c.mode;
        EXPECT_EQ(p.Dest, c.dest) << c.w << " mode " << c.mode;
    }
    EXPECT_EQ(PlaceScreenPreview(1280, 1024, 0, 480, 0).Dest, TRect());
}

TEST(ScreenPreview, BlackMarginsLogoAndWaysOut)
{
    TestApplication();
    ScriptedServices services;
    Application->CreateForm(ScreenPreviewForm);
    TScreenPreviewForm* form = ScreenPreviewForm;
    form->Show();
    form->setWindowState(Qt::WindowNoState);
    form->resize(1280, 1024);
    ASSERT_TRUE(WindowRegistry.ScreenPreviewVisible && WindowRegistry.ScreenPreviewVisible());

    TBitmap image(640, 480);
    ClearBitmap(&image, clRed);
    WindowRegistry.ScreenPreviewShow(image, 0);
    const TBitmap& shown = form->Bitmap;
    ASSERT_EQ(shown.Width(), 1280);
    ASSERT_EQ(shown.Height(), 1024);
    auto at = [&](int x, int y) { return PixelToColor(shown.ScanLine(y)[x]); };
    EXPECT_EQ(at(5, 31), clBlack);
    EXPECT_EQ(at(5, 32), clRed);
    EXPECT_EQ(at(5, 991), clRed);
    EXPECT_EQ(at(5, 992), clBlack);
    int logo = 0;
    for (int y = 10; y < 90; ++y)
        for (int x = 1280 - 170; x < 1270; ++x) logo += at(x, y) != clRed;
    EXPECT_GT(logo, 4000) << "the logo in the top right corner";
    EXPECT_EQ(at(1280 - 171, 50), clRed);

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form, &esc);
    EXPECT_FALSE(WindowRegistry.ScreenPreviewVisible());
    WindowRegistry.ScreenPreviewSetVisible(true);
    EXPECT_TRUE(form->Visible());
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(form, &dbl);
    EXPECT_FALSE(form->Visible());
    Application->DestroyForms();
    EXPECT_FALSE(WindowRegistry.ScreenPreviewShow);
    WindowRegistry.Clear();
}
