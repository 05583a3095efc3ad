// The palette editor: the bitmap file both ways, the operations between the
// markers, typed values, marker drags, and the project window's "Edit
// selected..." command through the main window's hook.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <fstream>

#include "analysis/EditPaletteForm.h"
#include "platform/base/Bmp.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "platform/gfx/Graphics.h"
#include "tests/analysis/ToolWindowSupport.h"

namespace {

TColor Rgb(int r, int g, int b) { return TColor(r | g << 8 | b << 16); }

PaletteEntry Ramp()
{
    PaletteEntry p;
    for (int i = 0; i < 256; ++i) p.Colours[i] = Rgb(i, 255 - i, i / 2);
    WriteTextField(p.Name, PaletteEntry::NameSize, "Ramp");
    p.Id = 1000;
    return p;
}

std::uint32_t Le(const std::string& bytes, std::size_t at, int n)
{
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
    return v;
}

}  // namespace

class EditPaletteTest : public ToolWindowTest {
protected:
    void SetUp() override
    {
        ToolWindowTest::SetUp();
        Application->CreateForm(EditPaletteForm);
        form = EditPaletteForm;
        form->ApplyLanguage();
        form->Entry = Ramp();
        form->TakenIds = {2, 3, 1001};
        form->Index1 = 0;
        form->Index2 = 255;
        form->Refresh();
    }
    void Type(QLineEdit* edit, const std::string& text)
    {
        edit->setText(QString::fromStdString(text));
        edit->setModified(true);
    }
    TEditPaletteForm* form = nullptr;
};

TEST_F(EditPaletteTest, TheBitmapFileHoldsTheColoursBothWays)
{
    const std::string file = dir.File("ramp.bmp");
    services.FileAnswers.push_back({{file}, 1});
    form->SaveBtnClick();
    ASSERT_EQ(services.FileDialogsAsked.size(), 1u);
    EXPECT_EQ(services.FileDialogsAsked[0].DefaultExt, "bmp");
    EXPECT_TRUE(services.FileDialogsAsked[0].OverwritePrompt);

    std::string bytes;
    ASSERT_TRUE(ReadFileToString(file, bytes));
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(Le(bytes, 18, 4), 256u);
    EXPECT_EQ(Le(bytes, 22, 4), 16u);
    EXPECT_EQ(Le(bytes, 28, 2), 32u);
    TBmpImage image;
    ASSERT_TRUE(LoadBmpFile(file, image));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 256; ++x) ASSERT_EQ(image.Pixel(x, y), std::uint32_t(x << 16 | (255 - x) << 8 | x / 2));

    // Read back into other colours: the same 256; name and identifier stay.
    const PaletteEntry ramp = Ramp();
    for (TColor& c : form->Entry.Colours) c = 0;
    form->Entry.Id = 4321;
    services.FileAnswers.push_back({{file}, 1});
    form->LoadBtnClick();
    EXPECT_EQ(std::memcmp(form->Entry.Colours, ramp.Colours, sizeof ramp.Colours), 0);
    EXPECT_EQ(form->Entry.Id, 4321);
    EXPECT_EQ(services.Beeps, 0);

    // A bitmap 100 pixels wide gives its columns from the top row; the
    // entries beyond its width stay.
    TBmpImage narrow;
    narrow.SetSize(100, 3);
    for (int x = 0; x < 100; ++x) narrow.SetPixel(x, 0, 0x102030);
    narrow.SetPixel(5, 2, 0xFFFFFF);  // the bottom row does not count
    ASSERT_TRUE(SaveBmpFile(dir.File("narrow.bmp"), narrow, 24));
    services.FileAnswers.push_back({{dir.File("narrow.bmp")}, 1});
    form->LoadBtnClick();
    EXPECT_EQ(form->Entry.Colours[5], Rgb(0x10, 0x20, 0x30));
    EXPECT_EQ(form->Entry.Colours[99], Rgb(0x10, 0x20, 0x30));
    for (int i = 100; i < 256; ++i) ASSERT_EQ(form->Entry.Colours[i], ramp.Colours[i]) << i;

    // Neither a file that is no bitmap nor a save that cannot be written
    // changes anything; both beep.
    const PaletteEntry before = form->Entry;
    ASSERT_TRUE(WriteFileReplacing(dir.File("text.bmp"), "BM not a bitmap"));
    services.FileAnswers.push_back({{dir.File("text.bmp")}, 1});
    form->LoadBtnClick();
    services.FileAnswers.push_back({{dir.File("missing/folder.bmp")}, 1});
    form->SaveBtnClick();
    EXPECT_EQ(services.Beeps, 2);
    EXPECT_EQ(std::memcmp(form->Entry.Colours, before.Colours, sizeof before.Colours), 0);
}

TEST_F(EditPaletteTest, FillsBetweenTheMarkers)
{
    PaletteEntry& p = form->Entry;
    p.Colours[10] = Rgb(255, 0, 7);
    p.Colours[20] = Rgb(0, 100, 27);
    form->Index1 = 20;
    form->Index2 = 10;
    form->Fill3ButtonClick();
    EXPECT_EQ(p.Colours[10], Rgb(255, 0, 7));
    EXPECT_EQ(p.Colours[20], Rgb(0, 100, 27));
    // Truncated toward zero: 255 - 25.5 gives 230, 0 + 10 gives 10, 7 + 2 gives 9.
    EXPECT_EQ(p.Colours[11], Rgb(230, 10, 9));
    EXPECT_EQ(p.Colours[15], Rgb(128, 50, 17));
    EXPECT_EQ(p.Colours[9], Ramp().Colours[9]);
    EXPECT_EQ(p.Colours[21], Ramp().Colours[21]);

    form->ReplaceBtnClick();
    EXPECT_EQ(p.Colours[10], Rgb(0, 100, 27));
    EXPECT_EQ(p.Colours[20], Rgb(255, 0, 7));
    form->Fill12ButtonClick(2);  // the colour at the second marker, index 10
    for (int i = 10; i <= 20; ++i) ASSERT_EQ(p.Colours[i], Rgb(0, 100, 27)) << i;
    EXPECT_EQ(p.Colours[21], Ramp().Colours[21]);

    // With both markers on one index nothing changes.
    form->Entry = Ramp();
    form->Index1 = form->Index2 = 40;
    form->Entry.Colours[40] = Rgb(1, 2, 3);
    const PaletteEntry before = form->Entry;
    form->Fill12ButtonClick(1);
    form->Fill3ButtonClick();
    form->ReplaceBtnClick();
    EXPECT_EQ(std::memcmp(form->Entry.Colours, before.Colours, sizeof before.Colours), 0);

    // The colour dialog on the first marker's colour; cancelled keeps it.
    services.ColourAnswers.push_back(Rgb(9, 8, 7));
    services.ColourAnswers.push_back(std::nullopt);
    form->AnyColorBtnClick(1);
    form->AnyColorBtnClick(1);
    EXPECT_EQ(form->Entry.Colours[40], Rgb(9, 8, 7));
}

TEST_F(EditPaletteTest, TypedValuesAreClampedAndNonNumbersBeep)
{
    form->Index1 = 3;
    form->Index2 = 250;
    const struct {
        QLineEdit* edit;
        int tag;
        const char* text;
        bool beeps;
    } cases[] = {
        {form->R1Edit, 102, "300", false}, {form->G1Edit, 103, "-4", false}, {form->B2Edit, 204, "17", false},
        {form->R2Edit, 202, "abc", true},  {form->Idx2Edit, 201, "999", false},
    };
    for (const auto& c : cases) {
        Type(c.edit, c.text);
        form->AnyEditExit(c.tag);
    }
    EXPECT_EQ(form->Entry.Colours[3], Rgb(255, 0, 3 / 2));
    EXPECT_EQ(form->Entry.Colours[250], Rgb(250, 5, 17));
    EXPECT_EQ(form->Index2, 255);
    EXPECT_EQ(services.Beeps, 1);
    EXPECT_EQ(form->R2Edit->text(), "255") << "the second marker's colour shown again";

    const struct {
        const char* text;
        int id;
        bool beeps;
    } idents[] = {
        {"0", 1, false}, {"12345", 9999, false}, {"0042", 42, false}, {"x1", 42, true},
        {"1001", 42, true},  // another palette's identifier
        {"2000", 2000, false},
    };
    for (const auto& c : idents) {
        const int beeps = services.Beeps;
        Type(form->IdentEdit, c.text);
        form->IdentEditExit();
        EXPECT_EQ(form->Entry.Id, c.id) << c.text;
        EXPECT_EQ(services.Beeps - beeps, c.beeps ? 1 : 0) << c.text;
    }
    EXPECT_EQ(form->IdentEdit->text(), "2000");
    Type(form->IdentEdit, "7");
    form->IdentEditExit();
    EXPECT_EQ(form->IdentEdit->text(), "0007");

    // The name fits its 48-byte field with its zero, never half a character.
    Type(form->NameEdit, std::string(60, 'a'));
    form->NameEditExit();
    EXPECT_EQ(std::strlen(form->Entry.Name), 47u);
    std::string wide;
    for (int i = 0; i < 30; ++i) wide += "\xC5\xBC";  // z with dot above, two bytes
    Type(form->NameEdit, wide);
    form->NameEditExit();
    EXPECT_EQ(std::string(form->Entry.Name), wide.substr(0, 46));
}

TEST_F(EditPaletteTest, MarkersAreDraggedWithinTheStrip)
{
    const int x0 = TEditPaletteForm::StripOrigin();
    form->Index1 = 100;
    form->Index2 = 200;
    // Outside the marker rows or too far to the side: no drag.
    form->PaletteImageMouseDown(x0 + 100, 20);
    form->PaletteImageMouseMove(x0 + 50, 20);
    form->PaletteImageMouseDown(x0 + 111, 5);
    form->PaletteImageMouseMove(x0 + 50, 5);
    EXPECT_EQ(form->Index1, 100);

    form->PaletteImageMouseDown(x0 + 90, 5);
    EXPECT_EQ(form->Drag, 1);
    form->PaletteImageMouseMove(-40, 5);
    EXPECT_EQ(form->Index1, 0);
    form->PaletteImageMouseUp();
    form->PaletteImageMouseMove(x0 + 30, 5);
    EXPECT_EQ(form->Index1, 0) << "no drag after the button came up";

    form->PaletteImageMouseDown(x0 + 209, 40);
    EXPECT_EQ(form->Drag, 2);
    form->PaletteImageMouseMove(900, 0);
    EXPECT_EQ(form->Index2, 255);
    EXPECT_EQ(form->Idx2Edit->text(), "255");
    form->PaletteImageMouseUp();

    // The strip shows colour i in column x0 + i.
    form->DrawStrip();
    const TBitmap& strip = form->PaletteImage->Buffer();
    EXPECT_EQ(PixelToColor(strip.ScanLine(20)[x0 + 77]), Ramp().Colours[77]);
}

TEST_F(EditPaletteTest, EditSelectedChangesTheSettingsPaletteOnOk)
{
    PaletteEntry user = Ramp();
    ASSERT_TRUE(Preferences.AddPalette(user.Colours, "Mine", 1000));
    VQuirnRecord* record = Select("IR000001");
    record->ViewParams.PaletteId = 1000;
    // Set up as loaded: only the palette's edit is under test.
    window->Refresh(rfAll);
    window->Modified = false;
    const int index = Preferences.FindPalette(1000);
    ASSERT_GE(index, 0);

    QTimer::singleShot(0, [&] {
        EXPECT_EQ(form->TakenIds.size(), Preferences.Palettes.size() - 1) << "all but its own";
        form->Index1 = 7;
        Type(form->R1Edit, "1");
        form->CancelBtn->click();
    });
    window->VPaletteEditItemClick();
    EXPECT_EQ(Preferences.Palettes[std::size_t(index)].Colours[7], Ramp().Colours[7]);

    QTimer::singleShot(0, [&] {
        form->Index1 = 7;
        form->Refresh();
        Type(form->R1Edit, "1");
        form->OKBtn->click();  // typed without Enter, still counted
    });
    window->VPaletteEditItemClick();
    EXPECT_EQ(Preferences.Palettes[std::size_t(index)].Colours[7], Rgb(1, 248, 3));
    EXPECT_FALSE(window->Modified);

    // Neither a built-in palette nor a user identifier the settings lack is offered.
    int asked = 0;
    WindowRegistry.Main.EditPalette = [&](PaletteEntry&, const std::vector<PaletteEntry>&) { return ++asked, false; };
    for (std::int32_t id : {1, 1500}) {
        record->ViewParams.PaletteId = id;
        window->VPaletteEditItemClick();
    }
    EXPECT_EQ(asked, 0);
}
