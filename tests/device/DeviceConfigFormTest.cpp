// The device configuration window: both pages from a configuration, the
// selection, the pixel map's readout and limits, the files and the
// registration in a folder tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cfloat>
#include <fstream>

#include <unistd.h>

#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "device/CalibParamsForm.h"
#include "device/DeviceConfigForm.h"
#include "device/DeviceFiles.h"
#include "device/DeviceParamsForm.h"
#include "device/StringGrid.h"
#include "platform/base/Files.h"
#include "platform/base/Folders.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/WhenModal.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"
#include "view/WindowRegistry.h"

namespace {

// The whole test configuration is built on this image size. MakeRange fills the tables of one
// range, MakeConfig joins two ranges to the device parameters, and the fixture puts the result
// into the window before showing it. The tests then work the window's controls and compare grids,
// edits and limits with numbers that follow from these formulas.
constexpr int kW = 320, kH = 240;
// Index 38560, row 120 and column 160. With the map drawn centred at one screen pixel per image
// pixel, the middle of the paint box falls on it.
constexpr int kMarked = kW * 120 + 160;  // the centre pixel carries the bit-15 mark

VRangeConfig MakeRange(int range)
{
    VRangeConfig r;
    r.MeasureConfig.RangeIdx = range;
    r.MeasureConfig.LensIdx = r.MeasureConfig.Resolution = 0;
    r.Calib.TMin = range == 0 ? -20.0f : 100.0f;
    r.Calib.TMax = range == 0 ? 150.0f : 500.0f;
    r.Calib.VFid0 = 3.3f;
    r.Calib.PLen = 1.0f;
    for (int i = 0; i < VCalib::TableSize; ++i) r.Calib.Table[i] = r.Calib.TMin + i * (r.Calib.TMax - r.Calib.TMin) / 255;
    std::vector<std::uint16_t> gains(kW * kH);
    std::vector<std::int16_t> offsets(kW * kH);
    for (int i = 0; i < kW * kH; ++i) {
        // Without the mark, the gains of range 0 run from 16000 to 16699 and the offsets from -300
        // to 199. These are the limits the automatic buttons must find.
        gains[i] = std::uint16_t(16000 + i % 700 + range);
        offsets[i] = std::int16_t(i % 500 - 300);
    }
    // Bit 15 is the mark and the lower bits remain a gain, 0x0123. As a plain number it would lie
    // far outside the other gains, so it shows whether the limits skip it.
    gains[kMarked] = 0x8123;
    r.NucData.SetTables(gains, offsets);
    // Positions are indexes into the image, row by row: 321 is pixel (1,1), replaced by its left
    // neighbour 320, pixel (0,1). The second, 5 * 320 + 7, is pixel (7,5) and has no replacement.
    r.NucData.AddBadPixel({kW + 1, kW}, false);
    r.NucData.AddBadPixel({5 * kW + 7, BadPixel::NoNeighbour}, false);
    return r;
}

VDeviceConfig MakeConfig()
{
    VDeviceConfig c;
    VDeviceParams& p = c.DeviceParams;
    p.DeviceType = 5;
    // Several numbers are split by decimal digits when shown: serial 123456 reads 1234.56,
    // software version 2029015 reads 2.29.15, and of the detector serial only the last eight
    // digits appear.
    p.DeviceSerial = 123456;
    p.FpaSerial = 123456789;
    p.SoftVer = 2029015;
    p.DeviceVer = 1000001;
    p.ManufactDate = EncodeDate(2024, 5, 17);
    p.CamX0 = 160;
    p.CamY0 = 120;
    p.ShutterTime = 120;
    p.LensesCount = 1;
    p.LensNames[0].Set("13 mm");
    p.RangesCount = 2;
    p.Ranges[0] = {0, 0, -20, 150};
    p.Ranges[1] = {1, 0, 100, 500};
    p.ImgResCount = 2;
    p.ImgRes[0] = {320, 240};
    p.ImgRes[1] = {160, 120};
    // Both ranges get resolution 0 although two resolutions are listed, so choosing the second
    // leaves the window without a selected range.
    for (int range = 0; range < 2; ++range) {
        const VRangeConfig r = MakeRange(range);
        c.AddRange(&r);
    }
    return c;
}

// A NUC element of n pixels (a count no detector has) with two bad pixels.
std::string OddNucElement(int n)
{
    // Sizes include the 8-byte header of each element. Two bad pixels take 16 bytes, so their
    // element has 24, and each table has 8 + 2 * n. For n = 1001 the whole is 8 + 24 + 2 * 2010 =
    // 4052 bytes.
    const std::uint32_t bp = 8 + 16, tables = 8 + 2 * std::uint32_t(n);
    std::string e(8 + bp + 2 * tables, '\0');
    auto* b = reinterpret_cast<byte*>(e.data());
    TagPutHeader(b, int(e.size()), Tag::NUC, std::uint32_t(e.size()));
    TagPutHeader(b + 8, int(bp), Tag::NC_BPTABLE, bp);
    // The pairs start at byte 16, after the outer and the inner header. Each is a bad position
    // followed by its replacement. The gains and offsets stay zero.
    TagStoreU32(b + 16, 17);
    TagStoreU32(b + 20, 18);
    TagStoreU32(b + 24, 40);
    TagStoreU32(b + 28, 41);
    TagPutHeader(b + 8 + bp, int(tables), Tag::NC_OFFSET, tables);
    TagPutHeader(b + 8 + bp + tables, int(tables), Tag::NC_GAIN, tables);
    return e;
}

class DeviceConfigFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        AddBuiltinPalettes(Preferences);
        Application->CreateForm(CalibParamsForm);
        Application->CreateForm(DeviceParamsForm);
        Application->CreateForm(DeviceConfigForm);
        form = DeviceConfigForm;
        // Set before Show, because showing the window is what fills both pages.
        form->DeviceConfig = MakeConfig();
        // A fixed size keeps the paint box, and with it the middle used by the mouse tests, the
        // same in every test.
        form->resize(1000, 640);
        form->Show();
    }
    void TearDown() override
    {
        form->Hide();
        Application->DestroyForms();
    }

    void Choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        // The handler is called directly, so the result does not rest on the box sending its own
        // signal.
        form->AnyComboBoxChange(box);
    }
    // Returns every row, including row 0. That is a heading in the lists of ranges, resolutions
    // and bad pixels, but already a value in the device and calibration grids.
    std::vector<std::string> Column(QTableWidget* grid, int column)
    {
        std::vector<std::string> cells;
        for (int r = 0; r < grid->rowCount(); ++r) cells.push_back(Cell(grid, column, r));
        return cells;
    }
    // The mouse over the pixel map at paint-box position (x, y).
    void MoveMouse(int x, int y) { form->PixelsMapPaintBoxMouseMove(x, y); }
    TPoint Centre() const { return {form->PixelsMapPaintBox->Width() / 2, form->PixelsMapPaintBox->Height() / 2}; }

    ScriptedServices services;
    TempDir dir;
    TDeviceConfigForm* form = nullptr;
};

TEST_F(DeviceConfigFormTest, ShowingFillsBothPagesFromTheConfiguration)
{
    EXPECT_EQ(form->PageControl->currentWidget(), form->DeviceParamsSheet);
    EXPECT_EQ(form->Selection.RangeIdx, 0);
    EXPECT_EQ(form->Selection.Resolution, 0);
    EXPECT_EQ(Column(form->DeviceStringGrid, 1),
              (std::vector<std::string>{"BRAQcam QM6", "1234.56", "23456789", "2.29.15", "1.0.1", "2024-05-17", "(160,120)",
                                        "120", "1", "2", "2"}));
    EXPECT_TRUE(form->RegisterBtn->isEnabled());
    EXPECT_EQ(Column(form->RangesStringGrid, 2), (std::vector<std::string>{"TMax", "150.0 °C", "500.0 °C"}));
    EXPECT_EQ(Column(form->ImgResStringGrid, 1), (std::vector<std::string>{"Width", "320", "160"}));
    EXPECT_EQ(form->RangeComboBox->itemText(1).toStdString(), "2: 100.0 °C .. 500.0 °C");
    EXPECT_EQ(form->LensComboBox->itemText(0).toStdString(), "1: 13 mm");
    EXPECT_EQ(form->ImgResComboBox->itemText(1).toStdString(), "2: 160 x 120");
    EXPECT_EQ(form->PaletteComboBox->count(), BuiltinPaletteCount);
    EXPECT_EQ(form->PaletteComboBox->currentIndex(), 5);
    EXPECT_EQ(form->PaletteComboBox->itemText(0).toStdString().substr(0, 6), "0001: ");

    const std::vector<std::string> calib = Column(form->RangeStringGrid, 1);
    EXPECT_EQ(calib[0], "3.300 V");
    // A calibration field that was not set shows as an empty cell, not as a number.
    EXPECT_EQ(calib[1], "");  // no value
    EXPECT_EQ(calib[2], "-20.0 °C");
    EXPECT_EQ(calib[12], "1.000");
    EXPECT_EQ(form->GainMaxEdit->text().toStdString(), "0x7FFF");
    EXPECT_EQ(form->OffsetMaxEdit->text().toStdString(), "0x3FFF");
    EXPECT_EQ(Column(form->BPTableStringGrid, 2), (std::vector<std::string>{"BPos", "(1,1)", "(7,5)"}));
    EXPECT_EQ(Column(form->BPTableStringGrid, 4), (std::vector<std::string>{"RPos", "(0,1)", ""}));
    EXPECT_EQ(Cell(form->BPTableStringGrid, 3, 2), "-1");

    // The second range; then a resolution without a range configuration.
    Choose(form->RangeComboBox, 1);
    EXPECT_EQ(Column(form->RangeStringGrid, 1)[3], "500.0 °C");
    // From here no range is selected. The values must empty, the bad pixel grid falls back to its
    // heading and one blank row, and the automatic button and the mouse must cope with a null
    // range.
    Choose(form->ImgResComboBox, 1);
    EXPECT_EQ(form->GetSelectedRange(), nullptr);
    for (const std::string& value : Column(form->RangeStringGrid, 1)) EXPECT_EQ(value, "");
    EXPECT_EQ(form->BPTableStringGrid->rowCount(), 2);
    EXPECT_EQ(Cell(form->BPTableStringGrid, 1, 1), "");
    EXPECT_FALSE(form->CalibEditBtn->isEnabled());
    form->GainAutoBtnClick();
    // Still the starting limit: without a range the button leaves it alone.
    EXPECT_EQ(form->GainMax, 32767);
    MoveMouse(Centre().x, Centre().y);
    EXPECT_EQ(form->GainXPanel->text().toStdString(), "");
}

TEST_F(DeviceConfigFormTest, MouseReadoutShowsThePixelUnderTheMouseAndItsMark)
{
    form->PageControl->setCurrentWidget(form->RangeConfigSheet);
    form->RangePageControl->setCurrentIndex(1);
    const TPoint c = Centre();
    MoveMouse(c.x, c.y);
    EXPECT_EQ(form->GainXPanel->text().toStdString(), "160");
    EXPECT_EQ(form->GainYPanel->text().toStdString(), "120");
    // The mark is taken off before the value is shown, and the factor is the value over 16384:
    // 0x0123 is 291, and 291 / 16384 = 0.0178. The mark itself shows only as red text.
    EXPECT_EQ(form->GainValuePanel->text().toStdString(), "0x0123 => 0.0178");
    EXPECT_EQ(form->GainValuePanel->palette().color(QPalette::WindowText), QColor(Qt::red));
    MoveMouse(c.x + 1, c.y);
    // Pixel 38561 has offset 61 - 300 = -239, shown as the 16-bit pattern 0xFF11 and as -239 /
    // 16384 = -0.0146.
    const int offset = (kMarked + 1) % 500 - 300;
    EXPECT_EQ(form->OffsetValuePanel->text().toStdString(),
              "0x" + QString("%1").arg(offset & 0xFFFF, 4, 16, QChar('0')).toUpper().toStdString() + " => " +
                  QString::number(offset / 16384.0, 'f', 4).toStdString());
    EXPECT_NE(form->GainValuePanel->palette().color(QPalette::WindowText), QColor(Qt::red));

    // Outside the image the readout empties, but the frame follows.
    MoveMouse(c.x - kW / 2 - 1, c.y);
    EXPECT_EQ(form->GainXPanel->text().toStdString(), "");
    EXPECT_EQ(form->MousePos, TPoint(c.x - kW / 2 - 1, c.y));
    // The zoom shows the map round the mouse, framed black and white.
    EXPECT_EQ(form->ZoomBitmap.ScanLine(0)[0] & 0xFFFFFF, 0u);
    // The mask drops the top byte, so only the colour of the frame's two rings is compared.
    EXPECT_EQ(form->ZoomBitmap.ScanLine(1)[1] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(DeviceConfigFormTest, AutoLimitsSkipMarkedGainsAndKeepThePictureWithoutAny)
{
    form->GainAutoBtnClick();
    EXPECT_EQ(form->GainMin, 16000);
    EXPECT_EQ(form->GainMax, 16699);
    EXPECT_EQ(form->GainMinEdit->text().toStdString(), "0x3E80");
    form->OffsetAutoBtnClick();
    EXPECT_EQ(form->OffsetMin, -300);
    EXPECT_EQ(form->OffsetMax, 199);
    // The offset limits are 32-bit numbers and the edit shows all their bits, so -300 has eight
    // hex digits, unlike the 16-bit readout under the mouse.
    EXPECT_EQ(form->OffsetMinEdit->text().toStdString(), "0xFFFFFED4");

    // Every gain marked: no limits, and the map keeps its picture.
    VRangeConfig* range = form->GetSelectedRange();
    // With bit 15 set everywhere no gain counts, and both limits end at 0x7FFFFFFF. Drawing with
    // such limits would have no span to scale by, so the old picture must stay.
    for (int i = 0; i < kW * kH; ++i) range->NucData.SetGain(i, 0x8000);
    // A separate copy, so that drawing into the bitmap later cannot change the picture it is
    // compared with.
    const QImage before = form->MapBitmap.Image().copy();
    form->GainAutoBtnClick();
    EXPECT_EQ(form->GainMin, 0x7FFFFFFF);
    EXPECT_EQ(form->GainMax, 0x7FFFFFFF);
    EXPECT_EQ(form->GainMaxEdit->text().toStdString(), "0x7FFFFFFF");
    EXPECT_EQ(form->MapBitmap.Image(), before);

    // The offsets view draws the offset table.
    form->AnyViewTypeRBClick(1);
    EXPECT_TRUE(form->ViewTypeOffsetRB->isChecked());
    EXPECT_NE(form->MapBitmap.Image(), before);
}

TEST_F(DeviceConfigFormTest, CountsBeyondTheTablesAndOddPixelCountsShowSafely)
{
    VDeviceParams& p = form->DeviceConfig.DeviceParams;
    p.LensesCount = p.RangesCount = p.ImgResCount = 200;
    form->RefreshDeviceParams();
    // The count itself is shown as stored, but the lists stop at the 16 entries the tables hold:
    // 17 grid rows with the heading, 16 items in the box.
    EXPECT_EQ(Cell(form->DeviceStringGrid, 1, 8), "200");
    EXPECT_EQ(form->LensesStringGrid->rowCount(), 17);
    EXPECT_EQ(form->RangesStringGrid->rowCount(), 17);
    EXPECT_EQ(form->ImgResComboBox->count(), 16);

    // Correction data of 1001 pixels has no image size.
    VRangeConfig* range = form->GetSelectedRange();
    const std::string odd = OddNucElement(1001);
    ASSERT_TRUE(range->NucData.ReadTag(reinterpret_cast<const byte*>(odd.data())));
    // No image size fits 1001 pixels, so the data loads but reports width 0. Code that turns an
    // index into a column and row must test for this before dividing.
    ASSERT_EQ(range->NucData.GetWidth(), 0);
    form->RefreshRangeConfig();
    // Without a width the positions are shown as plain indexes instead of (x,y).
    EXPECT_EQ(Column(form->BPTableStringGrid, 2), (std::vector<std::string>{"BPos", "17", "40"}));
    MoveMouse(Centre().x, Centre().y);
    EXPECT_EQ(form->GainValuePanel->text().toStdString(), "");
    form->GainAutoBtnClick();
    // The element's gains are all zero and unmarked, so they do count and the upper limit becomes
    // 0.
    EXPECT_EQ(form->GainMax, 0);

    // A palette index beyond the palettes present is not used.
    Preferences.Palettes.resize(2);
    form->Hide();
    form->Show();
    // The window had chosen palette 5; with two left it is held to the last one when shown again.
    EXPECT_EQ(form->PaletteIndex, 1);
}

TEST_F(DeviceConfigFormTest, FilesRoundTripAndBadFilesAreReported)
{
    const std::string bytes = DeviceElementBytes(form->DeviceConfig);
    // The file dialog takes its answer from this queue, so the answer must be there before the
    // button is clicked.
    services.FileAnswers.push_back({{dir.File("a.vdeviceconfig")}});
    form->SaveBtnClick();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, "File saved !");
    EXPECT_EQ(dir.Read("a.vdeviceconfig"), bytes);

    form->ClearBtnClick();
    EXPECT_EQ(form->DeviceConfig.GetRangeCount(), 0);
    EXPECT_FALSE(form->RegisterBtn->isEnabled());
    services.FileAnswers.push_back({{dir.File("a.vdeviceconfig")}});
    form->LoadBtnClick();
    // Comparing the element bytes covers the whole configuration, including the tables, not just
    // the fields on screen.
    EXPECT_EQ(DeviceElementBytes(form->DeviceConfig), bytes);
    EXPECT_EQ(Cell(form->DeviceStringGrid, 1, 1), "1234.56");

    // A well-formed element of another kind: the parameters alone, without the configuration
    // around them. It must be refused just like the file cut short.
    dir.Write("params.vdeviceconfig", DeviceElementBytes(form->DeviceConfig.DeviceParams));
    dir.Write("cut.vdeviceconfig", bytes.substr(0, 100));
    {
        // Larger than any device file; sparse, so it costs nothing.
        std::ofstream big(dir.File("big.vdeviceconfig"));
    }
    // One byte over the limit. The file is made in its own block so that the stream is closed
    // before the size is set.
    ASSERT_EQ(::truncate(dir.File("big.vdeviceconfig").c_str(), MaxDeviceFileBytes + 1), 0);
    const struct {
        const char *file, *message;
    } bad[] = {{"params.vdeviceconfig", "Device Config data not found !"},
               {"cut.vdeviceconfig", "Device Config data not found !"},
               {"missing.vdeviceconfig", "Error loading file !"},
               {"big.vdeviceconfig", "Error loading file !"}};
    for (const auto& b : bad) {
        services.Boxes.clear();
        services.FileAnswers.push_back({{dir.File(b.file)}});
        form->LoadBtnClick();
        ASSERT_EQ(services.Boxes.size(), 1u) << b.file;
        EXPECT_EQ(services.Boxes[0].text, b.message) << b.file;
        EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    }

    services.Boxes.clear();
    services.FileAnswers.push_back({{dir.File("no/folder/a.vdeviceconfig")}});
    form->SaveBtnClick();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, "File writing error !");
}

TEST_F(DeviceConfigFormTest, RegistrationFilesTheConfigurationBySerialAndTime)
{
    // The fixture's own folder serves as the root, so the registered files can be read back and
    // vanish with it.
    const std::string root = dir.File("db");
    WriteTextField(Preferences.DeviceConfigFolder, TPreferences::DeviceConfigFolderSize, root);
    services.Clock.now = EncodeDateTime(2026, 12, 13, 7, 8, 9, 0);
    struct Case {
        std::int32_t serial;
        // The name uses the last five digits of the serial, padded with zeros and split three and
        // two: 98765432 gives 654_32. The same text names the folder, and the file adds the date
        // and time of the scripted clock.
        const char* name;
    } cases[] = {{123456, "234_56/234_56 261213-070809.vdeviceconfig"},
                 {99, "000_99/000_99 261213-070809.vdeviceconfig"},
                 {98765432, "654_32/654_32 261213-070809.vdeviceconfig"}};
    for (const Case& c : cases) {
        services.Boxes.clear();
        form->DeviceConfig.DeviceParams.DeviceSerial = c.serial;
        // The serial is written straight into the configuration, so the refresh is needed before
        // the button's state follows it.
        form->RefreshDeviceParams();
        ASSERT_TRUE(form->RegisterBtn->isEnabled());
        form->RegisterBtnClick();
        ASSERT_EQ(services.Boxes.size(), 1u);
        EXPECT_EQ(services.Boxes[0].text, "OK");
        EXPECT_EQ(dir.Read("db/" + std::string(c.name)), DeviceElementBytes(form->DeviceConfig)) << c.name;
    }
    for (std::int32_t serial : {0, 0x7FFFFFFF}) {
        form->DeviceConfig.DeviceParams.DeviceSerial = serial;
        form->RefreshDeviceParams();
        EXPECT_FALSE(form->RegisterBtn->isEnabled());
    }

    // Without a root the tree grows in the user folder.
    Preferences.DeviceConfigFolder[0] = 0;
    // The loop above left a serial that cannot be registered, so a usable one is put back before
    // the click.
    form->DeviceConfig.DeviceParams.DeviceSerial = 123456;
    form->RegisterBtnClick();
    EXPECT_TRUE(FileExists(UserDirectory() + "devices/234_56/234_56 261213-070809.vdeviceconfig"));

    // A root that cannot be a folder fails.
    dir.Write("file", "x");
    // The root names an ordinary file, so no folder can be made below it and the registration must
    // report failure.
    WriteTextField(Preferences.DeviceConfigFolder, TPreferences::DeviceConfigFolderSize, dir.File("file"));
    services.Boxes.clear();
    form->RegisterBtnClick();
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, "FAIL !");
}

TEST_F(DeviceConfigFormTest, DeviceEditCopiesBackOnOkOnly)
{
    // Cancel comes first: both rounds expect to open with serial 123456, which holds only while
    // nothing has been taken over.
    for (bool ok : {false, true}) {
        WhenModal(DeviceParamsForm, [ok] {
            TDeviceParamsForm* d = DeviceParamsForm;
            EXPECT_EQ(d->DeviceParams.DeviceSerial, 123456);
            d->Serial1MaskEdit->setText("0047");
            d->AnyMaskEditExit(d->Serial1MaskEdit);
            d->Serial2MaskEdit->setText("11");
            d->AnyMaskEditExit(d->Serial2MaskEdit);
            (ok ? DeviceParamsForm->OkBtn : DeviceParamsForm->CancelBtn)->click();
        });
        form->DeviceEditClick();
        // The two serial fields join as 47 * 100 + 11 = 4711, which the grid shows as 47.11.
        EXPECT_EQ(form->DeviceConfig.DeviceParams.DeviceSerial, ok ? 4711 : 123456);
    }
    EXPECT_EQ(Cell(form->DeviceStringGrid, 1, 1), "47.11");
    // Only the device parameters are taken back from the editor; the ranges must stay.
    EXPECT_EQ(form->DeviceConfig.GetRangeCount(), 2);
}

TEST_F(DeviceConfigFormTest, ServiceMenuCommandEmptiesAndShowsTheWindowWhenTheOpenIsCancelled)
{
    form->Hide();
    const auto* command = WindowRegistry.MainCommand("ServiceDeviceConfigItem");
    ASSERT_NE(command, nullptr);
    // Stays -1 if the window never opens, so the check for 0 afterwards also proves that it was
    // shown.
    int ranges = -1;
    // No file answer is queued, so the open dialog counts as cancelled. The command must still
    // empty the configuration set up by the fixture and show the window.
    WhenModal(form, [&] {
        ranges = form->DeviceConfig.GetRangeCount();
        EXPECT_EQ(Cell(form->DeviceStringGrid, 1, 1), "");
        form->CancelBtn->click();
    });
    (*command)();
    EXPECT_EQ(ranges, 0);
    ASSERT_EQ(services.FileDialogsAsked.size(), 1u);
    EXPECT_EQ(services.FileDialogsAsked[0].Filter, "Device Configuration files|*.vdeviceconfig");
}

// The calibration editor gets a copy of the selected range's calibration;
// what is changed there stays there.
TEST_F(DeviceConfigFormTest, CalibrationEditorShowsACopyOfTheSelectedRange)
{
    const VRangeConfig* range = form->GetSelectedRange();
    ASSERT_NE(range, nullptr);
    const float tmax = range->Calib.TMax;
    float shown = 0;
    // The click below does not return while the editor is open, so the work is queued first and
    // runs in the editor's own event loop.
    QTimer::singleShot(0, [&] {
        shown = CalibParamsForm->Calib.TMax;
        QLineEdit* edit = CalibParamsForm->FieldEdit("TMaxEdit");
        edit->setText(QString::number(double(tmax) - 10));
        CalibParamsForm->AnyEditExit(edit);
        CalibParamsForm->OkBtn->click();
    });
    form->CalibEditBtn->click();
    EXPECT_EQ(shown, tmax);
    EXPECT_EQ(form->GetSelectedRange()->Calib.TMax, tmax);
}

}  // namespace

// The window fits a screen 1,024 pixels wide: the pixel map's page scrolls
// rather than widening the window past the screen.
TEST_F(DeviceConfigFormTest, FitsAScreen1024PixelsWide)
{
    form->PageControl->setCurrentWidget(form->RangeConfigSheet);
    form->RangePageControl->setCurrentIndex(1);
    // The larger of the width set by hand and the width the layout asks for, since either can keep
    // the window from shrinking.
    const int least = std::max(form->minimumWidth(), form->minimumSizeHint().width());
    EXPECT_LE(least, 1000);
    form->resize(least, 640);
    QApplication::processEvents();
    // After the events are handled the width must still be the one asked for; a layout that needs
    // more room would have pushed the window wider.
    EXPECT_EQ(form->width(), least);
}
