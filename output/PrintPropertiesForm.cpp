/*
 * Lets the user set what is printed, from which data, with which contents, and where the page lies
 * on the paper in millimetres. The handlers write straight into the shared Preferences.PrintPrefs
 * and then call Refresh, which fills the controls from those values, so changes count at once and
 * not first when Print is clicked. FormShow corrects values that do not fit together, then
 * UpdatePrinterInfo reads the paper and fits the page to it, and Refresh comes last. The page
 * handlers do nothing until a printer was found. Print and a confirmed preview merely end the
 * dialog with mrOk.
 */
#include "output/PrintPropertiesForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "output/PrintPreviewForm.h"
#include "output/PrintedPage.h"
#include "platform/base/Exception.h"
#include "platform/base/TextCodec.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Printer.h"
#include "platform/forms/Services.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"

TPrintPropertiesForm* PrintPropertiesForm = nullptr;

namespace {

// Contents are addressed by the numbers 4 to 15. Taking off 4 gives the index 0 to 11 into the
// tables of PrintContentFlag, ContentBox and ApplyLanguage, which must stay in the same order.
constexpr int FirstContentFlag = 4, LastContentFlag = 15;
// Smallest page side in millimetres; paper smaller than this sets the limit itself.
constexpr int MinPageSize = 50;
// Characters taken from the memo as a whole, line breaks included, before it is split into lines.
constexpr int MemoMaxLength = 320;
constexpr int LogoBoxWidth = 120, LogoBoxHeight = 60;

PrintPrefs& Prefs() { return Preferences.PrintPrefs; }

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Text(int id) { return LanguageText(id); }

// A whole number, nothing else but blanks round it.
std::optional<int> ReadInteger(const QString& text)
{
    const std::string s = text.trimmed().toStdString();
    int value = 0;
    // from_chars accepts neither blanks nor a plus sign, so both are taken off first: " +12 "
    // reads as 12.
    const char* first = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
    auto [end, error] = std::from_chars(first, s.data() + s.size(), value);
    // Reading must stop exactly at the end of the text. "12a" stops early, "3000000000" does not
    // fit an int, and both give no value.
    if (s.empty() || error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Runs fn when the watched widget loses the focus.
class ExitFilter : public QObject {
public:
    // The watched widget becomes the parent, so the filter is deleted with it and needs no other
    // owner.
    ExitFilter(QWidget* widget, std::function<void()> fn) : QObject(widget), fn_(std::move(fn))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusOut) RunGuarded(fn_);
        // The event goes on to the widget, which has its own work to do when it loses the focus.
        return false;
    }

private:
    std::function<void()> fn_;
};

TMDIChild* ActiveWindow()
{
    return WindowRegistry.Main.ActiveProjectWindow ? WindowRegistry.Main.ActiveProjectWindow() : nullptr;
}

std::string LogoFileName()
{
    // The name sits in a fixed field. strnlen stops at the field's end even if no terminating zero
    // is found.
    return std::string(Prefs().LogoFileName, strnlen(Prefs().LogoFileName, PrintPrefs::LogoFileSize));
}

}  // namespace

unsigned char& PrintContentFlag(PrintPrefs& p, int flag)
{
    // The order gives the flag numbers: 4 is PageHeader, 13 ExtremeMarkers, 14 Picture and 15
    // InfoText. A new field in the middle would shift all after it.
    unsigned char* flags[] = {&p.PageHeader,    &p.FileName,       &p.ImageInfo, &p.RecordDate,
                              &p.PrintDate,     &p.AreasTable,     &p.Palette,   &p.Coordinates,
                              &p.AreasOutlines, &p.ExtremeMarkers, &p.Picture,   &p.InfoText};
    // A number outside the list gives the nearest end, so 20 means InfoText. The reference lets
    // callers both read and set the flag.
    return *flags[std::clamp(flag, FirstContentFlag, LastContentFlag) - FirstContentFlag];
}

TPrintPropertiesForm::TPrintPropertiesForm()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::PrintProperties, this, [this] { ApplyLanguage(); });
    setObjectName("PrintPropertiesForm");
    SetCaption("Print properties");

    // Qt makes radio buttons with the same parent exclude each other. Giving them their group box
    // as parent keeps print type and data range two separate choices.
    auto radio = [](QGroupBox* box, QVBoxLayout* layout, const char* caption) {
        auto* b = new QRadioButton(caption, box);
        layout->addWidget(b);
        return b;
    };
    PrintTypeGB = new QGroupBox("Print type", this);
    auto* typeLayout = new QVBoxLayout(PrintTypeGB);
    PrintTypeImageRB = radio(PrintTypeGB, typeLayout, "Image view");
    PrintTypeHistogramRB = radio(PrintTypeGB, typeLayout, "Histogram");
    PrintTypeTrendGraphRB = radio(PrintTypeGB, typeLayout, "Trend graph");
    PrintTypeLineGraphRB = radio(PrintTypeGB, typeLayout, "Line graph");
    DataRangeGB = new QGroupBox("Range of data", this);
    auto* rangeLayout = new QVBoxLayout(DataRangeGB);
    DataRangeFullRB = radio(DataRangeGB, rangeLayout, "Full image");
    DataRangeRectRB = radio(DataRangeGB, rangeLayout, "Valid part of image");
    DataRangeAreaRB = radio(DataRangeGB, rangeLayout, "Selected area");

    ContentsGB = new QGroupBox("Contents", this);
    auto* contents = new QGridLayout(ContentsGB);
    // These boxes are not yet in the layout; ContentBox hands them out by number further down,
    // once all of them exist.
    auto check = [this](const char* caption) { return new QCheckBox(caption, ContentsGB); };
    ContentsPageHeaderCB = check("Page header");
    ContentsFileNameCB = check("File name");
    ContentsImageInfoCB = check("Image information");
    // Qt reads a single ampersand in a caption as a shortcut mark, so two are needed to show one.
    ContentsRecordDateCB = check("Record date && time");
    ContentsPrintDateCB = check("Print date && time");
    ContentsAreasTableCB = check("Defined areas table");
    ContentsPaletteCB = check("Colour palette");
    ContentsCoordinatesCB = check("Coordinates (on image)");
    ContentsAreasOutlinesCB = check("Outlines of areas (on image)");
    ContentsExtremeCB = check("Extreme temperature markers");
    ContentsPictureCB = check("Additional graphics (i.e. logo)");
    ContentsLoadPictureBtn = new QPushButton("Load...", ContentsGB);
    ContentsPictureImage = new QLabel(ContentsGB);
    ContentsPictureImage->setFixedSize(LogoBoxWidth, LogoBoxHeight);
    ContentsInfoTextCB = check("Additional information (max. 4 lines of text)");
    ContentsInfoTextMemo = new QPlainTextEdit(ContentsGB);
    ContentsInfoTextMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    ContentsInfoTextMemo->setFixedHeight(80);
    ContentsSelectAllBtn = new QPushButton("Select all", ContentsGB);
    ContentsUnselectAllBtn = new QPushButton("Unselect all", ContentsGB);
    int rowAt = 0;
    // Flags 4 to 13 fill rows 0 to 9 across three columns. The last two are placed by hand, as the
    // picture shares its row with a button and a small image, and the text has its memo below.
    for (int flag = FirstContentFlag; flag <= 13; ++flag) contents->addWidget(ContentBox(flag), rowAt++, 0, 1, 3);
    contents->addWidget(ContentsPictureCB, rowAt, 0);
    contents->addWidget(ContentsLoadPictureBtn, rowAt, 1);
    contents->addWidget(ContentsPictureImage, rowAt++, 2);
    contents->addWidget(ContentsInfoTextCB, rowAt++, 0, 1, 3);
    contents->addWidget(ContentsInfoTextMemo, rowAt++, 0, 1, 3);
    contents->addWidget(ContentsSelectAllBtn, rowAt, 0);
    contents->addWidget(ContentsUnselectAllBtn, rowAt, 1);

    PageGB = new QGroupBox("Page settings", this);
    PageFullCB = new QCheckBox("Use full page", PageGB);
    PageCenterCB = new QCheckBox("Center on page", PageGB);
    // The labels and edits are passed as references to pointers, so this helper fills the form's
    // members itself. Margins and Size share it because both are two rows of label, edit and unit.
    auto edits = [](QGroupBox* box, QLabel*& l1, const char* c1, QLineEdit*& e1, QLabel*& l2, const char* c2,
                    QLineEdit*& e2) {
        auto* grid = new QGridLayout(box);
        l1 = new QLabel(c1, box);
        l2 = new QLabel(c2, box);
        e1 = new QLineEdit(box);
        e2 = new QLineEdit(box);
        grid->addWidget(l1, 0, 0);
        grid->addWidget(e1, 0, 1);
        grid->addWidget(new QLabel("[mm]", box), 0, 2);
        grid->addWidget(l2, 1, 0);
        grid->addWidget(e2, 1, 1);
        grid->addWidget(new QLabel("[mm]", box), 1, 2);
    };
    MarginsGB = new QGroupBox("Margins", PageGB);
    edits(MarginsGB, MarginsLeftLabel, "Left:", MarginsLeftEdit, MarginsTopLabel, "Top:", MarginsTopEdit);
    SizeGB = new QGroupBox("Size", PageGB);
    edits(SizeGB, SizeWidthLabel, "Width:", SizeWidthEdit, SizeHeightLabel, "Height:", SizeHeightEdit);
    auto* page = new QVBoxLayout(PageGB);
    page->addWidget(PageFullCB);
    page->addWidget(PageCenterCB);
    page->addWidget(MarginsGB);
    page->addWidget(SizeGB);

    PrinterStaticText = new QLabel(this);
    PrintBtn = new QPushButton("Print...", this);
    PrintBtn->setObjectName("PrintBtn");
    PrintBtn->setDefault(true);
    PreviewBtn = new QPushButton("Preview", this);
    PrinterSetupBtn = new QPushButton("Printer...", this);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");

    auto* left = new QVBoxLayout;
    left->addWidget(PrintTypeGB);
    left->addWidget(DataRangeGB);
    left->addWidget(PageGB);
    left->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(ContentsGB);
    auto* buttons = new QHBoxLayout;
    // The printer text has the stretch and takes up the spare width, which keeps the buttons
    // together on the right.
    buttons->addWidget(PrinterStaticText, 1);
    for (QPushButton* b : {PrintBtn, PreviewBtn, PrinterSetupBtn, CancelBtn}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // clicked, not toggled: filling the controls fires nothing.
    const std::pair<QRadioButton*, int> types[] = {
        {PrintTypeImageRB, 1}, {PrintTypeHistogramRB, 2}, {PrintTypeTrendGraphRB, 3}, {PrintTypeLineGraphRB, 4}};
    // The tag is the value stored in PrintType. It is captured by value, as the table is gone
    // after the constructor.
    for (const auto& type : types)
        Bind(type.first, &QRadioButton::clicked, this, [this, tag = type.second](bool) { PrintTypeAnyGBClick(tag); });
    const std::pair<QRadioButton*, int> ranges[] = {{DataRangeFullRB, 1}, {DataRangeRectRB, 2}, {DataRangeAreaRB, 3}};
    for (const auto& range : ranges)
        Bind(range.first, &QRadioButton::clicked, this, [this, tag = range.second](bool) { DataRangeAnyGBClick(tag); });
    for (int flag = FirstContentFlag; flag <= LastContentFlag; ++flag)
        Bind(ContentBox(flag), &QCheckBox::clicked, this, [this, flag](bool on) { ContensAnyCBClick(flag, on); });
    Bind(ContentsSelectAllBtn, &QPushButton::clicked, this, [this](bool) { ContentsSelectAllBtnClick(); });
    Bind(ContentsUnselectAllBtn, &QPushButton::clicked, this, [this](bool) { ContentsUnselectAllBtnClick(); });
    Bind(ContentsLoadPictureBtn, &QPushButton::clicked, this, [this](bool) { ContentsLoadPictureBtnClick(); });
    // The lambda holds the alive flag itself, so it can find out whether the form still exists
    // before touching it.
    new ExitFilter(ContentsInfoTextMemo, [this, alive = alive_] {
        if (*alive) ContentsInfoTextMemoExit();
    });
    Bind(PageFullCB, &QCheckBox::clicked, this, [this](bool) { PageFullCBClick(); });
    Bind(PageCenterCB, &QCheckBox::clicked, this, [this](bool) { PageCenterCBClick(); });
    // Both edits of a pair share one handler, which tells them apart by the pointer passed along.
    for (QLineEdit* e : {MarginsLeftEdit, MarginsTopEdit})
        OnCommit(e, [this, e, alive = alive_] {
            if (*alive) MarginsAnyEditExit(e);
        });
    for (QLineEdit* e : {SizeWidthEdit, SizeHeightEdit})
        OnCommit(e, [this, e, alive = alive_] {
            if (*alive) SizeAnyEditExit(e);
        });
    Bind(PrintBtn, &QPushButton::clicked, this, [this](bool) { PrintBtnClick(); });
    Bind(PreviewBtn, &QPushButton::clicked, this, [this](bool) { PreviewBtnClick(); });
    Bind(PrinterSetupBtn, &QPushButton::clicked, this, [this](bool) { PrinterSetupBtnClick(); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
}

// The base class deletes the child widgets after this body has run, and an edit being deleted can
// still lose the focus. With the flag cleared, the captured handlers then do nothing instead of
// using members that are gone.
TPrintPropertiesForm::~TPrintPropertiesForm() { *alive_ = false; }

QCheckBox* TPrintPropertiesForm::ContentBox(int flag) const
{
    // Same order as the fields in PrintContentFlag, so one number means a box and its stored flag.
    // The pointers must have been set, so the constructor calls this after creating the boxes.
    QCheckBox* boxes[] = {ContentsPageHeaderCB,    ContentsFileNameCB,   ContentsImageInfoCB, ContentsRecordDateCB,
                          ContentsPrintDateCB,     ContentsAreasTableCB, ContentsPaletteCB,   ContentsCoordinatesCB,
                          ContentsAreasOutlinesCB, ContentsExtremeCB,    ContentsPictureCB,   ContentsInfoTextCB};
    return boxes[std::clamp(flag, FirstContentFlag, LastContentFlag) - FirstContentFlag];
}

void TPrintPropertiesForm::ApplyLanguage()
{
    SetCaption(Text(3300005));
    // Captions and hints come in pairs: the hint has the caption's number plus 1.
    auto button = [](QPushButton* b, int id, bool hint) {
        b->setText(Q(Text(id)));
        if (hint) b->setToolTip(Q(Text(id + 1)));
    };
    button(PrintBtn, 3301013, true);
    button(PreviewBtn, 3301023, true);
    button(PrinterSetupBtn, 3301033, true);
    button(CancelBtn, 3301043, false);
    auto group = [](QGroupBox* g, int id) {
        g->setTitle(Q(Text(id)));
        g->setToolTip(Q(Text(id + 1)));
    };
    group(PrintTypeGB, 3302005);
    group(DataRangeGB, 3303005);
    group(ContentsGB, 3304005);
    group(PageGB, 3305005);
    group(MarginsGB, 3306005);
    group(SizeGB, 3307005);
    const std::pair<QRadioButton*, int> radios[] = {{PrintTypeImageRB, 3302015},      {PrintTypeHistogramRB, 3302025},
                                                    {PrintTypeTrendGraphRB, 3302035}, {PrintTypeLineGraphRB, 3302045},
                                                    {DataRangeFullRB, 3303015},       {DataRangeRectRB, 3303025},
                                                    {DataRangeAreaRB, 3303035}};
    for (auto [b, id] : radios) b->setText(Q(Text(id)));
    for (int flag = FirstContentFlag; flag <= LastContentFlag; ++flag) {
        // The numbers do not rise with the flags: 13 has 3304125, while 14 and 15 have 3304105 and
        // 3304115. That is why they stand in a table and are not calculated.
        static const int ids[] = {3304015, 3304025, 3304035, 3304045, 3304055, 3304065,
                                  3304075, 3304085, 3304095, 3304125, 3304105, 3304115};
        ContentBox(flag)->setText(Q(Text(ids[flag - FirstContentFlag])));
    }
    // The hint numbers follow the captions of flags 14 and 15, but are put on the image and the
    // memo, not on the check boxes.
    ContentsPictureImage->setToolTip(Q(Text(3304106)));
    ContentsInfoTextMemo->setToolTip(Q(Text(3304116)));
    button(ContentsSelectAllBtn, 3304213, true);
    button(ContentsUnselectAllBtn, 3304223, true);
    button(ContentsLoadPictureBtn, 3304233, true);
    PageFullCB->setText(Q(Text(3305015)));
    PageCenterCB->setText(Q(Text(3305025)));
    const std::pair<QLabel*, QLineEdit*> fields[] = {{MarginsLeftLabel, MarginsLeftEdit},
                                                     {MarginsTopLabel, MarginsTopEdit},
                                                     {SizeWidthLabel, SizeWidthEdit},
                                                     {SizeHeightLabel, SizeHeightEdit}};
    const int fieldIds[] = {3306015, 3306025, 3307015, 3307025};
    for (int i = 0; i < 4; ++i) {
        fields[i].first->setText(Q(Text(fieldIds[i])));
        // The hint goes on the edit and the caption on its label, so one number serves two
        // widgets.
        fields[i].second->setToolTip(Q(Text(fieldIds[i] + 1)));
    }
}

// Works from the stored file name, so it must run after that has changed. Refresh uses LogoBitmap
// only if LogoLoaded is set.
void TPrintPropertiesForm::LoadLogo() { LogoLoaded = LoadPrintLogo(LogoFileName(), LogoBitmap); }

void TPrintPropertiesForm::FormCreate()
{
    // The preview is created before this dialog and goes after it.
    if (PrintPreviewForm) ShowPreview = [] { return PrintPreviewForm ? PrintPreviewForm->ShowModal() : int(mrCancel); };
}

void TPrintPropertiesForm::FormShow()
{
    // Loaded at each showing, so the small image matches the stored name when Refresh draws it.
    LoadLogo();
    PrintPrefs& p = Prefs();
    TMDIChild* window = ActiveWindow();
    const VArea* area = window ? window->GetSelectedArea() : nullptr;
    // Values from a settings file outside their lists count as the first one.
    if (p.PrintType < 1 || p.PrintType > 4) p.PrintType = 1;
    if (p.DataRange < 1 || p.DataRange > 3) p.DataRange = 1;
    // A line graph needs a selected line. The type is settled before the range, as the range rules
    // below depend on it: type 4 without any area becomes type 1, and its range 3 then becomes 1.
    if (p.PrintType == 4 && !(area && area->Kind == AREA_LINE)) p.PrintType = 1;
    // The valid part of the image is a choice for the image view; histogram and trend fall back to
    // the full image.
    if ((p.PrintType == 2 || p.PrintType == 3) && p.DataRange == 2) p.DataRange = 1;
    // A line graph works on the selected line, so its range is the selected area. The line was
    // checked above, so the next test leaves this value alone.
    if (p.PrintType == 4) p.DataRange = 3;
    if (p.DataRange == 3 && !area) p.DataRange = 1;
    UpdatePrinterInfo();
    Refresh();
}

void TPrintPropertiesForm::UpdatePrinterInfo()
{
    // Cleared first, so that the early return below leaves the page controls disabled and their
    // handlers idle.
    Ready = false;
    std::optional<PrinterCaps> caps;
    try {
        caps = Printer().CurrentPrinter();
    } catch (const std::exception& e) {
        // A failed query is logged and then treated like having no printer.
        WriteLog(std::string("PrintPropertiesForm->UpdatePrinterInfo(): ") + e.what());
    }
    if (!caps) {
        PrinterStaticText->setText(Q(Text(3311019)));
        PrinterStaticText->setStyleSheet("color: red");
        return;
    }
    PrintPrefs& p = Prefs();
    PaperWidth = caps->HorzSize;
    PaperHeight = caps->VertSize;
    // A full page follows the paper: after a change of printer its size is taken again, not kept
    // from the old one.
    if (p.FullPage) {
        p.PageLeft = p.PageTop = 0;
        p.PageWidth = PaperWidth;
        p.PageHeight = PaperHeight;
    } else {
        // The paper's limit is applied last and wins: a width of 300 on 210 mm paper becomes 210,
        // and on paper 40 mm wide the page is 40, not 50. std::clamp would not allow a lower bound
        // above the upper one.
        p.PageWidth = std::min(std::max(p.PageWidth, MinPageSize), PaperWidth);
        p.PageHeight = std::min(std::max(p.PageHeight, MinPageSize), PaperHeight);
        // Sizes are settled before positions, which depend on them. A width of 150 on 210 mm paper
        // leaves 60: centred, the left edge is at 30, otherwise it may lie from 0 to 60.
        if (p.CenterPage) {
            p.PageLeft = (PaperWidth - p.PageWidth) / 2;
            p.PageTop = (PaperHeight - p.PageHeight) / 2;
        } else {
            // The page stays on the paper.
            p.PageLeft = std::min(std::max(p.PageLeft, 0), PaperWidth - p.PageWidth);
            p.PageTop = std::min(std::max(p.PageTop, 0), PaperHeight - p.PageHeight);
        }
    }
    PrinterStaticText->setText(Q(Text(3310019) + " " + caps->Name + " (" + Text(3310029) + " " +
                                 std::to_string(PaperWidth) + " x " + std::to_string(PaperHeight) + " mm)"));
    // Takes away the red that an earlier call without a printer may have set.
    PrinterStaticText->setStyleSheet(QString());
    // Set last, when the paper size is known and the page fits it, as the handlers calculate with
    // both.
    Ready = true;
}

void TPrintPropertiesForm::Refresh()
{
    WriteLog("PrintPropertiesForm->Refresh()");
    // While this is set the handlers return at once, so filling the controls cannot write back
    // into the preferences.
    updating_ = true;
    const PrintPrefs& p = Prefs();
    TMDIChild* window = ActiveWindow();
    const bool record = window && window->GetSelectedRecord();
    const VArea* area = window ? window->GetSelectedArea() : nullptr;
    const bool recompute = p.Recompute != 0;

    // Without Recompute the print type cannot be changed. Image and histogram also need a selected
    // record; the trend does not, as its records are chosen when the preview builds it.
    PrintTypeImageRB->setEnabled(recompute && record);
    PrintTypeHistogramRB->setEnabled(recompute && record);
    PrintTypeTrendGraphRB->setEnabled(recompute);
    PrintTypeLineGraphRB->setEnabled(recompute && area && area->Kind == AREA_LINE);
    DataRangeFullRB->setEnabled(recompute && record && p.PrintType != 4);
    // Matches the rule in FormShow and PrintTypeAnyGBClick that turns range 2 into 1 for histogram
    // and trend.
    DataRangeRectRB->setEnabled(p.PrintType == 1);
    DataRangeAreaRB->setEnabled(area != nullptr);
    QRadioButton* types[] = {PrintTypeImageRB, PrintTypeHistogramRB, PrintTypeTrendGraphRB, PrintTypeLineGraphRB};
    // Entry i stands for the value i + 1. Since the stored type is kept within 1 to 4, exactly one
    // button is checked.
    for (int i = 0; i < 4; ++i) types[i]->setChecked(p.PrintType == i + 1);
    QRadioButton* ranges[] = {DataRangeFullRB, DataRangeRectRB, DataRangeAreaRB};
    for (int i = 0; i < 3; ++i) ranges[i]->setChecked(p.DataRange == i + 1);
    for (int flag = FirstContentFlag; flag <= LastContentFlag; ++flag)
        ContentBox(flag)->setChecked(PrintContentFlag(Preferences.PrintPrefs, flag) != 0);

    // A new bitmap is made even when there is no logo to show, so that it replaces a logo from
    // before.
    TBitmap preview(LogoBoxWidth, LogoBoxHeight);
    if (p.Picture && LogoLoaded)
        CopyRectFit(preview.Canvas(), TRect(0, 0, LogoBoxWidth, LogoBoxHeight), LogoBitmap.Canvas(),
                    TRect(0, 0, LogoBitmap.Width(), LogoBitmap.Height()));
    ContentsPictureImage->setPixmap(QPixmap::fromImage(preview.Image()));

    QStringList lines;
    // A stored line may fill its field to the end, so the length is limited by the field's size.
    // Empty lines at the end are dropped next, or the memo would show blank lines nobody typed.
    for (const auto& line : p.InfoLines) lines << Q(std::string(line, strnlen(line, PrintPrefs::InfoLineSize)));
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    // Text still being typed is not stored until the memo loses the focus, so a refresh in between
    // must not overwrite it.
    if (!ContentsInfoTextMemo->hasFocus()) ContentsInfoTextMemo->setPlainText(lines.join('\n'));

    PageFullCB->setEnabled(Ready);
    PageCenterCB->setEnabled(Ready);
    PageFullCB->setChecked(p.FullPage != 0);
    // A full page shows as centred too, whatever CenterPage holds; the stored value is not changed
    // by this.
    PageCenterCB->setChecked(p.FullPage || p.CenterPage);
    // The four numbers can be typed with a known paper size and no full page; otherwise they just
    // show the values.
    for (QLineEdit* e : {MarginsLeftEdit, MarginsTopEdit, SizeWidthEdit, SizeHeightEdit})
        e->setEnabled(Ready && !p.FullPage);
    MarginsLeftEdit->setText(QString::number(p.PageLeft));
    MarginsTopEdit->setText(QString::number(p.PageTop));
    SizeWidthEdit->setText(QString::number(p.PageWidth));
    SizeHeightEdit->setText(QString::number(p.PageHeight));
    // The button is shown if a preview callback has been set, which FormCreate does when the
    // preview form exists.
    PreviewBtn->setVisible(bool(ShowPreview));
    updating_ = false;
}

void TPrintPropertiesForm::PrintTypeAnyGBClick(int tag)
{
    if (updating_) return;
    PrintPrefs& p = Prefs();
    p.PrintType = std::uint8_t(std::clamp(tag, 1, 4));
    // The same rules as in FormShow, applied at the click: going from an image with range 2 to a
    // histogram gives range 1, and a line graph forces range 3.
    if ((p.PrintType == 2 || p.PrintType == 3) && p.DataRange == 2) p.DataRange = 1;
    if (p.PrintType == 4) p.DataRange = 3;
    Refresh();
}

void TPrintPropertiesForm::DataRangeAnyGBClick(int tag)
{
    if (updating_) return;
    // The print type needs no check here, since Refresh disables the full image for line graphs
    // and the valid part for anything but the image view.
    Prefs().DataRange = std::uint8_t(std::clamp(tag, 1, 3));
    Refresh();
}

void TPrintPropertiesForm::ContensAnyCBClick(int flag, bool checked)
{
    if (updating_) return;
    // The function returns a reference, so this assignment changes the preferences directly.
    PrintContentFlag(Prefs(), flag) = checked ? 1 : 0;
    Refresh();
}

void TPrintPropertiesForm::ContentsSelectAllBtnClick()
{
    // Goes through the numbers, not the check boxes; Refresh then shows the result in them.
    for (int flag = FirstContentFlag; flag <= LastContentFlag; ++flag) PrintContentFlag(Prefs(), flag) = 1;
    Refresh();
}

void TPrintPropertiesForm::ContentsUnselectAllBtnClick()
{
    for (int flag = FirstContentFlag; flag <= LastContentFlag; ++flag) PrintContentFlag(Prefs(), flag) = 0;
    Refresh();
}

void TPrintPropertiesForm::ContentsLoadPictureBtnClick()
{
    FileDialogOptions options;
    options.Title = Text(3308017);
    options.Filter = Text(3308027);
    options.FileName = LogoFileName();
    const FileDialogResult chosen = Services().Dialogs().OpenFiles(options);
    if (!chosen.Accepted()) return;
    // One byte less than the field, so a terminating zero remains after the longest name.
    const std::string name = CutUtf8(chosen.Files.front(), PrintPrefs::LogoFileSize - 1);
    // The field is cleared before copying. Otherwise a shorter name would be followed by the rest
    // of the longer one before it.
    std::memset(Prefs().LogoFileName, 0, PrintPrefs::LogoFileSize);
    std::memcpy(Prefs().LogoFileName, name.data(), name.size());
    // The logo is read under the new name before Refresh draws it.
    LoadLogo();
    Refresh();
}

void TPrintPropertiesForm::ContentsInfoTextMemoExit()
{
    PrintPrefs& p = Prefs();
    // All lines are cleared first, so deleting a line in the memo also empties its stored place.
    std::memset(p.InfoLines, 0, sizeof p.InfoLines);
    const QStringList lines = ContentsInfoTextMemo->toPlainText().left(MemoMaxLength).split('\n');
    // Lines beyond InfoLineCount are dropped, and fewer lines leave the rest empty. Refresh then
    // puts the text as stored back into the memo.
    for (int i = 0; i < PrintPrefs::InfoLineCount && i < lines.size(); ++i) {
        const std::string line = CutUtf8(lines[i].toStdString(), PrintPrefs::InfoLineSize - 1);
        std::memcpy(p.InfoLines[i], line.data(), line.size());
    }
    Refresh();
}

void TPrintPropertiesForm::PageFullCBClick()
{
    if (!Ready || updating_) return;
    PrintPrefs& p = Prefs();
    const bool on = PageFullCB->isChecked();
    // Acts on a real change only. Switching on sets the page to the whole paper; switching off
    // leaves those numbers as the starting point for the edits, which Refresh then enables.
    if (on != (p.FullPage != 0)) {
        p.FullPage = on;
        if (on) {
            p.PageLeft = p.PageTop = 0;
            p.PageWidth = PaperWidth;
            p.PageHeight = PaperHeight;
        }
    }
    Refresh();
}

void TPrintPropertiesForm::PageCenterCBClick()
{
    if (!Ready || updating_) return;
    PrintPrefs& p = Prefs();
    const bool on = PageCenterCB->isChecked();
    // With a full page the box can show as checked while CenterPage is 0. A click then unchecks
    // it, which equals the stored value, so nothing changes and Refresh checks it again.
    if (on != (p.CenterPage != 0)) {
        p.CenterPage = on;
        if (on) {
            // Centring moves the page and keeps its size: 150 mm on 210 mm paper starts at 30.
            // Switching it off leaves the page where it is.
            p.PageLeft = (PaperWidth - p.PageWidth) / 2;
            p.PageTop = (PaperHeight - p.PageHeight) / 2;
        }
    }
    Refresh();
}

void TPrintPropertiesForm::MarginsAnyEditExit(QLineEdit* edit)
{
    if (!Ready || updating_) return;
    PrintPrefs& p = Prefs();
    const std::optional<int> value = ReadInteger(edit->text());
    // Text that is not a whole number changes no setting; the edit is handed to RefuseText.
    if (!value) return RefuseText(edit);
    if (edit == MarginsLeftEdit) {
        // The margin leaves room for the smallest page: on 210 mm paper it may be 0 to 160. The
        // inner max keeps the upper bound from going below 0 on paper narrower than 50 mm, as
        // clamp needs ordered bounds.
        p.PageLeft = std::clamp(*value, 0, std::max(PaperWidth - MinPageSize, 0));
        // Here the margin wins and the size gives way: a left edge of 100 on 210 mm paper cuts a
        // width of 150 to 110.
        p.PageWidth = std::min(p.PageWidth, PaperWidth - p.PageLeft);
    } else {
        p.PageTop = std::clamp(*value, 0, std::max(PaperHeight - MinPageSize, 0));
        p.PageHeight = std::min(p.PageHeight, PaperHeight - p.PageTop);
    }
    Refresh();
}

void TPrintPropertiesForm::SizeAnyEditExit(QLineEdit* edit)
{
    if (!Ready || updating_) return;
    PrintPrefs& p = Prefs();
    const std::optional<int> value = ReadInteger(edit->text());
    if (!value) return RefuseText(edit);
    if (edit == SizeWidthEdit) {
        // Here the size wins and the margin gives way. A width typed as 20 becomes 50, and one
        // beyond the paper becomes the paper's width.
        p.PageWidth = std::min(std::max(*value, MinPageSize), PaperWidth);
        // Worked out from the new width: 180 on 210 mm paper moves a left edge of 50 to 30, or to
        // 15 if centred.
        p.PageLeft = p.CenterPage ? (PaperWidth - p.PageWidth) / 2 : std::min(p.PageLeft, PaperWidth - p.PageWidth);
    } else {
        p.PageHeight = std::min(std::max(*value, MinPageSize), PaperHeight);
        p.PageTop = p.CenterPage ? (PaperHeight - p.PageHeight) / 2 : std::min(p.PageTop, PaperHeight - p.PageHeight);
    }
    Refresh();
}

// The dialog prints nothing itself; mrOk tells its caller to go on.
void TPrintPropertiesForm::PrintBtnClick() { SetModalResult(mrOk); }

void TPrintPropertiesForm::PreviewBtnClick()
{
    // Confirming in the preview also confirms this dialog. After any other result the dialog stays
    // open with its settings.
    if (ShowPreview && ShowPreview() == mrOk) SetModalResult(mrOk);
}

void TPrintPropertiesForm::PrinterSetupBtnClick()
{
    try {
        Printer().PrinterSetupDialog();
    } catch (const std::exception&) {
        Services().Messages().MessageBox(Text(3311019), "QUIRN", MB_OK | MB_ICONSTOP);
    }
    // Runs after a failure too: printer or paper may have changed, so the page is fitted again
    // before Refresh shows its numbers.
    UpdatePrinterInfo();
    Refresh();
}
