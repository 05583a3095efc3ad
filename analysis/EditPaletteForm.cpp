/*
 * Edits one palette entry: its name, its identifier and its 256 colours. FormCreate puts a
 * callback into WindowRegistry.Main that copies the entry in, shows the dialog modally and copies
 * it back on mrOk. Entry, Index1 and Index2 are the state that the handlers share; a handler
 * alters them and then calls Changed, which draws the strip and sets the edits again. Mouse events
 * on the strip reach the form through eventFilter and drag the two markers. The fill, blend and
 * bitmap functions ahead of the class work on a PaletteEntry alone.
 */
#include "analysis/EditPaletteForm.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <cstring>

#include "analysis/IntegerText.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NumberFormat.h"
#include "platform/base/Bmp.h"
#include "platform/base/TextCodec.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/gfx/Canvas.h"
#include "view/WindowRegistry.h"

TEditPaletteForm* EditPaletteForm = nullptr;

namespace {

constexpr int kBitmapHeight = 16;
constexpr int kStripTop = 16, kStripBottom = 28;  // colour rows 16..27
// The first marker takes rows 2..13 above the strip, the second rows 31..42 below it.
// PaletteImageMouseDown tests these rows as plain numbers, so a change here needs the same change
// there.
constexpr int kMarker1Top = 2, kMarker2Top = 31;
constexpr int kMarkerHeight = 12;
// How many columns left and right of a marker's own column a press still catches it.
constexpr int kGrabLeft = 10, kGrabRight = 9;

// 0x00BBGGRR and the bitmap's 0x00RRGGBB.
std::uint32_t SwapRedBlue(std::uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// In a TColor, shift 0 gives red, 8 green and 16 blue.
int ColourByte(TColor c, int shift) { return int(c >> shift & 0xFF); }

QString Number(int v) { return QString::number(v); }

// The Window colour shows only because the constructor turns on autoFillBackground for these
// panels.
void SetPanelColour(QFrame* panel, TColor c)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(ColourByte(c, 0), ColourByte(c, 8), ColourByte(c, 16)));
    panel->setPalette(palette);
}

// A marker: a small arrow pointing at the strip from above (down) or below.
void DrawMarker(TCanvas* canvas, int column, int top, bool down, bool dragged)
{
    canvas->Pen.Color = clBlack;
    canvas->Brush.SetColor(dragged ? clRed : clNavy);
    canvas->Brush.Style = bsSolid;
    // The tip is the row nearest the strip: row 13 for the first marker with its base at row 2,
    // row 31 for the second with its base at row 42.
    const int tip = down ? top + kMarkerHeight - 1 : top;
    const int base = down ? top : top + kMarkerHeight - 1;
    canvas->Polygon({TPoint(column, tip), TPoint(column - 5, base), TPoint(column + 5, base)});
}

}  // namespace

void FillPaletteRange(PaletteEntry& entry, int first, int second, TColor colour)
{
    if (first == second) return;
    // The indices may come in either order, as the markers can be dragged past each other.
    const int lo = std::clamp(std::min(first, second), 0, 255), hi = std::clamp(std::max(first, second), 0, 255);
    for (int i = lo; i <= hi; ++i) entry.Colours[i] = colour & 0xFFFFFF;
}

void BlendPaletteRange(PaletteEntry& entry, int first, int second)
{
    // Equal indices would make hi - lo zero, the divisor below.
    if (first == second) return;
    const int lo = std::clamp(std::min(first, second), 0, 255), hi = std::clamp(std::max(first, second), 0, 255);
    const TColor a = entry.Colours[lo], b = entry.Colours[hi];
    for (int i = lo; i <= hi; ++i) {
        TColor c = 0;
        for (int shift : {0, 8, 16}) {
            const int ca = ColourByte(a, shift), cb = ColourByte(b, shift);
            // Multiplying before dividing keeps the fraction until the end. A byte going from 10
            // at index 0 to 0 at index 4 gets 10 + (-10 * 1) / 4 = 8 at index 1, since -2.5
            // truncates to -2. At lo the added part is 0, at hi it is the full difference.
            c |= TColor(ca + (cb - ca) * (i - lo) / (hi - lo)) << shift;
        }
        entry.Colours[i] = c;
    }
}

bool SavePaletteBitmap(const PaletteEntry& entry, const std::string& fileName)
{
    TBmpImage image;
    image.SetSize(PaletteEntry::ColourCount, kBitmapHeight);
    // Each row repeats the same 256 colours, so the top row, the only one LoadPaletteBitmap reads,
    // carries the whole palette.
    for (int y = 0; y < kBitmapHeight; ++y)
        for (int x = 0; x < PaletteEntry::ColourCount; ++x) image.SetPixel(x, y, SwapRedBlue(entry.Colours[x]));
    return SaveBmpFile(fileName, image, 32);
}

bool LoadPaletteBitmap(PaletteEntry& entry, const std::string& fileName)
{
    TBmpImage image;
    // These tests come before the first write to entry, so a failed load leaves the palette whole.
    if (!LoadBmpFile(fileName, image) || image.Width < 1 || image.Height < 1) return false;
    // Of a bitmap wider than 256 pixels only the first 256 columns count.
    const int columns = std::min(image.Width, PaletteEntry::ColourCount);
    for (int x = 0; x < columns; ++x) entry.Colours[x] = SwapRedBlue(image.Pixel(x, 0));
    return true;
}

TEditPaletteForm::TEditPaletteForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto label = [this](const char* name, const char* text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setGeometry(x, y, w, 16);
        return l;
    };
    auto edit = [this](const char* name, int x, int y, int w) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setGeometry(x, y, w, 22);
        return e;
    };
    auto button = [this](const char* name, const char* text, int x, int y, int w) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setGeometry(x, y, w, 25);
        return b;
    };
    NameLabel = label("NameLabel", "Name:", 12, 14, 60);
    NameEdit = edit("NameEdit", 76, 10, 244);
    IdentLabel = label("IdentLabel", "Identifier:", 12, 42, 60);
    IdentEdit = edit("IdentEdit", 76, 38, 60);
    IdentValueLabel = label("IdentValueLabel", "(1001..9999)", 142, 42, 100);
    InfoLabel = label("InfoLabel", "Drag the markers to choose colours:", 12, 70, 308);

    PalettePanel = new QFrame(this);
    PalettePanel->setObjectName("PalettePanel");
    PalettePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PalettePanel->setGeometry(22, 88, StripWidth + 4, StripHeight + 4);
    PaletteImage = new TPaintBox(PalettePanel);
    PaletteImage->setObjectName("PaletteImage");
    PaletteImage->setGeometry(2, 2, StripWidth, StripHeight);
    PaletteImage->OnPaint = [this] { DrawStrip(); };
    // Mouse events of the paint box are handled by this form's eventFilter.
    PaletteImage->installEventFilter(this);

    // Builds the row of one marker. The pointers are taken by reference, so each call fills that
    // marker's own members, and the number goes into the object names, as in R1Edit and R2Edit.
    auto markerRow = [&](int marker, int y, QFrame*& panel, QLineEdit*& idx, QLineEdit*& r, QLineEdit*& g,
                         QLineEdit*& b, QPushButton*& colour) {
        const QByteArray n = QByteArray::number(marker);
        panel = new QFrame(this);
        panel->setObjectName("C" + n + "Panel");
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAutoFillBackground(true);
        panel->setGeometry(12, y, 30, 22);
        idx = edit(("Idx" + n + "Edit").constData(), 48, y, 40);
        r = edit(("R" + n + "Edit").constData(), 96, y, 40);
        g = edit(("G" + n + "Edit").constData(), 140, y, 40);
        b = edit(("B" + n + "Edit").constData(), 184, y, 40);
        colour = button(("Color" + n + "Btn").constData(), "...", 230, y - 1, 28);
    };
    markerRow(1, 146, C1Panel, Idx1Edit, R1Edit, G1Edit, B1Edit, Color1Btn);
    markerRow(2, 174, C2Panel, Idx2Edit, R2Edit, G2Edit, B2Edit, Color2Btn);

    Fill1Button = button("Fill1Button", "Fill using first colour", 12, 206, 152);
    Fill2Button = button("Fill2Button", "Fill using secound colour", 168, 206, 152);
    Fill3Button = button("Fill3Button", "Linear filling", 12, 234, 152);
    ReplaceBtn = button("ReplaceBtn", "Replace colours", 168, 234, 152);
    LoadBtn = button("LoadBtn", "Load from file...", 12, 262, 152);
    SaveBtn = button("SaveBtn", "Save to file...", 168, 262, 152);
    OKBtn = button("OKBtn", "OK", 76, 300, 80);
    CancelBtn = button("CancelBtn", "Cancel", 172, 300, 80);
    setFixedSize(332, 336);
    SetCaption("Palette Editor");

    // The edits are captured themselves: they may lose the focus while the
    // form is being torn down.
    OnCommit(NameEdit, [this, e = NameEdit] {
        if (e->isModified()) NameEditExit();
    });
    OnCommit(IdentEdit, [this, e = IdentEdit] {
        if (e->isModified()) IdentEditExit();
    });
    // The tags are those of EditOfTag; AnyEditExit reads the marker and the item out of them.
    for (int tag : {101, 102, 103, 104, 201, 202, 203, 204}) {
        QLineEdit* e = EditOfTag(tag);
        OnCommit(e, [this, e, tag] {
            // Refresh fills the edits by setText, which clears the modified flag, so leaving an
            // edit without typing changes nothing.
            if (e->isModified()) AnyEditExit(tag);
        });
    }
    Bind(Color1Btn, &QPushButton::clicked, this, [this](bool) { AnyColorBtnClick(1); });
    Bind(Color2Btn, &QPushButton::clicked, this, [this](bool) { AnyColorBtnClick(2); });
    Bind(Fill1Button, &QPushButton::clicked, this, [this](bool) { Fill12ButtonClick(1); });
    Bind(Fill2Button, &QPushButton::clicked, this, [this](bool) { Fill12ButtonClick(2); });
    Bind(Fill3Button, &QPushButton::clicked, this, [this](bool) { Fill3ButtonClick(); });
    Bind(ReplaceBtn, &QPushButton::clicked, this, [this](bool) { ReplaceBtnClick(); });
    Bind(LoadBtn, &QPushButton::clicked, this, [this](bool) { LoadBtnClick(); });
    Bind(SaveBtn, &QPushButton::clicked, this, [this](bool) { SaveBtnClick(); });
    Bind(OKBtn, &QPushButton::clicked, this, [this](bool) {
        // What was typed without Enter counts as well.
        if (NameEdit->isModified()) NameEditExit();
        if (IdentEdit->isModified()) IdentEditExit();
        for (int tag : {101, 102, 103, 104, 201, 202, 203, 204})
            if (EditOfTag(tag)->isModified()) AnyEditExit(tag);
        SetModalResult(mrOk);
    });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

void TEditPaletteForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::EditPalette, this, [this] { ApplyLanguage(); });
    WindowRegistry.Main.EditPalette = [this](PaletteEntry& entry, const std::vector<PaletteEntry>& palettes) {
        Entry = entry;
        TakenIds.clear();
        // The entry's present identifier is left out of the list, or keeping it would be refused
        // as a duplicate.
        for (const PaletteEntry& p : palettes)
            if (p.Id != entry.Id) TakenIds.push_back(p.Id);
        if (ShowModal() != mrOk) return false;
        // Any result but mrOk returns before this, with the caller's entry untouched.
        entry = Entry;
        return true;
    };
}

// The callback captures this form, so it is cleared when the form goes.
void TEditPaletteForm::FormDestroy() { WindowRegistry.Main.EditPalette = nullptr; }

void TEditPaletteForm::FormShow()
{
    // No drag carries over from an earlier showing, while Index1 and Index2 stay where they were.
    Drag = 0;
    // Refresh covers only the edits and colour panels, so the strip, which still shows the
    // previous entry, needs a repaint of its own.
    PaletteImage->Invalidate();
    Refresh();
}

void TEditPaletteForm::ApplyLanguage()
{
    auto text = [](int id) { return QString::fromStdString(LanguageText(id)); };
    SetCaption(LanguageText(800005));
    NameLabel->setText(text(801015));
    NameEdit->setToolTip(text(801016));
    IdentLabel->setText(text(801025));
    IdentEdit->setToolTip(text(801026));
    InfoLabel->setText(text(801035));
    PaletteImage->setToolTip(text(801036));
    QWidget* marker1[] = {C1Panel, Idx1Edit, R1Edit, G1Edit, B1Edit, Color1Btn};
    QWidget* marker2[] = {C2Panel, Idx2Edit, R2Edit, G2Edit, B2Edit, Color2Btn};
    // The text ids step by 10 in the order of the arrays, so reordering an array would swap tool
    // tips. The index edits, at i = 1, get 801126 and 801226.
    for (int i = 0; i < 6; ++i) {
        marker1[i]->setToolTip(text(801116 + 10 * i));
        marker2[i]->setToolTip(text(801216 + 10 * i));
    }
    QPushButton* buttons[] = {Fill1Button, Fill2Button, Fill3Button, ReplaceBtn, LoadBtn, SaveBtn};
    // A button's tool tip id is its caption id plus one: Fill3Button, at i = 2, has 801335 and
    // 801336.
    for (int i = 0; i < 6; ++i) {
        buttons[i]->setText(text(801315 + 10 * i));
        buttons[i]->setToolTip(text(801316 + 10 * i));
    }
    OKBtn->setText(text(802013));
    CancelBtn->setText(text(802023));
}

// Null for an unknown tag, which AnyEditExit ignores.
QLineEdit* TEditPaletteForm::EditOfTag(int tag) const
{
    switch (tag) {
    case 101: return Idx1Edit;
    case 102: return R1Edit;
    case 103: return G1Edit;
    case 104: return B1Edit;
    case 201: return Idx2Edit;
    case 202: return R2Edit;
    case 203: return G2Edit;
    case 204: return B2Edit;
    default: return nullptr;
    }
}

// Shows what is stored, not what was typed, so a clamped number appears in its clamped form. The
// edits' modified flags are cleared on the way.
void TEditPaletteForm::Refresh()
{
    WriteLog("EditPaletteForm->Refresh()");
    NameEdit->setText(QString::fromStdString(ReadTextField(Entry.Name, PaletteEntry::NameSize)));
    IdentEdit->setText(QString::fromStdString(IntToZeroPaddedStr(Entry.Id, 4)));
    const int indices[2] = {Index1, Index2};
    for (int m = 0; m < 2; ++m) {
        const TColor c = Entry.Colours[indices[m]];
        // Gives the tags 101..104 for the first marker and 201..204 for the second.
        const int base = 100 * (m + 1);
        SetPanelColour(m == 0 ? C1Panel : C2Panel, c);
        EditOfTag(base + 1)->setText(Number(indices[m]));
        EditOfTag(base + 2)->setText(Number(ColourByte(c, 0)));
        EditOfTag(base + 3)->setText(Number(ColourByte(c, 8)));
        EditOfTag(base + 4)->setText(Number(ColourByte(c, 16)));
    }
}

// Runs as the paint handler and is also called directly by Changed and the mouse handlers. It
// paints everything anew, background first, so a moved marker leaves no trace at its old place.
void TEditPaletteForm::DrawStrip()
{
    TCanvas* canvas = PaletteImage->Canvas();
    const int x0 = StripOrigin();
    canvas->Brush.Style = bsSolid;
    canvas->Brush.SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, PaletteImage->Width(), PaletteImage->Height()));
    canvas->Brush.SetColor(clBlack);
    // The frame lies one pixel outside the colours. With x0 = (281 - 256) / 2 = 12 the colours
    // take columns 12..267 and the frame columns 11 and 268.
    canvas->FrameRect(TRect(x0 - 1, kStripTop - 1, x0 + PaletteEntry::ColourCount + 1, kStripBottom + 1));
    for (int i = 0; i < PaletteEntry::ColourCount; ++i) {
        canvas->Brush.SetColor(Entry.Colours[i]);
        canvas->FillRect(TRect(x0 + i, kStripTop, x0 + i + 1, kStripBottom));
    }
    DrawMarker(canvas, x0 + Index1, kMarker1Top, true, Drag == 1);
    DrawMarker(canvas, x0 + Index2, kMarker2Top, false, Drag == 2);
    canvas->Font.Name = "Small Fonts";
    canvas->Font.SetSize(7);
    canvas->Font.Color = clBlack;
    canvas->Brush.Style = bsClear;
    // The number on the side with more room.
    auto label = [&](int index, int top) {
        const AnsiString text = std::to_string(index);
        // From index 128 on the text goes to the left, moved by its own width so that it ends 8
        // pixels before the marker; below that it starts 8 pixels after it. Either way it stays on
        // the strip.
        const int x = index < 128 ? x0 + index + 8 : x0 + index - 8 - canvas->TextWidth(text);
        canvas->TextOut(x, top, text);
    };
    label(Index1, kMarker1Top);
    label(Index2, kMarker2Top);
    PaletteImage->update();
}

// The common end of the handlers that alter the entry or move a marker, since one change can show
// in the strip, the panels and the edits at once.
void TEditPaletteForm::Changed()
{
    DrawStrip();
    Refresh();
}

void TEditPaletteForm::NameEditExit()
{
    // The field has a fixed size; Changed reads the name back from it, so the edit then shows the
    // name as stored.
    WriteTextField(Entry.Name, PaletteEntry::NameSize, NameEdit->text().toStdString());
    Changed();
}

void TEditPaletteForm::IdentEditExit()
{
    int value = 0;
    const bool number = TryIntegerText(IdentEdit->text().toStdString(), value);
    // Clamped before the cast, as 70000 would otherwise wrap to 4464 in 16 bits. The search below
    // also sees the clamped value: 12000 becomes 9999 and is refused if 9999 is taken.
    const auto id = std::uint16_t(std::clamp(value, int(MinIdent), int(MaxIdent)));
    if (!number) return RefuseText(IdentEdit);
    // A second palette of the same identifier could never be found again.
    if (std::find(TakenIds.begin(), TakenIds.end(), id) != TakenIds.end())
        return RefuseText(IdentEdit, QString::fromStdString(LanguageText(124051)));
    Entry.Id = id;
    Changed();
}

// Tag 203 means the second marker (203 / 100 = 2) and item 3, green. Text that is no integer is
// refused with the entry unchanged; numbers are clamped to 0..255, which fits indices and colour
// bytes alike.
void TEditPaletteForm::AnyEditExit(int tag)
{
    QLineEdit* edit = EditOfTag(tag);
    int value = 0;
    if (!edit) return;
    if (!TryIntegerText(edit->text().toStdString(), value)) return RefuseText(edit);
    value = std::clamp(value, 0, 255);
    int& index = tag / 100 == 1 ? Index1 : Index2;
    const int item = tag % 100;
    if (item == 1) {
        // Only the marker moves, no colour changes; Changed then shows the colour found at the new
        // index.
        index = value;
    } else {
        // Items 2, 3 and 4 give shifts 0, 8 and 16, for red, green and blue.
        const int shift = 8 * (item - 2);
        TColor& c = Entry.Colours[index];
        // Replaces one byte and keeps the other two: 0x00102030 with green set to 255 becomes
        // 0x0010FF30.
        c = (c & ~(TColor(0xFF) << shift)) | TColor(value) << shift;
    }
    Changed();
}

void TEditPaletteForm::AnyColorBtnClick(int tag)
{
    TColor& c = Entry.Colours[tag == 1 ? Index1 : Index2];
    // Without a choice in the dialog the colour stays. The mask keeps the colour to its three
    // bytes.
    if (const std::optional<TColor> chosen = Services().Dialogs().PickColour(c)) c = *chosen & 0xFFFFFF;
    Changed();
}

// The range includes the other marker, so afterwards both markers stand on the same colour.
void TEditPaletteForm::Fill12ButtonClick(int tag)
{
    FillPaletteRange(Entry, Index1, Index2, Entry.Colours[tag == 1 ? Index1 : Index2]);
    Changed();
}

void TEditPaletteForm::Fill3ButtonClick()
{
    BlendPaletteRange(Entry, Index1, Index2);
    Changed();
}

// Exchanges just the two colours under the markers; those between them and the markers themselves
// stay.
void TEditPaletteForm::ReplaceBtnClick()
{
    if (Index1 != Index2) std::swap(Entry.Colours[Index1], Entry.Colours[Index2]);
    Changed();
}

// Shared by loading and saving; only saving adds the default extension and asks before
// overwriting.
FileDialogOptions TEditPaletteForm::PictureDialog(bool save) const
{
    FileDialogOptions options;
    options.Title = save ? "Write Graphics File" : "Open Graphics File";
    options.Filter = "Bitmaps (*.bmp)|*.bmp";
    if (save) options.DefaultExt = "bmp";
    options.OverwritePrompt = save;
    return options;
}

void TEditPaletteForm::LoadBtnClick()
{
    const FileDialogResult result = Services().Dialogs().OpenFiles(PictureDialog(false));
    if (!result.Accepted()) return;
    // A failed load only beeps, and the entry keeps its colours. A good one replaces colours
    // alone, so name, identifier and markers remain.
    if (!LoadPaletteBitmap(Entry, result.Files.front())) Services().System().Beep();
    Changed();
}

void TEditPaletteForm::SaveBtnClick()
{
    const FileDialogResult result = Services().Dialogs().SaveFile(PictureDialog(true));
    if (!result.Accepted()) return;
    if (!SavePaletteBitmap(Entry, result.Files.front())) Services().System().Beep();
    Changed();
}

void TEditPaletteForm::PaletteImageMouseDown(int x, int y)
{
    const int x0 = StripOrigin();
    // With the strip's origin at 12, a marker at index 100 stands in column 112 and is caught from
    // column 102 to 121.
    auto near = [&](int index) { return x >= x0 + index - kGrabLeft && x <= x0 + index + kGrabRight; };
    // The two row ranges do not overlap, so the height of the press decides between markers that
    // share a column. A press elsewhere catches neither.
    if (y >= 2 && y <= 13 && near(Index1))
        Drag = 1;
    else if (y >= 31 && y <= 42 && near(Index2))
        Drag = 2;
    else
        Drag = 0;
    // Paints the caught marker red; the press itself does not move it.
    DrawStrip();
}

// The row is ignored, so a drag goes on when the mouse leaves the marker's rows. Columns past the
// ends are clamped: x = 300 gives 300 - 12 = 288, stored as 255.
void TEditPaletteForm::PaletteImageMouseMove(int x, int /*y*/)
{
    if (Drag == 0) return;
    (Drag == 1 ? Index1 : Index2) = std::clamp(x - StripOrigin(), 0, PaletteEntry::ColourCount - 1);
    Changed();
}

void TEditPaletteForm::PaletteImageMouseUp()
{
    Drag = 0;
    // Drag is already 0 here, so the marker returns to its normal colour.
    DrawStrip();
}

// Turns the paint box's mouse events into calls of the three mouse handlers. Returning true ends
// the event here; everything else goes on to TForm.
bool TEditPaletteForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PaletteImage) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Only the left button starts a drag; presses of other buttons are swallowed without
            // effect.
            if (mouse->button() == Qt::LeftButton) {
                const QPoint p = mouse->position().toPoint();
                RunGuarded([&] { PaletteImageMouseDown(p.x(), p.y()); });
            }
            return true;
        }
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            RunGuarded([&] { PaletteImageMouseMove(p.x(), p.y()); });
            return true;
        }
        case QEvent::MouseButtonRelease:
            RunGuarded([&] { PaletteImageMouseUp(); });
            return true;
        default: break;
        }
    }
    return TForm::eventFilter(watched, event);
}
