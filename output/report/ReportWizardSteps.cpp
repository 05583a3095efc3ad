// The report wizard's generation, step by step with its progress, and the
// finish page.
#include "output/report/ReportWizardForm.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <type_traits>

#include "core/records/ChartRecords.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/thermal/TempBuffer.h"
#include "output/report/LibreOfficeDocument.h"
#include "output/report/ReportPlan.h"
#include "platform/base/Clock.h"
#include "platform/forms/Guard.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Printer.h"
#include "platform/forms/Services.h"
#include "platform/forms/WidgetColour.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ImageList.h"
#include "view/GraphData.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/HistogramChart.h"
#include "view/draw/LineGraph.h"
#include "view/draw/Thermogram.h"

namespace {

// Failure texts of sub-steps 1..5: start, template, prepare, fill, save.
constexpr int TextStepFailed = 5412019;
constexpr int TextNotOpened = 5413039;
constexpr int TextOpenerFailed = 5413049;
constexpr int TextNotPrinted = 5413059;
constexpr int TextStartingWord = 5405135;
constexpr const char* NoRemainingTime = "----------";

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Text(int id) { return LanguageText(id); }

// That no program took the report (text id), with its file name.
void TellNotHandedOver(int text, const std::string& report)
{
    WriteLog("ReportWizardForm: no program took the report " + report);
    Services().Messages().MessageBox(Text(text) + "\n" + report, "QUIRN", MB_OK | MB_ICONEXCLAMATION);
}

// The generation holds the event loop between ticks, so a changed text is
// drawn at once; an unchanged one is left alone.
void ShowAtOnce(QLabel* label, const QString& text)
{
    if (label->text() == text) return;
    label->setText(text);
    label->repaint();
}

// "h:nn:ss" of a span in days, whole seconds; negative spans count as 0.
std::string HoursText(double days)
{
    const long long seconds = std::llround(std::max(days, 0.0) * 86400000.0) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

}  // namespace

// ---- generation ----

void TReportWizardForm::DrawStepMark(QLabel* image, QLabel* label, int step)
{
    const int icon = Step > step ? 4 : Step == step ? 0 : 1;
    TBitmap mark;
    const TImageList* boxes = WindowRegistry.Main.Boxes;
    if (boxes && boxes->GetBitmap(icon, &mark))
        image->setPixmap(QPixmap::fromImage(mark.Image()));
    else
        image->clear();
    SetFontColour(label, Step >= step ? clWindowText : clGrayText);
    image->repaint();
    label->repaint();
}

void TReportWizardForm::ShowProgress(int percent)
{
    percent = std::clamp(percent, 0, 100);
    // Called for every record, most often with what is shown already. The
    // bar draws itself at once when its look changes, and only then.
    ProgressBar->setValue(percent);
    const TDateTime now = Now();
    ShowAtOnce(GTime1Panel, Q(HoursText(now - StartTime)));
    // The rate of the steps after the template was opened tells the rest.
    ShowAtOnce(GTime2Panel, percent <= 20 ? QString(NoRemainingTime)
                                          : Q(HoursText((now - TemplateTime) * (100 - percent) / (percent - 16))));
}

void TReportWizardForm::ShowPhase()
{
    // LibreOffice's start takes many seconds, far longer than any other step.
    ShowAtOnce(GPhaseLabel, Page == 4 && Step == 1 && stepRunning_ ? Q(Text(TextStartingWord)) : QString());
}

void TReportWizardForm::NextStep(int percent)
{
    ++Step;
    ShowProgress(percent);
    Refresh();
}

void TReportWizardForm::Finish(const std::string& errorText)
{
    ErrorText = errorText;
    Page = 5;
    Refresh();
}

bool TReportWizardForm::StartStep()
{
    switch (Step) {
    case 1: {
        if (!ReportTempBuffer || !document_) return false;
        document_->OnProgress = [this](int percent) { ShowProgress(percent); };
        document_->OnPhase = [](const std::string& label, long long ms) {
            WriteLog(label + std::to_string(ms) + " ms");
        };
        plan_ = std::make_unique<report::VReportPlan>(*document_, ProjectWindow, *ReportTempBuffer);
        plan_->TempIcons = WindowRegistry.Main.TempIcons;
        plan_->TemplateFileName = TemplateFileName;
        plan_->ReportFileName = ReportFileName;
        plan_->Texts = {DocId, ObjType, Location, Operator};
        for (int i = 0; i < RecordCount(); ++i) {
            report::ReportRecord r;
            r.Record = GetRecord(i);
            for (int j = 0; j < ExtraCount(i); ++j) r.Extras.push_back(GetExtra(i, j));
            plan_->Records.push_back(std::move(r));
        }
        return plan_->StartWord();
    }
    case 2: return plan_ && plan_->LoadTemplate();
    case 3: return plan_ && plan_->PrepareReport();
    case 4: return plan_ && plan_->FillReport();
    case 5: return plan_ && plan_->SaveReport();
    default: return false;
    }
}

void TReportWizardForm::StepEnded(bool succeeded, const std::string& error)
{
    if (!succeeded) {
        if (!error.empty()) WriteLog("ReportWizardForm->MakeReportStep(): " + error);
        const std::string userError = document_ ? document_->UserError() : std::string();
        // The step's text says what could not be done, the reason under it why.
        Finish(!userError.empty() ? userError
                                  : Text(TextStepFailed + 10 * (Step - 1)) + (error.empty() ? std::string() : "\n" + error));
        return;
    }
    switch (Step) {
    case 1: NextStep(5); break;
    case 2:
        TemplateTime = Now();
        NextStep(10);
        break;
    case 3: NextStep(50); break;
    case 4: NextStep(100); break;
    case 5: Finish(std::string()); break;
    default: break;
    }
}

void TReportWizardForm::MakeReportStep()
{
    if (Page == 5) WatchPrint();
    if (Page != 4) return;
    if (stepRunning_) {
        // A running step is only watched, or given its next slice of work on
        // this thread: the next step starts at a later tick.
        std::string error;
        const report::StepState state = plan_->Advance(&error);
        if (state == report::StepState::Running) {
            // The elapsed time goes on while the word processor starts or works.
            ShowProgress(ProgressBar->value());
            ShowPhase();
            return;
        }
        stepRunning_ = false;
        StepEnded(state == report::StepState::Done, error);
        ShowPhase();
        Refresh();
        return;
    }
    if (Step == 0) {
        StartTime = Now();
        // A report that could not be put in its folder is told before the
        // long generation, not by its last step.
        document_ = DocumentFactory ? DocumentFactory() : nullptr;
        const std::string fault = document_ ? document_->ReportFolderFault(ReportFileName) : std::string();
        if (!fault.empty())
            Finish(fault);
        else
            NextStep(0);
    } else if (Step <= 5) {
        if (!StartStep()) {
            StepEnded(false, std::string());
        } else {
            std::string error;
            const report::StepState state = plan_->Advance(&error);
            if (state == report::StepState::Running)
                stepRunning_ = true;
            else
                StepEnded(state == report::StepState::Done, error);
        }
    } else {
        return;
    }
    ShowPhase();
    Refresh();
}

// ---- the finish page ----

// Opening closes the word processor itself; the document is then let go
// without a second Close. When no program shows the report the user is told
// where it lies and the wizard stays, so the report may still be printed;
// when the desktop's program that took it fails later, after the wizard
// closed, the user is told so.
void TReportWizardForm::OpenReportBtnClick()
{
    if (printing_) return;
    const std::string report = ReportFileName;
    const bool handedOver =
        document_ && document_->OpenResult([report] { TellNotHandedOver(TextOpenerFailed, report); });
    if (!handedOver) {
        TellNotHandedOver(TextNotOpened, report);
        if (document_) return;
    }
    plan_.reset();
    document_.reset();
    SetModalResult(mrYes);
}

// The report goes to the printer chosen in the program's print dialog,
// printed by the word processor that still holds it; the tick watches the
// job like a generation step.
void TReportWizardForm::PrintReportBtnClick()
{
    if (printing_ || !document_) return;
    // A print into a file offers the report's own name, as a PDF.
    const std::string pdf = std::filesystem::path(ReportFileName).replace_extension(".pdf").string();
    const std::optional<PrintSettings> settings = Printer().PrintSettingsDialog("QUIRN \"" + ReportFileName + "\"", pdf);
    if (!settings) return;
    WriteLog("ReportWizardForm: printing the report " + ReportFileName + " on " +
             (settings->PdfFile.empty() ? settings->Printer : settings->PdfFile));
    document_->Print(*settings);
    document_->RunStep();
    SetPrinting(true);
    WatchPrint();
}

void TReportWizardForm::WatchPrint()
{
    if (!printing_) return;
    std::string error;
    const report::StepState state = document_ ? document_->State(&error) : report::StepState::Failed;
    if (state == report::StepState::Running) return;
    SetPrinting(false);
    if (state == report::StepState::Done) {
        ReleaseDocument();
        SetModalResult(mrYes);
        return;
    }
    // The wizard stays, so the user may try another printer or open the
    // report instead.
    WriteLog("ReportWizardForm: printing failed: " + error);
    Services().Messages().MessageBox(Text(TextNotPrinted) + "\n" + ReportFileName, "QUIRN", MB_OK | MB_ICONEXCLAMATION);
}

void TReportWizardForm::SetPrinting(bool printing)
{
    printing_ = printing;
    for (QPushButton* button : {OpenReportBtn, PrintReportBtn, CloseBtn}) button->setEnabled(!printing);
}

void TReportWizardForm::CloseBtnClick()
{
    if (printing_) return;
    ReleaseDocument();
    SetModalResult(mrOk);
}
