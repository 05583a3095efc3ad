// The scan details dialog: the value texts of its lines in both temperature
// units, the lines of fields without value, the boxes' height, and the
// details command of a project window reaching it.
#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "platform/forms/PaintBox.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "shell/ScanDetailsForm.h"
#include "tests/shell/LanguagesFixture.h"
#include "tests/support/WhenModal.h"
#include "tools/SampleProject.h"

namespace {

// The dark pixels of a bitmap's region cut to their bounding box, row by row.
std::vector<std::string> Ink(const TBitmap& b, int left, int top, int right, int bottom)
{
    auto dark = [&](int x, int y) {
        const std::uint32_t p = b.ScanLine(y)[x];
        return ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
    };
    int x0 = right, x1 = left - 1, y0 = bottom, y1 = top - 1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (dark(x, y)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    std::vector<std::string> rows;
    for (int y = y0; y <= y1; ++y) {
        std::string row;
        for (int x = x0; x <= x1; ++x) row += dark(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// The rows of ink from the given row on, cut to their bounding box: the
// accents that rise above a line's top are cut by the line's height, which
// is the box's design, not by its width.
std::vector<std::string> From(const std::vector<std::string>& rows, std::size_t first)
{
    std::vector<std::string> tail(rows.begin() + std::ptrdiff_t(std::min(first, rows.size())), rows.end());
    std::size_t x0 = std::string::npos, x1 = 0;
    for (const std::string& row : tail)
        if (const std::size_t a = row.find('#'); a != std::string::npos) {
            x0 = std::min(x0, a);
            x1 = std::max(x1, row.rfind('#'));
        }
    if (x0 == std::string::npos) return {};
    for (std::string& row : tail) row = row.substr(x0, x1 - x0 + 1);
    return tail;
}

// The ink of a line's text compared with the text written with room to
// spare, up to the accents above the line's top.
void ExpectWhole(const std::vector<std::string>& shown, const std::vector<std::string>& whole)
{
    ASSERT_LE(shown.size(), whole.size());
    EXPECT_EQ(From(shown, 0), From(whole, whole.size() - shown.size()));
}

// The text as the box's canvas writes it with room to spare.
std::vector<std::string> WholeText(const TCanvas& like, const std::string& text, byte style)
{
    TBitmap b(1200, 40);
    TCanvas* c = b.Canvas();
    c->Brush.SetColor(0xE0E0E0);
    c->FillRect(TRect(0, 0, 1200, 40));
    c->Font = like.Font;
    c->Font.Style = style;
    c->Font.Color = clBlack;
    c->Brush.Style = bsClear;
    c->TextOut(8, 8, text);
    return Ink(b, 0, 0, 1200, 40);
}

class ScanDetailsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(LanguageList.LoadFromFile(program.File("lang/QUIRN.lang.src"), false));
        auto records = SampleProject::MakeRecords("/nowhere/list.txt");
        record.reset(dynamic_cast<VQuirnRecord*>(records[2].release()));
        ASSERT_TRUE(record && record->GetCurrentFrame());
        VCalib& c = record->Calib;
        c.Range = 0;
        c.TMin = -20;
        c.TMax = 120;
        c.TLenC = c.TOptC = c.TShtC = c.TCasC = 0.5f;
        record->ViewParams.Transparency = 0.5f;
        record->MeasureParams.RHum = 0.456f;
        record->GetCurrentFrame()->NucLevel = 300;
        record->Foto.Data.clear();
        ScanDetailsForm->Record = record.get();
    }
    void TearDown() override
    {
        ScanDetailsForm->Record = nullptr;
        ShellTest::TearDown();
    }

    std::string Value(int line) const
    {
        std::string caption, value;
        ScanDetailsForm->GetLine(line, caption, value);
        return value;
    }
    std::vector<std::string> Values() const
    {
        std::vector<std::string> all;
        for (int line = 0; line < TScanDetailsForm::LineCount; ++line) all.push_back(Value(line));
        return all;
    }

    std::unique_ptr<VQuirnRecord> record;
};

// The same in English and in the long language.
using ScanDetailsLanguageTest = InLanguages<ScanDetailsTest>;

}  // namespace

TEST_F(ScanDetailsTest, LineTexts)
{
    EXPECT_EQ(Value(5), "1 (-20.0..120.0 °C)");
    EXPECT_EQ(Value(12), "50 %");
    record->ViewParams.Transparency = 0.999f;
    EXPECT_EQ(Value(12), "99 %");
    EXPECT_EQ(Value(19), "46 %RH");
    EXPECT_EQ(Value(43), "300 (0x012C)");
    EXPECT_EQ(Value(21), "not found");
    EXPECT_EQ(Value(7), "384 x 288");
    EXPECT_EQ(Value(47), "-20.0 °C");
    std::string caption, value;
    ScanDetailsForm->GetLine(0, caption, value);
    EXPECT_EQ(caption, LanguageText(4211009));
    EXPECT_TRUE(value.empty());
    ScanDetailsForm->GetLine(42, caption, value);
    EXPECT_EQ(caption, "VBus");

    // Kelvin changes every temperature line and nothing else.
    const std::vector<std::string> celsius = Values();
    Preferences.GeneralPrefs.TempUnit = 1;
    const std::vector<std::string> kelvin = Values();
    std::vector<int> changed;
    for (int line = 0; line < TScanDetailsForm::LineCount; ++line)
        if (celsius[std::size_t(line)] != kelvin[std::size_t(line)]) changed.push_back(line);
    std::vector<int> temperatures = {5, 10, 13, 17, 18};
    for (int line = 30; line <= 36; ++line)
        if (record->GetCurrentFrame()->*std::vector<double VFrame::*>{&VFrame::TFpa, &VFrame::TLen, &VFrame::TOpt,
                                                                      &VFrame::TSht, &VFrame::TCas, &VFrame::TPcb,
                                                                      &VFrame::TRmt}[std::size_t(line - 30)] !=
            FLT_MAX)
            temperatures.push_back(line);
    for (int line = 47; line <= 56; ++line) temperatures.push_back(line);
    EXPECT_EQ(changed, temperatures);
    EXPECT_EQ(Value(5), "1 (253.1..393.1 K)");
}

TEST_F(ScanDetailsTest, FieldsWithoutValueShowDashes)
{
    record->Calib.Range = 2147483647;
    record->MeasureParams.Scale = 0;
    record->Calib.SoftVer = 2147483647;
    record->Calib.ALen = FLT_MAX;
    EXPECT_EQ(Value(5), "---");
    EXPECT_EQ(Value(22), "---");
    EXPECT_EQ(Value(25), "---");
    EXPECT_EQ(Value(58), "---");
    // A record without frames: every line of the current frame.
    record->Frames.Clear();
    for (int line : {7, 8, 30, 31, 36, 37, 42, 43}) EXPECT_EQ(Value(line), "---") << line;
    // The form draws them all without a record too.
    ScanDetailsForm->Record = nullptr;
    EXPECT_EQ(Value(5), "");
}

TEST_F(ScanDetailsTest, DetailsCommandShowsTheSelectedThermogramWithBoxesOf36Lines)
{
    Start(12);
    const std::string file = files.File("sample.vpr");
    ASSERT_TRUE(SampleProject::Write(file));
    auto* window = new TMDIChild(false, file);
    window->Create();
    window->Show();
    QApplication::processEvents();
    for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == "IR000002") window->TreeView->setCurrentItem(n);
    ASSERT_TRUE(window->GetSelectedRecord());
    window->RefreshMenu();
    ASSERT_TRUE(window->MenuItem("VImageDetailsItem")->isEnabled());

    bool seen = false;
    WindowRegistry.SetTickOperation(TickWindow::AlarmMessage, nullptr, [&] {
        if (!ScanDetailsForm->Visible() || seen) return;
        seen = true;
        EXPECT_EQ(ScanDetailsForm->Record, window->GetSelectedRecord());
        EXPECT_EQ(ScanDetailsForm->PaintBox1->height(), 36 * 14);
        EXPECT_EQ(ScanDetailsForm->PaintBox2->height(), 36 * 14);
        // Below the left box's 29 lines: the silver background.
        const TBitmap& box = ScanDetailsForm->PaintBox1->Buffer();
        EXPECT_EQ(box.ScanLine(30 * 14)[5], 0xC0C0C0u);
        EXPECT_EQ(box.ScanLine(14 + 2)[2], 0xE0E0E0u);
        ScanDetailsForm->CloseBtn->click();
    });
    services.Ticks.Allow(10);
    window->MenuItem("VImageDetailsItem")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(ScanDetailsForm->Visible());
    delete window;
}

// Every line of both boxes, for the sample's thermograms, in English and in
// the long language, shows its caption and its value whole: the ink of each
// is the ink of the text written with room to spare (a cut text ends in an
// ellipsis instead). The caption column is as wide as the box's widest
// caption needs, and the window as wide as its two boxes.
TEST_P(ScanDetailsLanguageTest, EveryLineShowsItsCaptionAndValueWhole)
{
    Start(12);
    ChooseLanguage(GetParam());
    TMDIChild* window = OpenSample();
    ASSERT_TRUE(window);
    for (const char* item : {"IR000001", "IR000002"}) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(SelectItem(window, item));
        window->RefreshMenu();
        int checked = 0;
        WhenModal(ScanDetailsForm, [&] {
            TScanDetailsForm* form = ScanDetailsForm;
            TBitmap scratch(8, 8);
            int widestCaption[2] = {0, 0}, widestValue[2] = {0, 0}, widestHeading[2] = {0, 0}, column[2] = {0, 0};
            for (int line = 0; line < TScanDetailsForm::LineCount; ++line) {
                const bool leftBox = line < TScanDetailsForm::LeftLines;
                TPaintBox* box = leftBox ? form->PaintBox1 : form->PaintBox2;
                const TBitmap& shown = box->Buffer();
                const TCanvas& canvas = *box->Canvas();
                const int row = leftBox ? line : line - TScanDetailsForm::LeftLines;
                const int l = std::abs(canvas.Font.Height) + 3, w = box->Width();
                std::string caption, value;
                form->GetLine(line, caption, value);
                SCOPED_TRACE(caption + ": " + value);
                TCanvas& measure = *scratch.Canvas();
                measure.Font = canvas.Font;
                measure.Font.Style = 0;
                if (value.empty()) {
                    widestHeading[!leftBox] = std::max(widestHeading[!leftBox], measure.TextWidth(caption));
                    continue;
                }
                // The column line, in grey between caption and value.
                int s = 0;
                while (s < w && (shown.ScanLine(row * l + l / 2)[s] & 0xFFFFFF) != 0x808080) ++s;
                ASSERT_LT(s, w);
                column[!leftBox] = s;
                widestCaption[!leftBox] = std::max(widestCaption[!leftBox], measure.TextWidth(caption + ":"));
                measure.Font.Style = fsBold;
                widestValue[!leftBox] = std::max(widestValue[!leftBox], measure.TextWidth(value));
                ExpectWhole(Ink(shown, 2, row * l, s - 4, (row + 1) * l), WholeText(canvas, caption + ":", 0));
                ExpectWhole(Ink(shown, s + 2, row * l, w - 4, (row + 1) * l), WholeText(canvas, value, fsBold));
                ++checked;
            }
            // No column wider than its widest caption needs unless the box
            // keeps its designed split, and no box wider than designed unless
            // its widest caption and value side by side need more.
            for (int b = 0; b < 2; ++b) {
                const int w = (b ? form->PaintBox2 : form->PaintBox1)->Width();
                EXPECT_LE(column[b], std::max(w * 4 / 10, widestCaption[b] + 8)) << "box " << b + 1;
                EXPECT_LE(w, std::max({b ? 258 : 256, widestCaption[b] + widestValue[b] + 16,
                                     (widestValue[b] + 7) * 10 / 6 + 1, widestHeading[b] + 2}))
                    << "box " << b + 1;
            }
            // The window holds both boxes side by side, its button at its
            // right, and fits the screen.
            EXPECT_EQ(form->PaintBox2->mapTo(form, QPoint(form->PaintBox2->width(), 0)).x(), form->width() - 1);
            EXPECT_EQ(form->CloseBtn->mapTo(form, QPoint(form->CloseBtn->width(), 0)).x(), form->width() - 7);
            EXPECT_LE(form->frameGeometry().width(), form->screen()->availableGeometry().width());
            form->CloseBtn->click();
        });
        window->MenuItem("VImageDetailsItem")->trigger();
        EXPECT_EQ(checked, 58);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScanDetailsLanguageTest, testing::Values(0, LongLanguage),
                         LanguageName);
