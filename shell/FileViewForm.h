#pragma once
// The file structure viewer: any file of tagged elements (projects, camera
// data, device and calibration files) as a tree of its elements, with the
// tag, name, size and offset of the selected element and a dump of its
// payload in 8-, 16- or 32-bit words, hexadecimal, unsigned or signed
// decimal, beside a text column. It changes nothing in the file.
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <optional>
#include <string>

#include "core/tags/TagFileView.h"
#include "platform/forms/Form.h"

class TCanvas;
class TDrawGrid;

class TFileViewForm : public TForm {
public:
    TFileViewForm();

    // Components.
    QTreeWidget* FileTreeView;
    QSplitter* Splitter1;
    QWidget* BottomPanel;
    QWidget* RecordPanel;
    QWidget* InfoPanel;
    QLabel* TagNameLabel;
    QLabel* TagIdLabel;
    QLabel* SizeHexLabel;
    QLabel* SizeDecLabel;
    QLabel* OffsetHexLabel;
    QLabel* OffsetDecLabel;
    QPushButton* Button1;
    QTabWidget* PageControl1;
    QWidget* InfoSheet;
    QWidget* MemorySheet;
    QWidget* Panel1;
    QRadioButton* HexRadioButton;
    QRadioButton* UDecRadioButton;
    QRadioButton* SDecRadioButton;
    QButtonGroup* NumberBaseGroup;
    TDrawGrid* DrawGrid;
    QTabBar* WordSizeTabSet;

    // The file to show, set before the form is shown.
    std::string FileName;
    // 0 = 8-bit, 1 = 16-bit, 2 = 32-bit words; kept from one showing to the next.
    int WordSize = 0;
    // 0 = hexadecimal, 1 = unsigned decimal, 2 = signed decimal; kept as well.
    int NumberBase = 0;
    // The loaded copy of the file and its element tree.
    TagFileView View;

    void FileTreeViewChange();
    void WordSizeTabSetChange(int index);
    void AnyRadioButtonClick(int tag);
    void DrawGridDrawCell(int column, int row, const TRect& rect, TCanvas& canvas);
    // Saves the tree's text (a line per element, a tab per level) to a file
    // chosen in a save dialog.
    void Button1Click();
    // Adds the tree node of element `index` of View.Nodes() under parent (a
    // top-level node for none) and returns it.
    QTreeWidgetItem* AddElementNode(QTreeWidgetItem* parent, std::size_t index);
    void ShowSelectedElement();
    // The offset of the element of the selected node, none without one.
    std::optional<std::size_t> SelectedElement() const;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void FormDestroy() override;

private:
    void BuildTree();
    void Release();
};

extern TFileViewForm* FileViewForm;
