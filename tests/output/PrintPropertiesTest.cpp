// The print options dialog over the settings' print block, with a scripted
// printer of A4 paper (or none).
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>

#include "core/records/Area.h"
#include "output/PrintPropertiesForm.h"
#include "platform/base/Bmp.h"
#include "platform/forms/Application.h"
#include "tests/output/PrintFixture.h"

namespace {

// Works the dialog's own controls and checks the global print settings they write to, and the
// other way round. Showing the form is what reads the settings, the printer and the selected
// record, so a test prepares these first and hides and shows the form again to have them read
// anew. Edits count when their exit handler runs, which Type calls by hand. The scripted printer
// and the queued file answers replace the system's dialogs.
class PrintProperties : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        form = new TPrintPropertiesForm();
        form->Create();
        form->ApplyLanguage();
        Preferences.PrintPrefs.Recompute = 1;
        Select("IR000001");
    }
    void TearDown() override
    {
        delete form;
        PrintFixture::TearDown();
    }
    // The dialog's FormShow without a modal loop.
    void ShowForm()
    {
        form->Show();
        QApplication::processEvents();
    }
    // Setting the text from code does not count as leaving the field, so the handler is called
    // here. Margins and sizes have separate handlers, and the caller must say which one the field
    // belongs to.
    void Type(QLineEdit* edit, const char* text, bool margin)
    {
        edit->setText(text);
        if (margin)
            form->MarginsAnyEditExit(edit);
        else
            form->SizeAnyEditExit(edit);
    }
    PrintPrefs& P() { return Preferences.PrintPrefs; }
    TPrintPropertiesForm* form = nullptr;
};

}  // namespace

TEST_F(PrintProperties, FreshSettingsShowAFullCentredA4PageWithEveryContent)
{
    ShowForm();
    EXPECT_TRUE(form->Ready);
    // The page takes the whole sheet, so its place is 0, 0 and its size the paper's. With the full
    // page on, the margin follows from it and its field is disabled.
    EXPECT_EQ(P().PageLeft, 0);
    EXPECT_EQ(P().PageTop, 0);
    EXPECT_EQ(P().PageWidth, 210);
    EXPECT_EQ(P().PageHeight, 297);
    EXPECT_TRUE(form->PageFullCB->isChecked());
    EXPECT_TRUE(form->PageCenterCB->isChecked());
    EXPECT_FALSE(form->MarginsLeftEdit->isEnabled());
    EXPECT_TRUE(form->PrintTypeImageRB->isChecked());
    EXPECT_TRUE(form->DataRangeFullRB->isChecked());
    // Looks the boxes up in the group instead of naming them, so a content added to the dialog
    // later is checked as well.
    for (QCheckBox* b : form->ContentsGB->findChildren<QCheckBox*>())
        EXPECT_TRUE(b->isChecked()) << b->text().toStdString();
    EXPECT_EQ(form->PrinterStaticText->text().toStdString(), "Printer: Scripted PDF printer (paper 210 x 297 mm)");
    // The line profile needs a line area; the still thermogram's area is not one.
    EXPECT_FALSE(form->PrintTypeLineGraphRB->isEnabled());
}

TEST_F(PrintProperties, PageEditsKeepThePageOnThePaper)
{
    ShowForm();
    // Both boxes start checked, so one click each switches them off. The fields take input only
    // after that, which is why the flags are asserted before anything is typed.
    form->PageFullCB->click();
    form->PageCenterCB->click();
    ASSERT_FALSE(P().FullPage);
    ASSERT_FALSE(P().CenterPage);
    ASSERT_TRUE(form->SizeWidthEdit->isEnabled());
    // 300 mm is wider than the paper, so the width stops at 210.
    Type(form->SizeWidthEdit, "300", false);
    EXPECT_EQ(P().PageWidth, 210);
    // A page is at least 50 mm wide, so the left margin can be no more than 210 - 50 = 160. The
    // 200 becomes 160, the width shrinks from 210 to the 50 that are left, and the field shows the
    // corrected number.
    Type(form->MarginsLeftEdit, "200", true);
    EXPECT_EQ(P().PageLeft, 160);
    EXPECT_EQ(P().PageWidth, 50);
    EXPECT_EQ(form->MarginsLeftEdit->text(), "160");
    // Text that is no whole number changes nothing and stays, refused.
    for (const char* bad : {"12.5", "abc", "", "99999999999"}) {
        Type(form->MarginsLeftEdit, bad, true);
        EXPECT_EQ(P().PageLeft, 160) << bad;
        EXPECT_EQ(form->MarginsLeftEdit->text().toStdString(), bad);
    }
    // The same least size holds for the height: 10 becomes 50.
    Type(form->SizeHeightEdit, "10", false);
    EXPECT_EQ(P().PageHeight, 50);
}

TEST_F(PrintProperties, WithoutCentringTheNextShowingKeepsTheLeftMarginThatFits)
{
    // 100 + 110 = 210 ends exactly at the paper's edge, so nothing needs to move.
    P().FullPage = 0;
    P().CenterPage = 0;
    P().PageLeft = 100;
    P().PageWidth = 110;
    ShowForm();
    EXPECT_EQ(P().PageLeft, 100);
    EXPECT_EQ(P().PageWidth, 110);
    // A page that would leave the paper is moved back onto it.
    form->Hide();
    // 150 + 110 = 260 would pass the edge by 50, so the margin goes back to 100. A negative top
    // margin becomes 0.
    P().PageLeft = 150;
    P().PageTop = -20;
    ShowForm();
    EXPECT_EQ(P().PageLeft, 100);
    EXPECT_EQ(P().PageTop, 0);
}

TEST_F(PrintProperties, TheChoiceOfTypeAndRangeFollowsWhatTheRecordHas)
{
    ShowForm();
    // The rectangle is chosen first so that the switch to the histogram has something to undo: the
    // range falls from 2 back to 1 and the rectangle is no longer offered.
    form->DataRangeRectRB->click();
    EXPECT_EQ(P().DataRange, 2);
    form->PrintTypeHistogramRB->click();
    EXPECT_EQ(P().PrintType, 2);
    EXPECT_EQ(P().DataRange, 1);
    EXPECT_FALSE(form->DataRangeRectRB->isEnabled());

    // A selected line area: "Line graph" is offered and forces "Selected area".
    VQuirnRecord* record = window->GetSelectedRecord();
    VArea line;
    line.Kind = AREA_LINE;
    // Count is the number of values in use, two for each end point, not the number of points.
    line.Count = 4;
    line.Values[0] = 10, line.Values[1] = 10, line.Values[2] = 100, line.Values[3] = 50;
    ASSERT_TRUE(record->Areas.Add(line, true));
    // The area was put into the record behind the dialog's back, so the dialog has to be told to
    // look at the record again.
    form->Refresh();
    ASSERT_TRUE(form->PrintTypeLineGraphRB->isEnabled());
    form->PrintTypeLineGraphRB->click();
    EXPECT_EQ(P().PrintType, 4);
    EXPECT_EQ(P().DataRange, 3);
    EXPECT_TRUE(form->DataRangeAreaRB->isChecked());
    EXPECT_FALSE(form->DataRangeFullRB->isEnabled());

    // Without a line area the next showing falls back to the image.
    form->Hide();
    // The line stays in the list and is merely no longer selected. That alone takes the line graph
    // away, and its range 3 goes with it.
    record->Areas.Selected = -1;
    ShowForm();
    EXPECT_EQ(P().PrintType, 1);
    EXPECT_EQ(P().DataRange, 1);
}

TEST_F(PrintProperties, SettingsFromAFileOutsideTheListsStartAsTheFirstChoice)
{
    // Both values are set before the form is shown, as a settings file would have left them.
    // Neither has a radio button, so each starts as 1.
    P().PrintType = 9;
    P().DataRange = 0;
    ShowForm();
    EXPECT_EQ(P().PrintType, 1);
    EXPECT_EQ(P().DataRange, 1);
}

TEST_F(PrintProperties, TheMemoKeepsFourLinesOf63Characters)
{
    ShowForm();
    // Six lines go in, the second with 70 characters. It is cut to 63, "five" and "six" are
    // dropped, and the memo itself is rewritten to the four lines that were kept.
    const std::string longLine(70, 'x');
    form->ContentsInfoTextMemo->setPlainText(QString::fromStdString("one\n" + longLine + "\nthree\nfour\nfive\nsix"));
    // The memo may hold the focus since the dialog opened: leaving it commits.
    form->ContentsInfoTextMemo->clearFocus();
    form->ContentsInfoTextMemoExit();
    EXPECT_STREQ(P().InfoLines[0], "one");
    EXPECT_EQ(std::string(P().InfoLines[1]), std::string(63, 'x'));
    EXPECT_STREQ(P().InfoLines[3], "four");
    EXPECT_EQ(form->ContentsInfoTextMemo->toPlainText().split('\n').size(), 4);
}

TEST_F(PrintProperties, ContentSwitchesWriteTheirFlags)
{
    ShowForm();
    // Content flags are addressed by the numbers 4 to 15. Starting from all off shows that the
    // palette's box writes its own flag and leaves its neighbour at 0.
    form->ContentsUnselectAllBtn->click();
    for (int flag = 4; flag <= 15; ++flag) EXPECT_EQ(PrintContentFlag(P(), flag), 0) << flag;
    form->ContentsPaletteCB->click();
    EXPECT_EQ(P().Palette, 1);
    EXPECT_EQ(P().Coordinates, 0);
    form->ContentsSelectAllBtn->click();
    for (int flag = 4; flag <= 15; ++flag) EXPECT_EQ(PrintContentFlag(P(), flag), 1) << flag;
}

TEST_F(PrintProperties, WithoutAPrinterThePrinterLineIsRedAndThePageControlsRest)
{
    // Set before showing, since the dialog asks for the printer when it opens.
    printer.NoPrinter = true;
    ShowForm();
    EXPECT_FALSE(form->Ready);
    EXPECT_EQ(form->PrinterStaticText->text().toStdString(), "No printer is available");
    EXPECT_TRUE(form->PrinterStaticText->styleSheet().contains("red"));
    EXPECT_FALSE(form->PageFullCB->isEnabled());
    EXPECT_FALSE(form->SizeWidthEdit->isEnabled());
    // A failing set-up is told and the line still follows the printer.
    printer.SetupFails = true;
    printer.NoPrinter = false;
    form->PrinterSetupBtn->click();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, "No printer is available");
    EXPECT_TRUE(form->Ready);
    EXPECT_FALSE(form->PrinterStaticText->styleSheet().contains("red"));
}

TEST_F(PrintProperties, TheLogoIsLoadedThroughTheBitmapReaderAndAnUnreadableOneIsSkipped)
{
    const std::string logo = dir.File("logo.bmp");
    TBmpImage image;
    image.SetSize(40, 20);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y) image.SetPixel(x, y, 0x00FF0000);
    ASSERT_TRUE(SaveBmpFile(logo, image, 24));
    // Queued before the click, which takes it as the file the user picked.
    services.FileAnswers.push_back(FileDialogResult{{logo}, 1});
    ShowForm();
    form->ContentsLoadPictureBtn->click();
    EXPECT_STREQ(P().LogoFileName, logo.c_str());
    EXPECT_TRUE(form->LogoLoaded);
    EXPECT_EQ(form->LogoBitmap.Width(), 40);
    EXPECT_EQ(services.FileDialogsAsked.back().Title, "Load Picture For Print");
    // The preview box shows it fitted: red in the middle.
    const QImage shown = form->ContentsPictureImage->pixmap().toImage();
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFF, 0xFF0000u);

    // The file keeps the "BM" a bitmap starts with but has no valid header after it, so a check of
    // the first two bytes alone would not refuse it. Showing the form again makes it load the logo
    // anew. The name stays in the settings even though no picture is loaded.
    std::FILE* f = std::fopen(logo.c_str(), "wb");
    std::fputs("BM not a bitmap", f);
    std::fclose(f);
    form->Hide();
    ShowForm();
    EXPECT_FALSE(form->LogoLoaded);
    EXPECT_STREQ(P().LogoFileName, logo.c_str());
}
