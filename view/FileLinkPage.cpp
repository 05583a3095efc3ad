// The file-link page: the linked file's name, a preview of bitmaps, and
// opening the file or its folder through the desktop.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "core/records/FileLinkRecord.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/forms/Guard.h"
#include "platform/forms/PaintBox.h"
#include "view/DesktopOpen.h"
#include "view/MDIChild.h"
#include "view/draw/CanvasHelpers.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Null when nothing is selected or the selected item is not a file link. The handlers and painters
// below rely on this test, since they can run while another kind of item is selected.
VFileLinkRecord* SelectedLink(const TMDIChild& window)
{
    VRecord* item = window.GetSelectedItem();
    return item && item->Info.Type == rtFileLink ? dynamic_cast<VFileLinkRecord*>(item) : nullptr;
}

// The folder part of a stored path, which may come from Windows.
std::string FolderOf(const std::string& path)
{
    // Both separators count, whatever the platform: "C:\docs\a.pdf" gives "C:\docs". A bare file
    // name gives an empty string, on which the Explorer button does nothing.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// Builds the page once: a fixed-height panel with name and buttons on top, the preview taking the
// remaining height. The widgets get Qt parents, which delete them, so the stored pointers are not
// to be deleted separately. What they show is filled in later by RefreshFileLink.
void TMDIChild::BuildFilePage()
{
    auto* layout = new QVBoxLayout(FilePage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FileLinkPanel = new QWidget(FilePage);
    FileLinkPanel->setObjectName("FileLinkPanel");
    FileLinkPanel->setFixedHeight(84);
    auto* panel = new QHBoxLayout(FileLinkPanel);
    panel->setContentsMargins(8, 8, 8, 8);
    auto* left = new QVBoxLayout;
    FileLinkNameLabel = new QLabel("File Name:", FileLinkPanel);
    FileLinkNameLabel->setObjectName("FileLinkNameLabel");
    left->addWidget(FileLinkNameLabel);
    FileLinkNamePanel = new QWidget(FileLinkPanel);
    FileLinkNamePanel->setObjectName("FileLinkNamePanel");
    FileLinkNamePanel->setFixedHeight(22);
    auto* namePanel = new QHBoxLayout(FileLinkNamePanel);
    namePanel->setContentsMargins(2, 2, 2, 2);
    FileLinkNamePaintBox = new TPaintBox(FileLinkNamePanel);
    FileLinkNamePaintBox->setObjectName("FileLinkNamePaintBox");
    // Painting goes back to the window's method, which looks up the selected link anew at each
    // paint.
    FileLinkNamePaintBox->OnPaint = [this] { FileLinkNamePaintBoxPaint(); };
    namePanel->addWidget(FileLinkNamePaintBox);
    left->addWidget(FileLinkNamePanel);
    auto* row = new QHBoxLayout;
    FileLinkNotExistsLabel = new QLabel("File not exists !", FileLinkPanel);
    FileLinkNotExistsLabel->setObjectName("FileLinkNotExistsLabel");
    FileLinkNotExistsLabel->setStyleSheet("QLabel { color: red; font-weight: bold; }");
    FileLinkOpenBtn = new QPushButton("Open", FileLinkPanel);
    FileLinkOpenBtn->setObjectName("FileLinkOpenBtn");
    row->addWidget(FileLinkOpenBtn);
    row->addWidget(FileLinkNotExistsLabel);
    row->addStretch(1);
    left->addLayout(row);
    panel->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    FileLinkChangeBtn = new QPushButton("Change File", FileLinkPanel);
    FileLinkChangeBtn->setObjectName("FileLinkChangeBtn");
    FileLinkExplorerBtn = new QPushButton("Explorer", FileLinkPanel);
    FileLinkExplorerBtn->setObjectName("FileLinkExplorerBtn");
    right->addWidget(FileLinkChangeBtn);
    right->addWidget(FileLinkExplorerBtn);
    right->addStretch(1);
    panel->addLayout(right);
    layout->addWidget(FileLinkPanel);
    FileLinkPaintBox = new TPaintBox(FilePage);
    FileLinkPaintBox->setObjectName("FileLinkPaintBox");
    FileLinkPaintBox->OnPaint = [this] { FileLinkPaintBoxPaint(); };
    // Stretch 1 gives the preview the height that the fixed panel leaves.
    layout->addWidget(FileLinkPaintBox, 1);

    // The name panel is sunken and its text bold.
    FileLinkNamePanel->setAutoFillBackground(true);
    QFont bold = FileLinkNamePaintBox->font();
    bold.setBold(true);
    FileLinkNamePaintBox->setFont(bold);

    Bind(FileLinkOpenBtn, &QPushButton::clicked, this, [this](bool) { FileLinkOpenBtnClick(); });
    Bind(FileLinkChangeBtn, &QPushButton::clicked, this, [this](bool) { FileLinkChangeBtnClick(); });
    Bind(FileLinkExplorerBtn, &QPushButton::clicked, this, [this](bool) { FileLinkExplorerBtnClick(); });
}

// Brings the page in line with the selected link: which of Open and the missing-file label shows,
// the hints, and the preview bitmap. The paint methods only draw this state, so a changed link
// needs this call to update its preview.
void TMDIChild::RefreshFileLink()
{
    WriteTrace("MDIChild->RefreshFileLink()");
    const VFileLinkRecord* link = SelectedLink(*this);
    if (!link) return;
    const std::string path = link->FileName.Text();
    // Exactly one of the Open button and the missing-file label is visible. An empty path counts
    // as missing.
    const bool exists = !path.empty() && FileExists(path);
    FileLinkOpenBtn->setVisible(exists);
    FileLinkNotExistsLabel->setVisible(!exists);
    // Short hint the path, the status bar's text the language's.
    FileLinkNamePanel->setToolTip(Q(path));
    FileLinkNamePanel->setStatusTip(Q(LanguageText(9906026)));
    std::string extension = ExtractFileExt(path);
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes of non-ASCII names can be where char is signed. Lowering the case lets ".BMP" match
    // below.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    bool loaded = false;
    if (exists && extension == ".bmp") {
        try {
            FileIconBitmap.LoadFromFile(path);
            loaded = true;
        } catch (const Exception&) {
            // An unreadable picture shows no preview.
        }
    }
    // Covers a missing file, another extension and a failed load alike. The empty size drops the
    // previous link's picture and makes FileLinkPaintBoxPaint stop after the background.
    if (!loaded) {
        FileIconBitmap.SetSize(0, 0);
        ClearBitmap(&FileIconBitmap, clBtnFace);
    }
    FileLinkNamePaintBox->Invalidate();
    FileLinkPaintBox->Invalidate();
}

void TMDIChild::FileLinkOpenBtnClick()
{
    const VFileLinkRecord* link = SelectedLink(*this);
    // Through the desktop's document handler only: a linked program is never run.
    if (link) OpenDocumentOrTell(link->FileName.Text());
}

void TMDIChild::FileLinkExplorerBtnClick()
{
    const VFileLinkRecord* link = SelectedLink(*this);
    if (!link) return;
    const std::string folder = FolderOf(link->FileName.Text());
    if (!folder.empty()) OpenFolderOrTell(folder);
}

void TMDIChild::FileLinkChangeBtnClick()
{
    VFileLinkRecord* link = SelectedLink(*this);
    if (!link) return;
    FileDialogOptions options;
    options.Title = LanguageText(122507);
    options.Filter = LanguageText(122517);
    FileDialogResult result = Services().Dialogs().OpenFiles(options);
    // The chosen files are read only after acceptance; cancelling leaves the link and the Modified
    // flag alone.
    if (!result.Accepted()) return;
    link->FileName.Set(result.Files.front());
    Modified = true;
    // Refreshed after the name is stored, so that the page shows the new file.
    Refresh(rfAll);
}

void TMDIChild::FileLinkNamePaintBoxPaint()
{
    TCanvas* canvas = FileLinkNamePaintBox->Canvas();
    const QColor c = FileLinkNamePanel->palette().color(QPalette::Window);
    // TColor holds red in the lowest byte: red 0x11, green 0x22 and blue 0x33 give 0x332211.
    const TColor face = TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
    canvas->Pen.Color = face;
    canvas->Brush.SetColor(face);
    canvas->Brush.Style = bsSolid;
    // Filled before the link is looked up, so an earlier name is wiped even when no link is
    // selected.
    canvas->FillRect(canvas->ClipRect());
    const VFileLinkRecord* link = SelectedLink(*this);
    if (!link) return;
    canvas->Font.Name = "MS Sans Serif";
    canvas->Font.Style = fsBold;
    // A path too long for the panel is shortened in the middle with an ellipsis, keeping the file
    // name readable; the tool tip has it in full.
    DrawTextInRect(canvas, canvas->ClipRect(), link->FileName.Text(), DT_PATH_ELLIPSIS);
}

void TMDIChild::FileLinkPaintBoxPaint()
{
    TCanvas* canvas = FileLinkPaintBox->Canvas();
    const int w = FileLinkPaintBox->Width(), h = FileLinkPaintBox->Height();
    canvas->Pen.Color = clBtnFace;
    canvas->Brush.SetColor(clBtnFace);
    canvas->Brush.Style = bsSolid;
    canvas->FillRect(TRect(0, 0, w, h));
    const int bw = FileIconBitmap.Width(), bh = FileIconBitmap.Height();
    // An empty bitmap means no preview. The minimum box size also keeps w - 20 and h - 20 positive
    // for the scale.
    if (bw <= 0 || bh <= 0 || w <= 100 || h <= 60) return;
    // The smaller ratio fits the whole picture with its proportions kept. An 800x400 bitmap in a
    // 420x320 box gets min(0.5, 0.75) = 0.5, so it is drawn 400x200 at (10,60) to (410,260). Small
    // pictures are enlarged the same way.
    const float scale = std::min(float(w - 20) / float(bw), float(h - 20) / float(bh));
    const int dw = int(float(bw) * scale), dh = int(float(bh) * scale);
    canvas->StretchDraw(TRect((w - dw) / 2, (h - dh) / 2, (w + dw) / 2, (h + dh) / 2), &FileIconBitmap);
}
