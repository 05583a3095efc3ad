/*
 * Shows the details of one record as a modal window of two painted lists. FormCreate installs the
 * ShowScanDetails callback, which stores the address of the caller's record and opens the form.
 * FormShow measures the texts of that record and fixes the window to the size they need; the paint
 * handlers then draw the lines. Measuring and painting both get their texts from GetLine, which
 * keeps no cache, so units, language and the record are read anew each time. The column and row
 * arithmetic in the measuring methods must stay in step with PaintBox, or texts end in an
 * ellipsis.
 */
#include "shell/ScanDetailsForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "core/device/CameraModels.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "platform/base/Numeric.h"
#include "platform/forms/Guard.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/TitleBar.h"
#include "platform/gfx/Canvas.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"

TScanDetailsForm* ScanDetailsForm = nullptr;

namespace {

// "(left,top)->(right,bottom)", appended piece by piece: GCC 12 misreads a
// literal-first concatenation as an overlapping copy.
std::string FrameWindowText(const VFrame& f)
{
    // Edges 0, 0, 383 and 287 give "(0,0)->(383,287)".
    std::string text("(");
    text.append(std::to_string(f.Left)).append(",").append(std::to_string(f.Top)).append(")->(");
    text.append(std::to_string(f.Right)).append(",").append(std::to_string(f.Bottom)).append(")");
    return text;
}

// Marks a whole-number field without value, as FLT_MAX does for the real ones; test for it before
// any arithmetic.
constexpr std::int32_t NoInt = 2147483647;
// The window's width as designed, and its left box's.
constexpr int kDesignWidth = 519;
constexpr int kDesignLeftWidth = 256;
const std::string NoValue = "---";

// Caption ids by line; 0 for the three lines with fixed captions.
constexpr int kCaptionIds[TScanDetailsForm::LineCount] = {
    4211009, 4211019, 4211029, 4211039, 4212009, 4212019, 4212069, 4212029, 4212039, 4212049, 4212059,
    4212079, 4212089, 4212099, 4213009, 4213019, 4213029, 4213039, 4213049, 4213059, 4214009, 4214019,
    4214029, 4214039, 4215009, 4215019, 4215029, 4215039, 4215049, 4216009, 4216019, 4216029, 4216039,
    4216049, 4216119, 4216059, 4216089, 4216069, 4216079, 4216099, 4216109, 0,       0,       0,
    4217009, 4217019, 4217029, 4217039, 4217049, 4217059, 4217069, 4217079, 4217189, 4217089, 4217099,
    4217109, 4217199, 4217119, 4217129, 4217139, 4217149, 4217209, 4217179, 4217159, 4217169};

// The buffer holds even FLT_MAX with three decimals, 43 characters; snprintf would cut a longer
// number instead of writing past the end.
std::string Fixed(double v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

byte TempUnit() { return Preferences.GeneralPrefs.TempUnit; }
// Lengths in pixels mean nothing here: the pixel unit shows millimetres, as
// the measurement panel does.
byte DistUnit()
{
    return Preferences.GeneralPrefs.DistUnit < luPixel ? Preferences.GeneralPrefs.DistUnit : byte(luMillimetre);
}

// Knows no missing values: T1 and T2 test for FLT_MAX before they call it, and a new caller whose
// field can be empty has to do the same.
std::string T(double celsius, int decimals, bool withUnit)
{
    return TemperatureToText(float(celsius), TempUnit(), decimals, withUnit);
}

// The formats of the lines that show "---" for a field without value.
std::string T1(double v) { return v == FLT_MAX ? NoValue : T(v, 1, true); }
// The exact comparison works because a float FLT_MAX widens to double without change.
std::string T2(double v) { return v == FLT_MAX ? NoValue : T(v, 2, true); }
std::string F3(double v) { return v == FLT_MAX ? NoValue : Fixed(v, 3); }
std::string V(double v) { return v == FLT_MAX ? NoValue : Fixed(v, 3) + " V"; }
// For whole numbers shown as they are; fields that need arithmetic or another format test NoInt in
// GetLine.
std::string I(std::int32_t v) { return v == NoInt ? NoValue : std::to_string(v); }

// At least four digits, padded with zeros: 255 gives "00FF". A negative value goes through
// unsigned and takes eight digits, which still fit the buffer.
std::string Hex4(std::int32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04X", unsigned(v));
    return text;
}

}  // namespace

// Builds the widgets and wires their events only. The texts come from ApplyLanguage and the final
// size from FormShow, since both depend on things not known yet.
TScanDetailsForm::TScanDetailsForm()
{
    setObjectName("ScanDetailsForm");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    InfoPanel = new QWidget(this);
    InfoPanel->setObjectName("InfoPanel");
    auto* info = new QHBoxLayout(InfoPanel);
    info->setContentsMargins(1, 1, 1, 1);
    Splitter1 = new QSplitter(Qt::Horizontal, InfoPanel);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    Info1Panel = new QWidget(Splitter1);
    Info1Panel->setObjectName("Info1Panel");
    Info2Panel = new QWidget(Splitter1);
    Info2Panel->setObjectName("Info2Panel");
    PaintBox1 = new TPaintBox(Info1Panel);
    PaintBox1->setObjectName("PaintBox1");
    PaintBox2 = new TPaintBox(Info2Panel);
    PaintBox2->setObjectName("PaintBox2");
    for (QWidget* panel : {Info1Panel, Info2Panel}) {
        auto* l = new QVBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(panel == Info1Panel ? PaintBox1 : PaintBox2);
    }
    // The order decides which box is on the left, and the size lists given to setSizes follow it.
    Splitter1->addWidget(Info1Panel);
    Splitter1->addWidget(Info2Panel);
    info->addWidget(Splitter1);
    layout->addWidget(InfoPanel, 1);

    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    Panel2->setFixedHeight(37);
    CloseBtn = new QPushButton(Panel2);
    CloseBtn->setObjectName("CloseBtn");
    // Panel2 has no layout, so the button stands where it is put: its right edge is at 436 + 76 =
    // 512, 7 pixels short of the designed 519. FormShow moves it when the window gets wider.
    CloseBtn->setGeometry(436, 6, 76, 25);
    layout->addWidget(Panel2);

    PaintBox1->OnPaint = [this] { PaintBox1Paint(); };
    PaintBox2->OnPaint = [this] { PaintBox2Paint(); };
    // The window changes nothing, so there is only one way out and no result to tell apart.
    Bind(CloseBtn, &QPushButton::clicked, this, [this](auto&&...) { SetModalResult(mrCancel); });
}

void TScanDetailsForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::ScanDetails, this, [this] { ApplyLanguage(); });
    resize(kDesignWidth, 400);
    // The 3 is the splitter's handle width, which leaves 519 - 256 - 3 = 260 for the right box
    // until FormShow measures the texts.
    Splitter1->setSizes({kDesignLeftWidth, kDesignWidth - kDesignLeftWidth - 3});
    ApplyLanguage();
    // Only the address is kept, so the caller's record must live until ShowModal returns; a
    // temporary would not do for a record that is looked at later.
    WindowRegistry.Main.ShowScanDetails = [this](const VQuirnRecord& record) {
        Record = &record;
        ShowModal();
    };
}

// The callback captures this form, so it has to go before the form does.
void TScanDetailsForm::FormDestroy() { WindowRegistry.Main.ShowScanDetails = nullptr; }

// Only the title and the button hold their text. The line captions are looked up at each paint and
// need no update here.
void TScanDetailsForm::ApplyLanguage()
{
    SetCaption(LanguageText(4200005));
    CloseBtn->setText(QString::fromStdString(LanguageText(4201013)));
}

// Works in two steps: the widths come from the texts, then the height from the number of lines,
// once the layout has settled at the new width.
void TScanDetailsForm::FormShow()
{
    // Both boxes exactly as high as the longer list, and each as wide as
    // its record's texts need, never narrower than designed.
    const int lineHeight = std::abs(PaintBox1->Canvas()->Font.Height) + 3;
    // The setFixedSize of an earlier showing still binds the window; without lifting it, the
    // resize below could not fit another record.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const int left = std::max(kDesignLeftWidth, NeededWidth(PaintBox1, 0, LeftLines));
    // The 2 stands for the panel's left and right margins of one pixel each: 519 - 256 - 3 - 2 =
    // 258.
    const int right = std::max(kDesignWidth - kDesignLeftWidth - Splitter1->handleWidth() - 2,
                               NeededWidth(PaintBox2, LeftLines, RightLines));
    const QMargins margins = InfoPanel->layout()->contentsMargins();
    // The close button keeps its designed room on the right at the width
    // its caption was fitted to, and the window is as wide as its title.
    const int buttonRoom = kDesignWidth - 436 - 76;
    // Takes the widest of three demands. With short texts the boxes ask for 1 + 256 + 3 + 258 + 1
    // = 519 and an unchanged button for 436 + 76 + 7 = 519, so the designed width comes out again.
    const int width = std::max({margins.left() + left + Splitter1->handleWidth() + right + margins.right(),
                                TitleBarWidth(*this), 436 + CloseBtn->width() + buttonRoom});
    resize(width, this->height());
    Splitter1->setSizes({left, right});
    CloseBtn->move(width - buttonRoom - CloseBtn->width(), CloseBtn->y());
    // Makes the layout place the boxes now; the next line needs the box height that belongs to the
    // present window height.
    layout()->activate();
    // The window's height less the box's is what surrounds the list, and the longer list of 36
    // lines is added to that. At 16 pixels a line and a window 400 high, the box has 400 - 37 - 2
    // = 361, so the result is 576 - 361 + 400 = 615.
    const int height = std::max(LeftLines, RightLines) * lineHeight - PaintBox1->height() + this->height();
    setFixedSize(width, height);
    Refresh();
}

// Measures in the regular style, as captions are painted, and puts the canvas style back
// afterwards. Headings are left out because they run across the whole box and must not widen the
// column.
int TScanDetailsForm::CaptionColumn(TPaintBox* box, int firstLine, int lines) const
{
    TCanvas* c = box->Canvas();
    const byte style = c->Font.Style;
    c->Font.Style = 0;
    int widest = 0;
    for (int i = 0; i < lines; ++i) {
        std::string caption, value;
        GetLine(firstLine + i, caption, value);
        if (!value.empty()) widest = std::max(widest, c->TextWidth(caption + ":"));
    }
    c->Font.Style = style;
    // The caption's room is s - 6; one pixel more.
    return widest + 7;
}

// Solves PaintBox's column rule backwards. The divider stands at the larger of the caption column
// and four tenths of the width, so a value must fit beside either, and the widest demand of all
// lines wins.
int TScanDetailsForm::NeededWidth(TPaintBox* box, int firstLine, int lines) const
{
    TCanvas* c = box->Canvas();
    const byte style = c->Font.Style;
    const int column = CaptionColumn(box, firstLine, lines);
    int need = 0;
    for (int i = 0; i < lines; ++i) {
        std::string caption, value;
        GetLine(firstLine + i, caption, value);
        c->Font.Style = 0;
        if (value.empty()) {
            // A heading has the full width to itself, so only its own text counts.
            need = std::max(need, c->TextWidth(caption) + 2);
            continue;
        }
        // The value's room is w - s - 6 with s the caption column, at
        // least w * 4 / 10; one pixel more.
        c->Font.Style = fsBold;
        // A value 113 wide makes room 120. With a caption column of 70 the first demand is 190,
        // the second (1200 + 5) / 6 = 200. At width 200 the divider stands at 80 and leaves 200 -
        // 80 - 6 = 114, enough for the 113.
        const int room = c->TextWidth(value) + 7;
        need = std::max({need, column + room, (room * 10 + 5) / 6});
    }
    c->Font.Style = style;
    return need;
}

void TScanDetailsForm::Refresh()
{
    WriteLog("ScanDetailsForm->Refresh()");
    PaintBox1->Repaint();
    PaintBox2->Repaint();
}

void TScanDetailsForm::PaintBox1Paint() { PaintBox(PaintBox1, 0, LeftLines); }
void TScanDetailsForm::PaintBox2Paint() { PaintBox(PaintBox2, LeftLines, RightLines); }

// Draws the lines from firstLine on, top down, and derives the row height from the font just as
// FormShow does; the two formulas must stay equal for the list to fill the box exactly.
void TScanDetailsForm::PaintBox(TPaintBox* box, int firstLine, int lines)
{
    TCanvas* c = box->Canvas();
    const int w = box->Width(), h = box->Height();
    // Four tenths of the box for the captions, more where the widest needs it.
    const int s = std::max(w * 4 / 10, CaptionColumn(box, firstLine, lines));
    const int l = std::abs(c->Font.Height) + 3;
    c->Brush.Style = bsSolid;
    c->Brush.SetColor(0xC0C0C0);
    // Covers the whole box first, because the left list has 29 lines in a box as high as 36.
    c->FillRect(TRect(0, 0, w, h));
    bool alternate = false;
    for (int i = 0; i < lines; ++i) {
        std::string caption, value;
        GetLine(firstLine + i, caption, value);
        const TRect line(0, i * l, w, (i + 1) * l);
        c->Brush.Style = bsSolid;
        // An empty value makes the line a heading: white on black across both columns.
        if (value.empty()) {
            c->Brush.SetColor(clBlack);
            c->FillRect(line);
            c->Brush.Style = bsClear;
            c->Font.Color = clWhite;
            DrawTextInRect(c, line, caption, DT_CENTER | DT_END_ELLIPSIS);
            // Each group thus starts with the same shade, whatever the length of the group above.
            alternate = false;
            continue;
        }
        c->Brush.SetColor(alternate ? 0xE8E8E8 : 0xE0E0E0);
        c->FillRect(line);
        c->Pen.Color = 0x808080;
        c->MoveTo(s, line.top);
        c->LineTo(s, line.bottom);
        // The row is already filled; a clear brush keeps the text from painting a background of
        // its own.
        c->Brush.Style = bsClear;
        c->Font.Color = clBlack;
        DrawTextInRect(c, TRect(2, line.top, s - 4, line.bottom), caption + ":", DT_RIGHT | DT_END_ELLIPSIS);
        c->Font.Style = fsBold;
        DrawTextInRect(c, TRect(s + 2, line.top, w - 4, line.bottom), value, DT_CENTER | DT_END_ELLIPSIS);
        // The next caption is drawn in whatever style is left here, so bold must not stay on.
        c->Font.Style = 0;
        alternate = !alternate;
    }
}

// The single source of the texts for measuring and painting. Since an empty value turns a line
// into a heading, a field without data has to return "---" and not an empty text. Without a record
// all lines come back as bare captions.
void TScanDetailsForm::GetLine(int line, std::string& caption, std::string& value) const
{
    value.clear();
    caption.clear();
    // Keeps the index inside kCaptionIds; a line out of range leaves both texts empty.
    if (line < 0 || line >= LineCount) return;
    static const char* const fixedCaptions[3] = {"VGsk", "VBus", "NucLevel"};
    caption = line >= 41 && line <= 43 ? fixedCaptions[line - 41] : LanguageText(kCaptionIds[line]);
    const VQuirnRecord* r = Record;
    if (!r) return;
    const VCalib& calib = r->Calib;
    const VViewParams& view = r->ViewParams;
    const VMeasureParams& measure = r->MeasureParams;
    // Without a current frame its lines show "---".
    const VFrame* f = r->GetCurrentFrame();
    auto frameReal = [f](double VFrame::*field, std::string (*format)(double)) {
        return f ? format(f->*field) : NoValue;
    };
    switch (line) {
    case 1: value = r->Info.Name.Text(); break;
    case 2: value = DateTimeToText(r->Info.DateTime, 1); break;
    case 3: value = std::to_string(r->Info.Level); break;
    // The range index counts from 0 and is shown from 1, followed by its limits; only the upper
    // limit carries the unit.
    case 5:
        // A calibration without a range index has no range to name.
        value = calib.Range == NoInt ? NoValue
                                     : std::to_string(std::int64_t(calib.Range) + 1) + " (" + T(calib.TMin, 1, false) +
                                           ".." + T(calib.TMax, 1, true) + ")";
        break;
    case 6: value = I(calib.Lens); break;
    case 7: value = f ? std::to_string(f->Width) + " x " + std::to_string(f->Height) : NoValue; break;
    case 8: value = f ? FrameWindowText(*f) : NoValue; break;
    case 9: value = std::to_string(view.PaletteId); break;
    case 10: value = T(view.SubRangeMin, 1, false) + ".." + T(view.SubRangeMax, 1, true); break;
    // The names of the mix types lie ten ids apart: type 2 reads 4212209 + 20 = 4212229.
    case 11: value = std::to_string(view.MixType) + " (" + LanguageText(4212209 + 10 * view.MixType) + ")"; break;
    // Stored as a fraction: 0.5 shows as "50 %".
    case 12: value = std::to_string(TruncToInt(view.Transparency * 100.0f)) + " %"; break;
    case 13: value = "L=" + T(view.LimitLow, 1, false) + ", H=" + T(view.LimitHigh, 1, true); break;
    case 15: value = Fixed(measure.Emis, 3); break;
    case 16: value = LengthToText(measure.Dist * 1000.0f, DistUnit(), -1, true); break;
    case 17: value = T(measure.TAmb, 1, true); break;
    case 18: value = T(measure.TAtm, 1, true); break;
    case 19: value = Fixed(double(measure.RHum * 100.0f), 0) + " %RH"; break;
    case 21:
        value =
            r->Foto.HasData() ? std::to_string(r->Foto.Width) + " x " + std::to_string(r->Foto.Height) : "not found";
        break;
    // The scale is inverted, so 4 gives a length of 0.25 per pixel. The unusable values are sorted
    // out before the division.
    case 22:
        // A scale of 0 (or none) gives no length per pixel.
        value = measure.Scale == 0 || measure.Scale == FLT_MAX || !std::isfinite(measure.Scale)
                    ? NoValue
                    : LengthToText(1.0f / measure.Scale, DistUnit(), -1, true) + "/pix";
        break;
    case 23: value = std::to_string(r->Areas.Count); break;
    case 25: value = calib.SoftVer == NoInt ? NoValue : VersionNumberToText(calib.SoftVer); break;
    case 26: value = calib.DeviceVer == NoInt ? NoValue : VersionNumberToText(calib.DeviceVer); break;
    case 27: value = calib.DeviceSerial == NoInt ? NoValue : VersionCodeToText(calib.DeviceSerial); break;
    case 28: value = I(calib.FpaSerial); break;
    case 30: value = frameReal(&VFrame::TFpa, T2); break;
    case 31: value = frameReal(&VFrame::TLen, T2); break;
    case 32: value = frameReal(&VFrame::TOpt, T2); break;
    case 33: value = frameReal(&VFrame::TSht, T2); break;
    case 34: value = frameReal(&VFrame::TCas, T2); break;
    case 35: value = frameReal(&VFrame::TPcb, T2); break;
    case 36: value = frameReal(&VFrame::TRmt, T2); break;
    case 37: value = frameReal(&VFrame::VExt, V); break;
    case 38: value = frameReal(&VFrame::VOpr, V); break;
    case 39: value = frameReal(&VFrame::VFid, V); break;
    case 40: value = frameReal(&VFrame::VSkim, V); break;
    case 41: value = frameReal(&VFrame::VGsk, V); break;
    case 42: value = frameReal(&VFrame::VBus, V); break;
    case 43:
        // Shown in decimal and hexadecimal: 4096 gives "4096 (0x1000)". The test for a frame comes
        // first, as the field is read through it.
        value = !f || f->NucLevel == NoInt ? NoValue : std::to_string(f->NucLevel) + " (0x" + Hex4(f->NucLevel) + ")";
        break;
    // From here on the values belong to the record's calibration and show even when there is no
    // current frame.
    case 45: value = V(calib.VFid0); break;
    case 46: value = V(calib.VSkim0); break;
    case 47: value = T1(calib.TMin); break;
    case 48: value = T1(calib.TMax); break;
    case 49: value = T1(calib.TLen0); break;
    case 50: value = T1(calib.TOpt0); break;
    case 51: value = T1(calib.TSht0); break;
    case 52: value = T1(calib.TCas0); break;
    case 53: value = T1(calib.TLenC); break;
    case 54: value = T1(calib.TOptC); break;
    case 55: value = T1(calib.TShtC); break;
    case 56: value = T1(calib.TCasC); break;
    case 57: value = F3(calib.PLen); break;
    case 58: value = F3(calib.ALen); break;
    case 59: value = F3(calib.AOpt); break;
    case 60: value = F3(calib.ASht); break;
    case 61: value = F3(calib.ACas); break;
    case 62: value = F3(calib.AAmb); break;
    case 63: value = F3(calib.AAtm); break;
    case 64: value = F3(calib.BAtm); break;
    default: break;
    }
}
