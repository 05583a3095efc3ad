/*
 * Shows a fixed table of keyboard shortcuts as two lists side by side, keys on the left and
 * descriptions on the right. Both are filled from kRows in the same order, so one row number means
 * the same shortcut in either list, and a click in one selects its partner in the other. The keys
 * are entered once in the constructor, while ApplyLanguage rebuilds the descriptions from the
 * language texts.
 */
#include "shell/ShortcutsForm.h"

#include <QListWidget>
#include <QPushButton>

#include "core/text/LanguageList.h"
#include "platform/forms/Guard.h"
#include "view/WindowRegistry.h"

TShortcutsForm* ShortcutsForm = nullptr;

namespace {

struct Shortcut {
    const char* key;
    int description;  // the main menu's hint (or caption) of the command
};

// The order here is the order on screen. The key names are shown as written and are not
// translated.
constexpr Shortcut kRows[TShortcutsForm::RowCount] = {
    {"F1", 112102},        {"F2", 105102},        {"F5", 105602},        {"Ctrl + F1", 103102},
    {"Ctrl + F2", 103202}, {"Ctrl + F3", 103302}, {"Ctrl + F4", 103402}, {"Ctrl + F5", 103451},
    {"Ctrl + F6", 103461}, {"Ctrl + 1", 103632},  {"Ctrl + 2", 103642},  {"Ctrl + 3", 103652},
    {"Ctrl + C", 102202},  {"Ctrl + N", 101102},  {"Ctrl + O", 101202},  {"Ctrl + P", 101702},
    {"Ctrl + R", 101932},  {"Ctrl + S", 101402},  {"Ctrl + T", 101802},  {"Ctrl + V", 102302},
    {"Ctrl + X", 102102},  {"Alt + F4", 101992}};

// The lists have no scroll bars, so the rows must fit the list height: the 22 above take 22 * 13 =
// 286 of 296 pixels.
constexpr int kItemHeight = 13;

// A menu caption as plain text: "&" marks the access key, "&&" is an "&".
QString WithoutAccessKeys(const std::string& caption)
{
    std::string text;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // Steps over the "&" and takes the next character as it is: "&File" gives "File" and "A &&
        // B" gives "A & B". A lone "&" at the very end is kept.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        text += caption[i];
    }
    return QString::fromStdString(text);
}

QListWidget* List(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformItemSizes(true);
    return list;
}

}  // namespace

TShortcutsForm::TShortcutsForm()
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    SetCaption("Keyboard shortcuts");
    ClientPanel = new QWidget(this);
    ClientPanel->setObjectName("ClientPanel");
    ClientPanel->setGeometry(0, 0, 353, 310);
    Panel3 = new QWidget(ClientPanel);
    Panel3->setObjectName("Panel3");
    Panel3->setGeometry(5, 5, 343, 300);
    Panel3->setAutoFillBackground(true);
    Panel3->setBackgroundRole(QPalette::Base);
    ShortListBox = List(Panel3, "ShortListBox");
    ShortListBox->setGeometry(2, 2, 72, 296);
    QFont bold = ShortListBox->font();
    bold.setPixelSize(11);
    bold.setBold(true);
    ShortListBox->setFont(bold);
    QPalette green = ShortListBox->palette();
    green.setColor(QPalette::Text, QColor(0x00, 0x80, 0x00));
    ShortListBox->setPalette(green);
    DescListBox = List(Panel3, "DescListBox");
    DescListBox->setGeometry(74, 2, 267, 296);
    // Reached by mouse only; the Tab key passes over this list.
    DescListBox->setFocusPolicy(Qt::ClickFocus);
    QFont regular = DescListBox->font();
    regular.setPixelSize(11);
    DescListBox->setFont(regular);
    for (const Shortcut& row : kRows) {
        auto* item = new QListWidgetItem(row.key, ShortListBox);
        // The same height as in ApplyLanguage, which keeps a key level with its description.
        item->setSizeHint(QSize(72, kItemHeight));
    }
    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName("BottomPanel");
    BottomPanel->setGeometry(0, 310, 353, 37);
    CloseBtn = new QPushButton("Close", BottomPanel);
    CloseBtn->setObjectName("CloseBtn");
    CloseBtn->setGeometry(266, 6, 81, 25);
    setFixedSize(353, 347);

    // There is nothing to confirm, so closing counts as a cancel.
    Bind(CloseBtn, &QPushButton::clicked, this, [this](bool) { SetModalResult(mrCancel); });
    Bind(ShortListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { ShortListBoxClick(); });
    Bind(DescListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { DescListBoxClick(); });
}

void TShortcutsForm::FormCreate()
{
    WindowRegistry.SetLanguageWindow(LanguageWindow::Shortcuts, this, [this] { ApplyLanguage(); });
}

void TShortcutsForm::ApplyLanguage()
{
    SetCaption(LanguageText(5100005));
    CloseBtn->setText(QString::fromStdString(LanguageText(5101003)));
    // The old descriptions go first, or another change of language would append a second set and
    // break the match with the key rows.
    DescListBox->clear();
    for (const Shortcut& row : kRows) {
        auto* item = new QListWidgetItem(WithoutAccessKeys(LanguageText(row.description)), DescListBox);
        item->setSizeHint(QSize(267, kItemHeight));
    }
}

// The form object outlives a showing, so the row marked last time is cleared in both lists.
void TShortcutsForm::FormShow()
{
    ShortListBox->setCurrentRow(-1);
    DescListBox->setCurrentRow(-1);
    ShortListBox->clearSelection();
    DescListBox->clearSelection();
}

// Setting the row from code does not raise itemClicked, so the two handlers do not call each other
// in turn.
void TShortcutsForm::ShortListBoxClick() { DescListBox->setCurrentRow(ShortListBox->currentRow()); }

void TShortcutsForm::DescListBoxClick() { ShortListBox->setCurrentRow(DescListBox->currentRow()); }
