#pragma once
// The report wizard: a modal dialog that turns thermograms of the active
// project window into a word-processor document made from a template. Six
// pages: the template and report files, the choice of records, the graphs
// hung under each record, four document texts, the generation (one step per
// tick of the main window's global timer; the fill draws one record a tick)
// and the finish page.
#include <QTreeWidgetItem>

#include <functional>
#include <memory>
#include <string>

#include "output/report/ReportDocument.h"
#include "platform/base/DateTime.h"
#include "platform/forms/Form.h"
#include "platform/gfx/Bitmap.h"

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class TMDIChild;
class TPaintBox;
class VQuirnRecord;
class VRecord;
class VTempBuffer;

namespace report {
class VReportPlan;
}

// A node of the wizard's record tree: a record of the report (the project
// window keeps owning it) or, below one, a graph that the node owns.
class TReportNode : public QTreeWidgetItem {
public:
    explicit TReportNode(VQuirnRecord* record);
    explicit TReportNode(std::unique_ptr<VRecord> extra);
    VRecord* Data() const;
    // The graph of an extra's node; null for a record's node.
    std::unique_ptr<VRecord> Extra;

private:
    VQuirnRecord* record_ = nullptr;
};

class TReportWizardForm : public TForm {
public:
    TReportWizardForm();
    ~TReportWizardForm() override;

    // Components.
    QLabel* StepLabel;
    QLabel* PhaseLabel;
    QStackedWidget* Notebook;
    QWidget* FilesPage;
    QLabel* TmpFileLabel;
    TPaintBox* TmpFilePaintBox;
    QPushButton* TmpFileBtn;
    QLabel* RepFileLabel;
    TPaintBox* RepFilePaintBox;
    QPushButton* RepFileBtn;
    QWidget* SourcePage;
    QLabel* SourceLabel;
    QRadioButton* SourceAllRB;
    QRadioButton* SourceListRB;
    QRadioButton* SourceSelectedRB;
    QRadioButton* SourceMarkedRB;
    QWidget* ExtraPage;
    QTreeWidget* QuirnTreeView;
    QWidget* PreviewPanel;
    TPaintBox* PreviewPaintBox;
    QLabel* NameLabel;
    QLabel* RecordNameLabel;
    QLabel* TypeLabel;
    QLabel* ObjectTypeLabel;
    QLabel* AreaLabel;
    QLabel* AreaDescLabel;
    QPushButton* EditBtn;
    QLabel* ExtraDescPanel;
    QMenu* TreeMenu;
    QMenu* TreeMenuAddHistItem;
    QMenu* TreeMenuAddLineItem;
    QAction* TreeMenuEditItem;
    QAction* TreeMenuRemoveItem;
    QWidget* InfoPage;
    QLabel* DocIdLabel;
    QLineEdit* DocIdEdit;
    QLabel* ObjTypeLabel;
    QLineEdit* ObjTypeEdit;
    QLabel* LocationLabel;
    QLineEdit* LocationEdit;
    QLabel* OperatorLabel;
    QLineEdit* OperatorEdit;
    QWidget* MakePage;
    QLabel* GStepImage[5];
    QLabel* GStepLabel[5];
    QLabel* GTime1Label;
    QLabel* GTime1Panel;
    QLabel* GTime2Label;
    QLabel* GTime2Panel;
    QProgressBar* ProgressBar;
    // What the generation waits for, when a wait is long enough to need it.
    QLabel* GPhaseLabel;
    QWidget* FinishPage;
    QLabel* FinishLabel;
    QLabel* ErrorLabel;
    QPushButton* OpenReportBtn;
    QPushButton* PrintReportBtn;
    QPushButton* BackBtn;
    QPushButton* NextBtn;
    QPushButton* CancelBtn;
    QPushButton* CloseBtn;
    FileDialogOptions TmpOpenDialog;
    FileDialogOptions RepSaveDialog;

    // Fields.
    byte Page = 0;    // 0..5
    byte Step = 0;    // generation sub-step 0..5, on page 4
    byte Source = 0;  // 0 none yet, 1 all images, 2 built list, 3 selected image, 4 marked images
    std::string ErrorText;
    // Temperatures of the previews and the generation; held only while shown.
    std::unique_ptr<VTempBuffer> ReportTempBuffer;
    TBitmap PreviewBitmap;
    TMDIChild* ProjectWindow = nullptr;
    TDateTime StartTime = 0, TemplateTime = 0;
    std::string TemplateFileName, ReportFileName;
    std::string DocId, ObjType, Location, Operator;

    // Makes the report document at the first generation step (LibreOffice
    // unless replaced); without one (or when it gives none) that step fails.
    std::function<std::unique_ptr<report::ReportDocument>()> DocumentFactory;

    // The record list: the top-level nodes are the report's records, their
    // children the records' graphs, in order.
    int RecordCount() const;
    VQuirnRecord* GetRecord(int i) const;
    int ExtraCount(int i) const;
    VRecord* GetExtra(int i, int j) const;

    void ApplyLanguage();
    void Refresh();
    // One generation sub-step, a slice of a running one's work on this
    // thread, or a look at a running print; run on every global timer tick
    // while visible.
    void MakeReportStep();
    void NextStep(int percent);
    void Finish(const std::string& errorText);
    void ShowProgress(int percent);
    // "Starting the word processor" while the first step runs, else nothing.
    void ShowPhase();
    void DrawStepMark(QLabel* image, QLabel* label, int step);
    void ShowSelectedItem();

    void TmpFilePaintBoxPaint();
    void TmpFileBtnClick();
    void RepFilePaintBoxPaint();
    void RepFileBtnClick();
    void BackBtnClick();
    void NextBtnClick();
    // Whether the report's folder may take it, told to the user when not.
    bool ReportFolderTaken();
    void SourceAnyRBClick(int tag);
    void QuirnTreeViewChange() { ShowSelectedItem(); }
    // tag: the area index, -1 for the whole image.
    void TreeMenuAddHistItemClick(int tag);
    void TreeMenuAddLineItemClick(int tag);
    void TreeMenuEditItemClick();
    void TreeMenuRemoveItemClick();
    void EditBtnClick() { TreeMenuEditItemClick(); }
    void PreviewPaintBoxPaint();
    void OpenReportBtnClick();
    void PrintReportBtnClick();
    void CloseBtnClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void hideEvent(QHideEvent* e) override;

private:
    void FormHide();
    void ClearTree();
    TReportNode* SelectedNode() const;
    TReportNode* RecordNode(int i) const;
    void AddExtra(std::unique_ptr<VRecord> extra, const std::string& text, int image);
    void EditExtra(TReportNode* node);
    // Starts the sub-step Step on the document; false when it could not start.
    bool StartStep();
    // The sub-step Step has ended on the document.
    void StepEnded(bool succeeded, const std::string& error);
    // Ends the word processor and lets the document go.
    void ReleaseDocument();
    void ShowText(QLabel* label, int id);
    // Ends a print that has ended: the wizard closes after success and tells
    // of a failure.
    void WatchPrint();
    // While a print runs the finish page's buttons wait.
    void SetPrinting(bool printing);

    std::unique_ptr<report::ReportDocument> document_;
    std::unique_ptr<report::VReportPlan> plan_;
    bool stepRunning_ = false;
    bool printing_ = false;
};

extern TReportWizardForm* ReportWizardForm;
