/*
 * Runs the camera's SD card as a chain of orders and replies, with State saying which reply is
 * awaited. A button or the first showing sends an order through QM2ConnectForm and calls SetState,
 * which also restarts the clock that TimerTick checks. The reply comes back through the
 * SDFilesProcessTag hand-over to ProcessTag, which accepts only what fits the state and then ends
 * the wait or sends the next order. A fetch repeats that step for each row frozen in SelectedRows,
 * with FetchIndex as the position, and puts the thermograms into OutputWindow. The buttons and
 * counts are derived from State and the list view's selection in UpdateControls.
 */
#include "camera/SDFilesBrowserForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "camera/ChooseOutputForm.h"
#include "camera/QM2ConnectForm.h"
#include "camera/StatusColour.h"
#include "core/records/QuirnRecord.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "core/text/LanguageList.h"
#include "platform/base/Clock.h"
#include "platform/base/DateTime.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

using namespace Tag;

TSDFilesBrowserForm* SDFilesBrowserForm = nullptr;

namespace {

QString Text(int id) { return QString::fromStdString(LanguageText(id)); }

QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    // Qt's parent ownership applies: the form deletes the button, so the raw pointer members need
    // no cleanup.
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLabel* Label(QWidget* parent, const char* name, const char* caption = "")
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

}  // namespace

TSDFilesBrowserForm::TSDFilesBrowserForm()
{
    setObjectName("SDFilesBrowserForm");
    SetCaption("SD card files");
    FilesListView = new QTreeWidget(this);
    FilesListView->setObjectName("FilesListView");
    FilesListView->setColumnCount(3);
    FilesListView->setHeaderLabels({"File name", "Size", "Date and time"});
    FilesListView->setRootIsDecorated(false);
    // Several rows may be selected at once; fetching and deleting both work through the whole
    // selection.
    FilesListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FilesListView->setMinimumSize(460, 260);
    FilesListView->header()->resizeSection(0, 160);
    GetFilesListBtn = Button(this, "GetFilesListBtn", "Refresh files list");
    GetFileBtn = Button(this, "GetFileBtn", "Get selected file(s)");
    DeleteFilesBtn = Button(this, "DeleteFilesBtn", "Delete selected file(s)");
    FormatBtn = Button(this, "FormatBtn", "Format SD card");
    FormatBtn->setVisible(false);
    BreakBtn = Button(this, "BreakBtn", "Break");
    CloseBtn = Button(this, "CloseBtn", "Close");
    TotalDescLabel = Label(this, "TotalDescLabel", "Files:");
    TotalLabel = Label(this, "TotalLabel");
    SelectedDescLabel = Label(this, "SelectedDescLabel", "Selected:");
    SelectedLabel = Label(this, "SelectedLabel");
    StatusPanel = Label(this, "StatusPanel");
    StatusPanel->setFrameShape(QFrame::Panel);
    StatusPanel->setFrameShadow(QFrame::Sunken);

    auto* counts = new QHBoxLayout;
    for (QLabel* l : {TotalDescLabel, TotalLabel, SelectedDescLabel, SelectedLabel}) counts->addWidget(l);
    counts->addStretch();
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {GetFilesListBtn, GetFileBtn, DeleteFilesBtn, FormatBtn, BreakBtn}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    auto* middle = new QHBoxLayout;
    middle->addWidget(FilesListView, 1);
    middle->addLayout(buttons);
    // Constructed on the form, this becomes its top layout; the nested layouts pass to it when
    // they are added.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle);
    layout->addLayout(counts);
    layout->addWidget(StatusPanel);

    Bind(GetFilesListBtn, &QPushButton::clicked, this, [this](bool) { GetFilesListBtnClick(); });
    Bind(GetFileBtn, &QPushButton::clicked, this, [this](bool) { GetFileBtnClick(); });
    Bind(DeleteFilesBtn, &QPushButton::clicked, this, [this](bool) { DeleteFilesBtnClick(); });
    Bind(FormatBtn, &QPushButton::clicked, this, [this](bool) { FormatBtnClick(); });
    Bind(BreakBtn, &QPushButton::clicked, this, [this](bool) { BreakBtnClick(); });
    Bind(CloseBtn, &QPushButton::clicked, this, [this](bool) { CloseBtnClick(); });
    Bind(FilesListView, &QTreeWidget::itemSelectionChanged, this, [this] { FilesListViewChange(); });
}

void TSDFilesBrowserForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::SDFilesBrowser, this, [this] { ApplyLanguage(); });
    WindowRegistry.SetTickOperation(TickWindow::SDFilesBrowser, this, [this] { TimerTick(); });
    OutputWindow = nullptr;
    FetchIndex = -1;
    // No text id is given, so only the colour, the state, the clock and the controls are set and
    // the status line stays as it is.
    SetState(sdIdle, StatusBlack);
}

void TSDFilesBrowserForm::FormDestroy()
{
    WindowRegistry.SetTickOperation(TickWindow::SDFilesBrowser, nullptr, {});
    // Both hand-overs capture this form's pointer, so they must be emptied before the form goes;
    // without a camera window there is nothing to empty.
    if (!QM2ConnectForm) return;
    QM2ConnectForm->HandOvers.SDFilesProcessTag = nullptr;
    QM2ConnectForm->HandOvers.SDFilesLinkClosed = nullptr;
}

void TSDFilesBrowserForm::FormShow()
{
    // The camera window comes after this window at start-up: the hand-overs
    // are made at the first showing. Each acts only while the browser shows.
    if (QM2ConnectForm) {
        // A hidden browser answers false without looking at the element, so its state cannot be
        // moved by a reply.
        QM2ConnectForm->HandOvers.SDFilesProcessTag = [this](const byte* element) {
            return Visible() && ProcessTag(element);
        };
        QM2ConnectForm->HandOvers.SDFilesLinkClosed = [this] {
            if (!Modal()) return;
            // This must see the state still at sdFetching to know that files are outstanding. It
            // only queues its message box, so the modal result is set right after it.
            TellFilesNotFetched();
            SetModalResult(3);
        };
    }
    // Rows of an earlier showing are dropped first, so nothing outdated is visible while the new
    // list is on its way.
    FilesList.Clear();
    FillList();
    RequestList();
}

bool TSDFilesBrowserForm::SendOrder(std::uint32_t order) { return QM2ConnectForm && QM2ConnectForm->SendOrder(order); }

bool TSDFilesBrowserForm::SendObject(std::uint32_t order, const VTagObject& object)
{
    return QM2ConnectForm && QM2ConnectForm->SendObject(order, object);
}

// Also reached from ProcessTag after a deletion or a format is acknowledged, because the list held
// here no longer matches the card.
void TSDFilesBrowserForm::RequestList()
{
    SendOrder(SD_ORD_GETFILESLIST);
    SetState(sdListing, StatusNavy, 7190019);
}

// State changes go through here so that state, clock and controls stay in step. Each call restarts
// StepTime, so in a fetch every file gets the full waiting time, not the fetch as a whole.
void TSDFilesBrowserForm::SetState(TSDState state, std::uint32_t colour, int textId, const std::string& text)
{
    SetFontColour(StatusPanel, colour);
    StatusColour = colour;
    // Id 0 keeps the text and StatusId of the previous step. A given text replaces the language
    // text on the panel, while StatusId still records the id.
    if (textId != 0) {
        StatusPanel->setText(QString::fromStdString(text.empty() ? LanguageText(textId) : text));
        StatusId = textId;
    }
    State = state;
    StepTime = GetTickCount();
    // Must follow the assignment of State, from which the controls are derived.
    UpdateControls();
}

int TSDFilesBrowserForm::SelectedCount() const { return int(FilesListView->selectedItems().size()); }

void TSDFilesBrowserForm::UpdateControls()
{
    // After a failure only a new listing or closing is offered; while a reply is awaited neither
    // is, and a running fetch offers Break alone.
    const bool idle = State == sdIdle, done = State == sdFailed;
    const int selected = SelectedCount();
    GetFilesListBtn->setEnabled(idle || done);
    GetFileBtn->setEnabled(idle && selected > 0);
    DeleteFilesBtn->setEnabled(idle && selected > 0);
    FormatBtn->setEnabled(idle);
    BreakBtn->setEnabled(State == sdFetching);
    CloseBtn->setEnabled(idle || done);
    FilesListView->setEnabled(idle);
    // Outside the idle state the counts are blank, since the list may be about to change.
    TotalLabel->setText(idle ? QString::number(FilesList.GetCount()) : QString());
    SelectedLabel->setText(idle ? QString::number(selected) : QString());
}

// Integer division drops the remainder: 1536 bytes show as "1 KB" and 1023 bytes as "0 KB".
std::string TSDFilesBrowserForm::SizeText(std::uint32_t bytes) { return std::to_string(bytes / 1024) + " KB"; }

void TSDFilesBrowserForm::FillList()
{
    {
        // Clearing the view could report a selection change for each call and run UpdateControls
        // on a half-filled list. The blocker ends with this scope, and the controls are then
        // updated once.
        const QSignalBlocker quiet(FilesListView);
        FilesListView->clear();
        for (int i = 0; i < FilesList.GetCount(); ++i) {
            const VSDFileInfo* f = FilesList.GetFile(i);
            // Creating the item on the view appends it, so row i shows entry i of FilesList.
            // TakeSelection and GetSelectedFile rely on this match; sorting the view would break
            // it.
            auto* item = new QTreeWidgetItem(FilesListView);
            item->setText(0, QString::fromStdString(f->Name.Text()));
            item->setText(1, QString::fromStdString(SizeText(f->Size)));
            item->setText(2, QString::fromStdString(FormatDateTime("yyyy-mm-dd hh:nn:ss", f->DateTime)));
        }
    }
    UpdateControls();
}

void TSDFilesBrowserForm::TakeSelection()
{
    // Scanning by row makes the order independent of the clicks: selecting row 4 and then row 1
    // gives 1, 4.
    SelectedRows.clear();
    for (int i = 0; i < FilesListView->topLevelItemCount(); ++i)
        if (FilesListView->topLevelItem(i)->isSelected()) SelectedRows.push_back(i);
}

const VSDFileInfo* TSDFilesBrowserForm::GetSelectedFile(int n) const
{
    // The null result is also the end mark for the loops that walk the selection, and it covers a
    // FetchIndex of -1 before the first file.
    if (n < 0 || n >= int(SelectedRows.size())) return nullptr;
    return FilesList.GetFile(SelectedRows[std::size_t(n)]);
}

// Advances first and asks afterwards, so a fetch starts with FetchIndex at -1. With rows 1 and 4
// selected, the first call asks for row 1, the second for row 4, and the third finds no file and
// ends the fetch.
bool TSDFilesBrowserForm::GetNextFile()
{
    ++FetchIndex;
    const VSDFileInfo* f = GetSelectedFile(FetchIndex);
    if (!f) {
        // Refilling the view also drops the selection, so the finished files are not left marked.
        FillList();
        SetState(sdIdle, StatusGreen, 7190059);
        return false;
    }
    SendObject(SD_ORD_GETFILE, *f);
    // FetchIndex counts from 0 and the display from 1: at index 0 with two rows the numbers shown
    // are 1 and 2.
    const std::string progress = LanguageText(7190069) + " " + std::to_string(FetchIndex + 1) + " " +
                                 LanguageText(7190079) + " " + std::to_string(SelectedRows.size()) + " " +
                                 LanguageText(7190089);
    SetState(sdFetching, StatusNavy, 7190069, progress);
    return true;
}

void TSDFilesBrowserForm::TellFilesNotFetched()
{
    if (State != sdFetching) return;
    // The names are gathered now, while FilesList and FetchIndex still describe the fetch; the
    // queued message holds its own copy and needs nothing of the form. With three files and
    // FetchIndex 1, the second and third are named.
    std::string text = LanguageText(7190139);
    for (int n = FetchIndex; const VSDFileInfo* f = GetSelectedFile(n); ++n)
        text.append(1, '\n').append(f->Name.Text());
    SetState(sdFailed, StatusRed, 7190049);
    // Told from the event loop, after the handler that found the link gone.
    QTimer::singleShot(0, qApp, [text] {
        RunGuarded([&] { Services().Messages().MessageBox(text, "QUIRN", MB_OK | MB_ICONEXCLAMATION); });
    });
}

bool TSDFilesBrowserForm::StoreFile(const byte* element)
{
    // The element is matched to its list entry by position alone, so this must run before
    // GetNextFile advances FetchIndex.
    const VSDFileInfo* f = GetSelectedFile(FetchIndex);
    const byte* r = TagFindChild(element, RECORD, false);
    // OutputWindow turns null when the user closes the project window during the fetch; the file
    // is then not stored.
    if (!f || !r || !OutputWindow) return false;
    try {
        auto record = std::make_unique<VQuirnRecord>();
        // A file that does not read as a thermogram is skipped.
        if (!record->ReadTag(r)) return false;
        // Name and time are taken from the card's list entry and replace what the record held
        // after reading.
        record->Info.Name.Set(f->Name.Text());
        record->Info.DateTime = f->DateTime;
        std::unique_ptr<VRecord> item = std::move(record);
        return OutputWindow->AddItem(item, true);
    } catch (...) {
        // An exception from reading or adding ends here as a plain false, so the caller can go on
        // to the next file.
        return false;
    }
}

bool TSDFilesBrowserForm::ProcessTag(const byte* element)
{
    if (!element) return false;
    const std::uint32_t tag = TagGetId(element);
    // An error reply is taken in every state, ahead of the state's own check, and ends whatever
    // was running.
    if (tag == SD_ERROR) {
        SetState(sdFailed, StatusRed, 7190119);
        return true;
    }
    switch (State) {
    case sdListing:
        if (tag != SD_FILESLIST) return false;
        FilesList.ReadTag(element);
        // The controls are updated here while the state is still sdListing; the SetState that
        // follows enables the view and shows the counts.
        FillList();
        SetState(sdIdle, StatusGreen, 7190059);
        return true;
    case sdFetching:
        // The qualifier is needed because FILE is also the stream type of the C library.
        if (tag != Tag::FILE) return false;
        StoreFile(element);
        GetNextFile();
        return true;
    case sdDeleting:
    case sdFormatting:
        if (tag != SD_ACK) return false;
        RequestList();
        return true;
    case sdBreaking:
        // Breaking sends no order: the file already asked for still arrives, is dropped unstored,
        // and only then does the browser become idle. Files stored earlier in the fetch are not
        // taken back.
        if (tag != Tag::FILE) return false;
        FillList();
        SetState(sdIdle, StatusRed, 7190109);
        return true;
    default: return false;
    }
}

void TSDFilesBrowserForm::TimerTick()
{
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
    // gives 512 ms.
    const std::uint32_t elapsed = GetTickCount() - StepTime;
    std::uint32_t limit = 0;
    if (State == sdListing || State == sdFetching || State == sdBreaking) limit = ListTimeOutMs;
    if (State == sdDeleting || State == sdFormatting) limit = EraseTimeOutMs;
    // A limit of 0 marks the states that await nothing, idle and failed, which never time out.
    if (limit == 0 || elapsed <= limit) return;
    // The list is emptied with the failure, so a new listing has to succeed before files can be
    // chosen again.
    FilesList.Clear();
    FillList();
    SetState(sdFailed, StatusRed, 7190049);
}

void TSDFilesBrowserForm::GetFilesListBtnClick() { RequestList(); }

void TSDFilesBrowserForm::GetFileBtnClick()
{
    if (!ChooseOutputForm || ChooseOutputForm->ShowModal() != mrOk) return;
    OutputWindow = ChooseOutputForm->Output;
    if (!OutputWindow) return;
    // Frozen after the output dialog closes, so the fetch follows these rows whatever happens to
    // the view's selection later.
    TakeSelection();
    FetchIndex = -1;
    GetNextFile();
}

void TSDFilesBrowserForm::DeleteFilesBtnClick()
{
    if (Services().Messages().MessageBox(LanguageText(7190129), "QUIRN", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    TakeSelection();
    VSDFilesList selected;
    // Runs until GetSelectedFile returns null, so the order carries just the selected entries, in
    // list order.
    for (int n = 0; const VSDFileInfo* f = GetSelectedFile(n); ++n) selected.Add(*f);
    SendObject(SD_ORD_DELETEFILES, selected);
    SetState(sdDeleting, StatusNavy, 7190029);
}

void TSDFilesBrowserForm::FormatBtnClick()
{
    SendOrder(SD_ORD_FORMAT);
    SetState(sdFormatting, StatusNavy, 7190039);
}

void TSDFilesBrowserForm::BreakBtnClick()
{
    // The state is checked again so that a click arriving after the last file cannot leave the
    // browser waiting for a file nobody asked for.
    if (State == sdFetching) SetState(sdBreaking, StatusNavy, 7190099);
}

void TSDFilesBrowserForm::CloseBtnClick() { SetModalResult(mrCancel); }

// The selection decides whether fetching and deleting are enabled and what the selected count
// shows.
void TSDFilesBrowserForm::FilesListViewChange() { UpdateControls(); }

void TSDFilesBrowserForm::ApplyLanguage()
{
    SetCaption(LanguageText(7100005));
    const std::pair<QPushButton*, int> buttons[] = {{GetFilesListBtn, 7101013}, {GetFileBtn, 7101023},
                                                    {DeleteFilesBtn, 7101033},  {FormatBtn, 7101043},
                                                    {BreakBtn, 7102013},        {CloseBtn, 7102023}};
    for (const auto& [button, id] : buttons) {
        button->setText(Text(id));
        button->setToolTip(QString());
    }
    FilesListView->setToolTip(Text(7110016));
    FilesListView->setHeaderLabels({Text(7111015), Text(7111025), Text(7111035)});
    TotalDescLabel->setText(Text(7112015));
    SelectedDescLabel->setText(Text(7112025));
}
