#include "shell/CamFilesSelectForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/project/FileSync.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/forms/Guard.h"
#include "platform/gfx/Graphics.h"
#include "view/WindowRegistry.h"

TCamFilesSelectForm* CamFilesSelectForm = nullptr;

namespace {

constexpr int ListFontHeight = 11;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The name below root as "./sub/x.qm3"; a name elsewhere stays whole.
std::string RelativeName(const std::string& root, const std::string& name)
{
    const std::string prefix = !root.empty() && root.back() == '/' ? root : root + "/";
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
        return "./" + name.substr(prefix.size());
    return name;
}

bool HasSync(std::int32_t sync) { return sync != FileSyncNone && sync != 0; }

}  // namespace

TCamFilesSelectForm::TCamFilesSelectForm()
{
    SetCaption("Select camera files to add to the project");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    LeftPanel = new QWidget(this);
    auto* left = new QVBoxLayout(LeftPanel);
    RootPathLabel = new QLabel("Root path:", LeftPanel);
    FilesListLabel = new QLabel("Files List:", LeftPanel);
    left->addWidget(RootPathLabel);
    left->addWidget(FilesListLabel);
    left->addStretch();
    CenterPanel = new QWidget(this);
    auto* centre = new QVBoxLayout(CenterPanel);
    RootPathPanel = new QLabel(CenterPanel);
    RootPathPanel->setFrameShape(QFrame::Panel);
    RootPathPanel->setFrameShadow(QFrame::Sunken);
    FilesListBox = new QListWidget(CenterPanel);
    FilesListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QFont font(Q(MapFontName("MS Sans Serif")));
    font.setPixelSize(ListFontHeight);
    FilesListBox->setFont(font);
    centre->addWidget(RootPathPanel);
    centre->addWidget(FilesListBox, 1);
    top->addWidget(LeftPanel);
    top->addWidget(CenterPanel, 1);
    layout->addLayout(top, 1);
    InfoPanel = new QLabel("Use CTRL and SHIFT keys to select more files", this);
    layout->addWidget(InfoPanel);
    BottomPanel = new QWidget(this);
    auto* bottom = new QHBoxLayout(BottomPanel);
    AllBtn = new QPushButton("All", BottomPanel);
    InvertBtn = new QPushButton("Invert", BottomPanel);
    OkBtn = new QPushButton("Ok", BottomPanel);
    CancelBtn = new QPushButton("Cancel", BottomPanel);
    CancelBtn->setObjectName("CancelBtn");
    OkBtn->setDefault(true);
    bottom->addWidget(AllBtn);
    bottom->addWidget(InvertBtn);
    bottom->addStretch();
    bottom->addWidget(OkBtn);
    bottom->addWidget(CancelBtn);
    layout->addWidget(BottomPanel);

    Bind(AllBtn, &QPushButton::clicked, this, [this](auto&&...) { AllBtnClick(); });
    Bind(InvertBtn, &QPushButton::clicked, this, [this](auto&&...) { InvertBtnClick(); });
    Bind(OkBtn, &QPushButton::clicked, this, [this](auto&&...) { OkBtnClick(); });
    Bind(CancelBtn, &QPushButton::clicked, this, [this](auto&&...) { SetModalResult(mrCancel); });
}

void TCamFilesSelectForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::CamFilesSelect, this, [this] { ApplyLanguage(); });
    resize(520, 360);
    ApplyLanguage();
    WindowRegistry.Main.SelectCameraFiles = [this](const std::string& folder, std::vector<std::string>& names) {
        RootPath = folder;
        Files = &names;
        const bool ok = ShowModal() == mrOk;
        Files = nullptr;
        return ok;
    };
}

void TCamFilesSelectForm::FormDestroy() { WindowRegistry.Main.SelectCameraFiles = nullptr; }

void TCamFilesSelectForm::ApplyLanguage()
{
    SetCaption(LanguageText(6200005));
    RootPathLabel->setText(Q(LanguageText(6201015)));
    FilesListLabel->setText(Q(LanguageText(6201025)));
    InfoPanel->setText(Q(LanguageText(6201035)));
    AllBtn->setText(Q(LanguageText(6202013)));
    AllBtn->setToolTip(Q(LanguageText(6202014)));
    InvertBtn->setText(Q(LanguageText(6202023)));
    InvertBtn->setToolTip(Q(LanguageText(6202024)));
    OkBtn->setText(Q(LanguageText(6202033)));
    CancelBtn->setText(Q(LanguageText(6202043)));
}

void TCamFilesSelectForm::FormShow()
{
    const int n = (Files ? int(Files->size()) : 0) + 1;
    const int screenHeight = Services().System().ScreenSize().y;
    const std::int64_t wanted = std::int64_t(ListFontHeight + 2) * n + (height() - FilesListBox->height());
    const int h = int(std::min<std::int64_t>(wanted, screenHeight * 7 / 8));
    resize(width(), h);
    // Centred as high as the window came out (a short list meets its minimum).
    move(x(), screenHeight / 2 - height() / 2);
    FillList();
}

void TCamFilesSelectForm::FillList()
{
    WriteLog("CamFilesSelectForm->FillList()");
    RootPathPanel->setText(Q(RootPath));
    FilesListBox->clear();
    if (!Files) return;
    for (const std::string& name : *Files) {
        const std::int32_t sync = ReadFileSync(name);
        std::string text = RelativeName(RootPath, name);
        if (HasSync(sync)) text += " (SYNC=" + std::to_string(sync) + ")";
        auto* item = new QListWidgetItem(Q(text), FilesListBox);
        item->setSelected(HasSync(sync));
    }
}

void TCamFilesSelectForm::AllBtnClick()
{
    for (int i = 0; i < FilesListBox->count(); ++i) FilesListBox->item(i)->setSelected(true);
}

void TCamFilesSelectForm::InvertBtnClick()
{
    for (int i = 0; i < FilesListBox->count(); ++i) {
        QListWidgetItem* item = FilesListBox->item(i);
        item->setSelected(!item->isSelected());
    }
}

void TCamFilesSelectForm::OkBtnClick()
{
    if (Files) {
        // From the last item down, so the indices still to visit stay valid.
        for (int i = std::min(FilesListBox->count(), int(Files->size())) - 1; i >= 0; --i)
            if (!FilesListBox->item(i)->isSelected()) Files->erase(Files->begin() + i);
    }
    SetModalResult(mrOk);
}
