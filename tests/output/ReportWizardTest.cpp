// The report wizard over the fake document: its pages and buttons, the
// record tree with its graphs, and the generation driven by manual ticks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <set>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "core/records/ChartRecords.h"
#include "output/report/LibreOfficeDocument.h"
#include "output/report/ReportWizardForm.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Printer.h"
#include "tests/output/OfficeProcesses.h"
#include "tests/output/ReportSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/view/LogLines.h"
#include "view/GraphData.h"
#include "tests/support/SourceDir.h"
#include "tests/support/ThreadReads.h"

namespace {

std::string Text(int id) { return LanguageText(id); }

}  // namespace

class ReportWizardTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        form = new TReportWizardForm;
        form->Create();
        form->DocumentFactory = [this] {
            auto doc = std::make_unique<FakeReportDocument>();
            doc->Files = &files;
            doc->FailCall = failCall;
            doc->FailOccurrence = failOccurrence;
            doc->Hold = hold;
            doc->HandedOver = handedOver;
            doc->OnDestroy = [this](const FakeReportDocument& d) {
                lastCalls = d.Calls;
                fake = nullptr;
            };
            fake = doc.get();
            return doc;
        };
        form->TemplateFileName = TemplatePath;
        form->Show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        form->Hide();
        form->Destroy();
        delete form;
        ReportTest::TearDown();
    }

    // The report file as the user chooses it.
    void ChooseReport(const std::string& report = ReportPath)
    {
        FileDialogResult answer;
        answer.Files = {report};
        services.FileAnswers.push_back(answer);
        form->RepFileBtnClick();
    }

    // From the files page to the generation, with every thermogram.
    void GoToMakePage(const std::string& report = ReportPath)
    {
        ChooseReport(report);
        form->NextBtnClick();
        form->SourceAnyRBClick(1);
        for (int i = 0; i < 3; ++i) form->NextBtnClick();
        ASSERT_EQ(form->Page, 4);
    }

    // Ticks until the finish page, while the fill's pictures are written.
    void TickToFinish()
    {
        WaitUntil([&] {
            if (form->Page != 4) return true;
            form->MakeReportStep();
            return false;
        });
    }

    struct Buttons {
        bool back, next, cancel, close;
        bool operator==(const Buttons&) const = default;
    };
    Buttons Shown() const
    {
        return {!form->BackBtn->isHidden(), !form->NextBtn->isHidden(), !form->CancelBtn->isHidden(),
                !form->CloseBtn->isHidden()};
    }

    void SelectNode(QTreeWidgetItem* item) { form->QuirnTreeView->setCurrentItem(item); }

    TReportWizardForm* form = nullptr;
    FakeReportDocument* fake = nullptr;
    std::vector<std::string> lastCalls;
    std::string failCall;
    int failOccurrence = 1;
    bool hold = false;
    bool handedOver = true;
};

namespace {

// The report program of this source tree in LibreOffice, its profile under
// profileParent, with time to start a fresh profile on a busy machine.
report::LibreOfficeOptions SourceTreeOffice(const std::string& profileParent)
{
    report::LibreOfficeOptions o = report::DefaultLibreOfficeOptions();
    o.Python = "/usr/bin/python3";
    o.Script = std::string(QuirnSourceDir()) + "/output/report/quirn_report.py";
    o.ProfileParent = profileParent;
    o.StartSeconds = 180;
    return o;
}

}  // namespace

// Every page with its buttons, step and phase texts, from the empty files
// page to the green finish page.
TEST_F(ReportWizardTest, EachPageShowsItsButtons)
{
    form->TemplateFileName.clear();
    form->Refresh();
    EXPECT_EQ(form->Notebook->currentIndex(), 0);
    EXPECT_EQ(form->StepLabel->text().toStdString(), Text(5410009) + " 1:");
    EXPECT_EQ(form->PhaseLabel->text().toStdString(), Text(5410019));
    EXPECT_EQ(Shown(), (Buttons{false, false, true, false})) << "no files yet";
    // The empty box asks for its file in red.
    form->TmpFilePaintBox->Repaint();
    bool red = false;
    const TBitmap& box = form->TmpFilePaintBox->Buffer();
    for (int y = 0; y < box.Height() && !red; ++y)
        for (int x = 0; x < box.Width() && !red; ++x) red = (box.Image().pixel(x, y) & 0xFFFFFF) == 0xFF0000;
    EXPECT_TRUE(red);
    form->TemplateFileName = TemplatePath;
    form->Refresh();
    EXPECT_EQ(Shown(), (Buttons{false, false, true, false})) << "no report file yet";
    ChooseReport();
    EXPECT_EQ(form->ReportFileName, ReportPath);
    ASSERT_FALSE(services.FileDialogsAsked.empty());
    EXPECT_EQ(services.FileDialogsAsked.back().FileName, "nowy.doc");
    EXPECT_EQ(Shown(), (Buttons{false, true, true, false}));

    form->NextBtnClick();
    EXPECT_EQ(form->PhaseLabel->text().toStdString(), Text(5410029));
    EXPECT_EQ(Shown(), (Buttons{true, false, true, false})) << "no records chosen";
    EXPECT_FALSE(form->SourceSelectedRB->isEnabled()) << "no selected thermogram";
    EXPECT_FALSE(form->SourceMarkedRB->isEnabled()) << "no thermogram marked for the report";
    EXPECT_TRUE(form->SourceAllRB->isEnabled());
    form->SourceAnyRBClick(1);
    EXPECT_TRUE(form->SourceAllRB->isChecked());
    EXPECT_EQ(form->RecordCount(), 2);
    EXPECT_EQ(Shown(), (Buttons{true, true, true, false}));

    for (auto [page, phase] : {std::pair{2, 5410069}, std::pair{3, 5410039}}) {
        form->NextBtnClick();
        EXPECT_EQ(form->Notebook->currentIndex(), page);
        EXPECT_EQ(form->PhaseLabel->text().toStdString(), Text(phase));
        EXPECT_EQ(Shown(), (Buttons{true, true, true, false}));
    }
    form->BackBtnClick();
    EXPECT_EQ(form->Page, 2);
    form->NextBtnClick();
    form->DocIdEdit->setText("DOC-9");
    form->NextBtnClick();
    EXPECT_EQ(form->Page, 4);
    EXPECT_EQ(form->DocId, "DOC-9");
    EXPECT_EQ(Shown(), (Buttons{false, false, true, false})) << "no way back from the generation";
    form->BackBtnClick();
    EXPECT_EQ(form->Page, 4);

    TickToFinish();
    EXPECT_EQ(form->Notebook->currentIndex(), 5);
    EXPECT_EQ(form->StepLabel->text().toStdString(), Text(5410009) + " 6:");
    EXPECT_EQ(form->FinishLabel->text().toStdString(), Text(5411009));
    EXPECT_EQ(form->FinishLabel->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_TRUE(form->ErrorLabel->isHidden());
    EXPECT_FALSE(form->OpenReportBtn->isHidden());
    EXPECT_FALSE(form->PrintReportBtn->isHidden());
    EXPECT_EQ(Shown(), (Buttons{false, false, false, true}));
    EXPECT_NE(files[ReportPath].front().find("DOC-9"), std::string::npos);

    // Shown again, it starts over with the same template and document texts.
    form->Hide();
    areas->Info.InReport = true;
    form->Show();
    EXPECT_EQ(form->Page, 0);
    EXPECT_TRUE(form->ReportFileName.empty());
    EXPECT_EQ(form->TemplateFileName, TemplatePath);
    EXPECT_EQ(form->DocId, "DOC-9");
    EXPECT_TRUE(form->SourceMarkedRB->isEnabled());
    EXPECT_EQ(form->RecordCount(), 0);
}

// The sources fill the tree; graphs hang under records and go with a new
// source; the sub-menus follow the selected record's areas.
TEST_F(ReportWizardTest, SourcesAndGraphsOfTheRecordTree)
{
    form->SourceAnyRBClick(1);
    ASSERT_EQ(form->RecordCount(), 2);
    EXPECT_EQ(form->GetRecord(0), areas);
    EXPECT_EQ(form->GetRecord(1), sequence);
    EXPECT_EQ(form->GetRecord(2), nullptr);

    SelectNode(form->QuirnTreeView->topLevelItem(0));
    EXPECT_FALSE(form->PreviewPanel->isHidden());
    EXPECT_EQ(form->ObjectTypeLabel->text().toStdString(), Text(5423019));
    EXPECT_EQ(form->PreviewBitmap.Width(), FixtureProjects::SmallWidth);
    const QList<QAction*> hist = form->TreeMenuAddHistItem->actions();
    ASSERT_EQ(hist.size(), 1 + 7) << "the whole image and every area but the point";
    EXPECT_EQ(hist[0]->text().toStdString(), Text(5423029));
    EXPECT_EQ(hist[0]->data().toInt(), -1);
    EXPECT_TRUE(form->TreeMenuAddLineItem->menuAction()->isVisible());
    ASSERT_EQ(form->TreeMenuAddLineItem->actions().size(), 1);
    EXPECT_FALSE(form->TreeMenuEditItem->isVisible());
    EXPECT_FALSE(form->EditBtn->isEnabled());

    hist[0]->trigger();
    SelectNode(form->QuirnTreeView->topLevelItem(0));
    const int rect = AreaOfKind(*areas, AREA_RECTANGLE);
    form->TreeMenuAddHistItemClick(rect);
    SelectNode(form->QuirnTreeView->topLevelItem(0));
    form->TreeMenuAddLineItem->actions()[0]->trigger();
    ASSERT_EQ(form->ExtraCount(0), 3);
    EXPECT_EQ(form->GetExtra(0, 0)->Info.Type, rtHistogram);
    EXPECT_EQ(form->GetExtra(0, 1)->Info.Type, rtHistogram);
    EXPECT_EQ(form->GetExtra(0, 2)->Info.Type, rtLineGraph);
    EXPECT_EQ(form->GetExtra(0, 3), nullptr);
    EXPECT_EQ(form->QuirnTreeView->topLevelItem(0)->child(1)->text(0).toStdString(),
              Text(5423039) + ": " + areas->Areas.GetArea(rect)->GetDescription());

    // A graph: its preview, edit allowed, no sub-menus.
    SelectNode(form->QuirnTreeView->topLevelItem(0)->child(2));
    EXPECT_EQ(form->ObjectTypeLabel->text().toStdString(), Text(5423049));
    EXPECT_EQ(form->RecordNameLabel->text().toStdString(), "AREAS");
    EXPECT_TRUE(form->TreeMenuEditItem->isVisible());
    EXPECT_TRUE(form->EditBtn->isEnabled());
    EXPECT_FALSE(form->TreeMenuAddHistItem->menuAction()->isVisible());

    // A record without line areas has no line sub-menu, but the whole image.
    SelectNode(form->QuirnTreeView->topLevelItem(1));
    EXPECT_FALSE(form->TreeMenuAddLineItem->menuAction()->isVisible());
    ASSERT_FALSE(form->TreeMenuAddHistItem->actions().empty());
    EXPECT_EQ(form->TreeMenuAddHistItem->actions()[0]->data().toInt(), -1);
    form->TreeMenuAddLineItemClick(0);
    EXPECT_EQ(form->ExtraCount(1), 0) << "a rectangle gives no line graph";

    // Removing a graph, then a record with its graphs.
    SelectNode(form->QuirnTreeView->topLevelItem(0)->child(0));
    form->TreeMenuRemoveItemClick();
    EXPECT_EQ(form->ExtraCount(0), 2);
    SelectNode(form->QuirnTreeView->topLevelItem(0));
    form->TreeMenuRemoveItemClick();
    ASSERT_EQ(form->RecordCount(), 1);
    EXPECT_EQ(form->GetRecord(0), sequence);

    // Another source: a new list without graphs.
    SelectNode(form->QuirnTreeView->topLevelItem(0));
    form->TreeMenuAddHistItemClick(-1);
    ASSERT_EQ(form->ExtraCount(0), 1);
    std::vector<VRecord*> chosen = {sequence, window->RootNode->Record(), areas};
    WindowRegistry.Main.SelectRecords = [&](TMDIChild&, RecordChoiceFlags flags) {
        EXPECT_TRUE(flags.First && flags.Second && flags.Third);
        return std::optional<std::vector<VRecord*>>(chosen);
    };
    form->SourceAnyRBClick(2);
    ASSERT_EQ(form->RecordCount(), 2) << "the project item is no thermogram";
    EXPECT_EQ(form->GetRecord(0), sequence);
    EXPECT_EQ(form->ExtraCount(0), 0);
    window->TreeView->setCurrentItem(window->FindNode(areas));
    form->SourceAnyRBClick(3);
    ASSERT_EQ(form->RecordCount(), 1);
    EXPECT_EQ(form->GetRecord(0), areas);
    sequence->Info.InReport = true;
    form->SourceAnyRBClick(4);
    ASSERT_EQ(form->RecordCount(), 1);
    EXPECT_EQ(form->GetRecord(0), sequence);
}

// The graph window edits a graph in place of its own record and gets its
// own record back, whatever the window did.
TEST_F(ReportWizardTest, EditingAGraphLendsItToTheGraphWindow)
{
    VHistogramHolder holder;
    holder.Record = std::make_unique<VHistogramRecord>(sequence, nullptr);
    holder.Title = "the window's own";
    VHistogramRecord* own = holder.Record.get();
    WindowRegistry.Histogram = &holder;
    Preferences.PrintPrefs.GraphChanged = 1;
    int shown = 0;
    WindowRegistry.Main.HistogramWindow = [&] {
        ++shown;
        EXPECT_NE(holder.Record.get(), own);
        EXPECT_EQ(Preferences.PrintPrefs.GraphChanged, 0) << "no printing from here";
        holder.Record->Settings.Ranges = 7;
        throw std::runtime_error("window failed");
    };
    form->SourceAnyRBClick(1);
    SelectNode(form->QuirnTreeView->topLevelItem(0));
    form->TreeMenuAddHistItemClick(-1);
    QTreeWidgetItem* graph = form->QuirnTreeView->topLevelItem(0)->child(0);
    SelectNode(graph);
    EXPECT_THROW(form->TreeMenuEditItemClick(), std::runtime_error);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(holder.Record.get(), own);
    EXPECT_EQ(holder.Title, "the window's own");
    EXPECT_EQ(Preferences.PrintPrefs.GraphChanged, 1);
    ASSERT_EQ(form->ExtraCount(0), 1);
    EXPECT_EQ(dynamic_cast<VHistogramRecord*>(form->GetExtra(0, 0))->Settings.Ranges, 7);
    WindowRegistry.Histogram = nullptr;
}

// The temperature buffer is held only while the wizard is shown; a preview
// after showing it again still draws the thermogram.
TEST_F(ReportWizardTest, TheTemperatureBufferLivesWhileShown)
{
    ASSERT_NE(form->ReportTempBuffer, nullptr);
    form->Hide();
    EXPECT_EQ(form->ReportTempBuffer, nullptr);
    form->Show();
    ASSERT_NE(form->ReportTempBuffer, nullptr);
    form->SourceAnyRBClick(1);
    SelectNode(form->QuirnTreeView->topLevelItem(0));
    EXPECT_EQ(form->PreviewBitmap.Width(), FixtureProjects::SmallWidth);
}

// With manual ticks: one sub-step per tick, the progress and the times, the
// phase lines of the log in order.
TEST_F(ReportWizardTest, OneSubStepPerTick)
{
    GoToMakePage();
    StartLog();
    std::vector<int> runs;
    auto tick = [&](std::uint32_t ms) {
        clock.Advance(ms);
        form->MakeReportStep();
        runs.push_back(fake ? int(std::count(fake->Calls.begin(), fake->Calls.end(), "RunStep")) : -1);
    };
    tick(0);
    EXPECT_EQ(form->Step, 1);
    ASSERT_NE(fake, nullptr) << "sub-step 0 starts the clock and asks about the report's folder";
    EXPECT_TRUE(fake->Calls.empty());
    tick(1000);
    EXPECT_EQ(form->Step, 2);
    EXPECT_EQ(form->ProgressBar->value(), 5);
    EXPECT_EQ(form->GTime1Panel->text().toStdString(), "0:00:01");
    tick(1000);
    EXPECT_EQ(form->Step, 3);
    EXPECT_EQ(form->ProgressBar->value(), 10);
    EXPECT_EQ(form->GTime2Panel->text().toStdString(), "----------");
    tick(2000);
    EXPECT_EQ(form->Step, 4);
    EXPECT_EQ(form->ProgressBar->value(), 50);
    // 2 s since the template opened, 50 % done: 2 x 50 / 34 s to go.
    EXPECT_EQ(form->GTime2Panel->text().toStdString(), "0:00:02");
    EXPECT_EQ(form->GTime1Panel->text().toStdString(), "0:00:04");
    // The fill draws one record a tick; its operations run once both are
    // drawn and their pictures written.
    tick(0);
    EXPECT_EQ(form->Step, 4);
    tick(0);
    EXPECT_EQ(form->Step, 4);
    EXPECT_EQ(runs, (std::vector<int>{0, 1, 2, 3, 3, 3}));
    ASSERT_TRUE(WaitUntil([&] {
        tick(0);
        return form->Step != 4;
    }));
    EXPECT_EQ(form->Step, 5);
    EXPECT_EQ(runs.back(), 4);
    EXPECT_EQ(form->GTime2Panel->text().toStdString(), "0:00:00");
    tick(0);
    EXPECT_EQ(form->Page, 5);
    EXPECT_TRUE(form->ErrorText.empty());
    EXPECT_EQ(runs.back(), 5);
    form->MakeReportStep();
    EXPECT_EQ(std::count(fake->Calls.begin(), fake->Calls.end(), "RunStep"), 5) << "nothing after the last step";

    // Past 20 % the rate of the steps after the template tells the rest.
    form->TemplateTime = clock.now;
    clock.Advance(10000);
    form->ShowProgress(20);
    EXPECT_EQ(form->GTime2Panel->text().toStdString(), "----------");
    form->ShowProgress(21);
    EXPECT_EQ(form->GTime2Panel->text().toStdString(), "0:02:38");
    form->ShowProgress(150);
    EXPECT_EQ(form->ProgressBar->value(), 100);

    CloseLog();
    std::vector<std::string> lines;
    for (const std::string& line : LogTexts()) {
        if (line.rfind("  ", 0) == 0) lines.push_back(line.substr(0, line.find(": ") + 1));
        if (line == "ReportWizardForm->LoadTemplate()" || line == "ReportWizardForm->PrepareReport()")
            lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"ReportWizardForm->LoadTemplate()", "  Open template:",
                                               "ReportWizardForm->PrepareReport()", "  Save new file:",
                                               "  Cut template:", "  Paste template:",
                                               "ReportWizardForm->PrepareReport()", "  Fill records:",
                                               "  Fill globals:", "  Convert to inline:"}));
}

// Progress reports come for every record: what shows nothing new is not
// drawn again.
TEST_F(ReportWizardTest, ProgressDrawsOnlyWhatChanged)
{
    struct PaintCounter : QObject {
        std::map<QObject*, int> paints;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) ++paints[o];
            return false;
        }
    } counter;
    GoToMakePage();
    QWidget* const shown[] = {form->ProgressBar, form->GTime1Panel, form->GTime2Panel};
    for (QWidget* w : shown) w->installEventFilter(&counter);
    form->ShowProgress(10);
    form->ShowProgress(10);
    clock.Advance(1000);
    form->ShowProgress(10);
    form->ShowProgress(12);
    // The bar: 0 -> 10, 12; the time: first text, one second on; the rest: "----------" once.
    EXPECT_EQ(counter.paints[form->ProgressBar], 2);
    EXPECT_EQ(counter.paints[form->GTime1Panel], 2);
    EXPECT_EQ(counter.paints[form->GTime2Panel], 1);
}

// A step that runs over several ticks is only watched; the next starts at
// the tick after it ended.
TEST_F(ReportWizardTest, ATickDuringARunningStepStartsNothing)
{
    hold = true;
    GoToMakePage();
    form->MakeReportStep();
    form->MakeReportStep();
    ASSERT_TRUE(fake);
    EXPECT_EQ(form->Step, 1);
    EXPECT_EQ(fake->Calls, (std::vector<std::string>{"Start", "RunStep"}));
    // The elapsed time ticks on while the word processor starts, and the
    // wizard says what it waits for.
    const QString before = form->GTime1Panel->text();
    clock.now += 3.0 / 86400;
    form->MakeReportStep();
    EXPECT_NE(form->GTime1Panel->text(), before);
    EXPECT_EQ(form->GPhaseLabel->text().toStdString(), Text(5405135));
    EXPECT_TRUE(form->GPhaseLabel->isVisible());
    for (int i = 0; i < 3; ++i) form->MakeReportStep();
    EXPECT_EQ(form->Step, 1);
    EXPECT_EQ(fake->Calls.size(), 2u);
    fake->Release();
    form->MakeReportStep();
    EXPECT_EQ(form->Step, 2);
    EXPECT_EQ(fake->Calls.size(), 2u) << "the ended step was taken in; the next waits for a tick";
    EXPECT_TRUE(form->GPhaseLabel->text().isEmpty()) << "started";
    form->MakeReportStep();
    EXPECT_EQ(fake->Calls.back(), "RunStep");
    EXPECT_EQ(form->Step, 2);

    // Cancelling during the generation ends the word processor.
    form->CancelBtn->click();
    EXPECT_EQ(form->ModalResult(), mrCancel);
    form->Hide();
    ASSERT_FALSE(lastCalls.empty());
    EXPECT_EQ(lastCalls.back(), "Close");
    EXPECT_EQ(form->RecordCount(), 0);
}

namespace {

// A photo of width x height pixels that packs badly, as a real one does.
void GivePhoto(VQuirnRecord& record, int width, int height)
{
    VFoto& photo = record.Foto;
    photo.Width = width;
    photo.Height = height;
    photo.PixelFormat = VFoto::FormatRGB0;
    photo.Data.resize(std::size_t(width) * std::size_t(height) * 4);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < photo.Data.size(); i += 4) {
        seed = seed * 1664525u + 1013904223u;
        photo.Data[i] = std::uint8_t(seed >> 24);
        photo.Data[i + 1] = std::uint8_t(seed >> 16);
        photo.Data[i + 2] = std::uint8_t(seed >> 8);
    }
}

}  // namespace

// Records with large photos: the window's thread draws one record a tick
// (each drawn record replaces its thermogram's placeholder) and leaves the packing of
// the pictures to other threads, so the fill's ticks together write less
// than a quarter of one photo's pixel bytes (its PNG cannot be smaller: three
// bytes in four are noise); Cancel, clicked in the middle of the fill, ends it.
TEST_F(ReportWizardTest, TheFillLeavesTheWindowAnswering)
{
    constexpr int kPhotoWidth = 2048, kPhotoHeight = 1536;
    for (int i = 0; i < 3; ++i) {
        auto record = FixtureProjects::MakeRecord(FixtureProjects::Fixture::Areas);
        GivePhoto(*record, kPhotoWidth, kPhotoHeight);
        Add(std::move(record));
    }
    ASSERT_GE(ThreadBytesWritten(), 0) << "the kernel tells no thread's writes";
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled in the middle" : "to its end");
        hold = true;
        form->Show();
        GoToMakePage();
        ASSERT_EQ(form->RecordCount(), 5);
        // Per tick of the fill: the records drawn.
        std::vector<long long> fillTicks;
        long long written = 0;
        const auto recordsDrawn = [&] {
            return fake ? std::count_if(fake->Calls.begin(), fake->Calls.end(),
                                        [](const std::string& c) { return c.rfind("Replace(#Quirn_", 0) == 0; })
                        : 0;
        };
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (form->Page != 4) return;
            clock.Advance(1000);
            const bool filling = form->Step == 4;
            const long long drawnBefore = recordsDrawn(), writtenBefore = ThreadBytesWritten();
            form->MakeReportStep();
            if (filling) {
                fillTicks.push_back(recordsDrawn() - drawnBefore);
                written += ThreadBytesWritten() - writtenBefore;
            }
            // The word processor's part of the step runs outside the measure.
            if (fake) fake->Release();
        });
        ticker.start(20);
        if (cancel) {
            ASSERT_TRUE(WaitUntil([&] { return fillTicks.size() >= 2; }));
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton, Qt::NoModifier, form->CancelBtn->rect().center());
            ticker.stop();
            EXPECT_EQ(form->ModalResult(), mrCancel);
            form->Hide();
            EXPECT_EQ(lastCalls.back(), "Close");
            EXPECT_EQ(std::count(lastCalls.begin(), lastCalls.end(), "MakePicturesInline"), 0) << "the fill never ran";
        } else {
            EXPECT_TRUE(WaitUntil([&] { return form->Page == 5; }, 180000));
            ticker.stop();
            EXPECT_TRUE(form->ErrorText.empty()) << form->ErrorText;
            ASSERT_GE(fillTicks.size(), 5u);
            EXPECT_EQ(std::accumulate(fillTicks.begin(), fillTicks.end(), 0LL), 5) << "every record drawn once";
            EXPECT_EQ(*std::max_element(fillTicks.begin(), fillTicks.end()), 1) << "records drawn in one tick";
            EXPECT_LT(written, std::int64_t(kPhotoWidth) * kPhotoHeight)
                << "bytes the window's thread wrote during the fill";
            form->Hide();
        }
        hold = false;
    }
}

// The real LibreOffice takes seconds to start. Meanwhile the event loop
// runs on: the ticks keep coming, the elapsed time counts and the wizard
// says that it starts the word processor; once started it says no more.
TEST_F(ReportWizardTest, TheWizardLivesOnWhileTheWordProcessorStarts)
{
    TempDir profiles;
    form->DocumentFactory = [&profiles] { return report::MakeLibreOfficeDocument(SourceTreeOffice(profiles.Path())); };
    GoToMakePage(profiles.File("report.odt"));
    std::vector<std::string> phases;
    std::set<QString> elapsed;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        clock.Advance(1000);
        form->MakeReportStep();
        if (form->Page != 4 || form->Step != 1) return;
        phases.push_back(form->GPhaseLabel->text().toStdString());
        elapsed.insert(form->GTime1Panel->text());
    });
    ticker.start(50);
    // A fresh profile on a busy machine: LibreOffice may be slow to start.
    EXPECT_TRUE(WaitUntil([&] { return form->Page != 4 || form->Step > 1; }, 180000));
    ticker.stop();
    ASSERT_EQ(form->Page, 4) << form->ErrorText;
    EXPECT_EQ(form->Step, 2);
    // The first tick at step 1 only counts the step; the start runs from the second.
    ASSERT_GT(phases.size(), 5u) << "ticks while LibreOffice started";
    EXPECT_EQ(phases.front(), "");
    EXPECT_EQ(std::count(phases.begin() + 1, phases.end(), Text(5405135)), std::ptrdiff_t(phases.size() - 1));
    EXPECT_GT(elapsed.size(), 5u);
    EXPECT_TRUE(form->GPhaseLabel->text().isEmpty());
    form->CancelBtn->click();
    EXPECT_EQ(form->ModalResult(), mrCancel);
}

namespace {

// The names in a folder with the bytes of each.
std::map<std::string, std::string> FolderContents(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        contents[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return contents;
}

}  // namespace

// Cancel pressed while the real LibreOffice prepares or fills the report
// leaves the folder of the report as it was: an earlier report of the same
// name keeps its bytes, and a new name gets no file at all.
TEST_F(ReportWizardTest, CancelDuringTheGenerationLeavesTheReportFolderAsItWas)
{
    TempDir dir;
    const std::string folder = dir.File("reports");
    std::filesystem::create_directories(folder);
    form->DocumentFactory = [&dir] { return report::MakeLibreOfficeDocument(SourceTreeOffice(dir.Path())); };
    const std::string templateFile = std::string(QuirnSourceDir()) + "/tests/fixtures/report/template.fodt";
    struct Case {
        const char* what;
        const char* report;
        byte cancelAt;  // the sub-step that runs when Cancel is pressed
    };
    const Case cases[] = {{"an earlier report, while filling", "earlier.odt", 4},
                          {"a new name, while preparing", "new.docx", 3}};
    dir.Write("reports/earlier.odt", "the earlier report, made by hand");
    const auto before = FolderContents(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->Show();
        form->TemplateFileName = templateFile;
        FileDialogResult answer;
        answer.Files = {folder + "/" + c.report};
        services.FileAnswers.push_back(answer);
        form->RepFileBtnClick();
        form->NextBtnClick();
        form->SourceAnyRBClick(1);
        for (int i = 0; i < 3; ++i) form->NextBtnClick();
        ASSERT_EQ(form->Page, 4);
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            clock.Advance(1000);
            if (form->Step < c.cancelAt) form->MakeReportStep();
        });
        ticker.start(50);
        EXPECT_TRUE(WaitUntil([&] { return form->Page != 4 || form->Step == c.cancelAt; }, 180000));
        ticker.stop();
        ASSERT_EQ(form->Page, 4) << form->ErrorText;
        // The tick that starts the sub-step; Cancel comes while it runs.
        form->MakeReportStep();
        ASSERT_EQ(form->Page, 4) << form->ErrorText;
        QTest::mouseClick(form->CancelBtn, Qt::LeftButton, Qt::NoModifier, form->CancelBtn->rect().center());
        EXPECT_EQ(form->ModalResult(), mrCancel);
        form->Hide();
        const auto after = FolderContents(folder);
        std::string names;
        for (const auto& [name, bytes] : after) names += name + " (" + std::to_string(bytes.size()) + " bytes) ";
        EXPECT_TRUE(after == before) << names;
    }
}

namespace {

// Whether the label shows all of its text once laid out: every wrapped
// line fits its height, and its pixels hold more than the background.
bool ShowsAllItsText(QLabel* label)
{
    QApplication::processEvents();  // the pass that lays the page out
    if (label->isHidden() || label->height() < label->heightForWidth(label->width())) return false;
    const QImage image = label->grab().toImage();
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) return true;
    return false;
}

}  // namespace

// A failure in the real LibreOffice is told with its reason: the report
// program or its office killed in the middle of a step, or a template that
// LibreOffice refuses. None of them is blamed on the template's markers.
TEST_F(ReportWizardTest, AFailureInTheWordProcessorSaysWhy)
{
    TempDir dir;
    std::filesystem::create_directories(dir.File("reports"));
    report::LibreOfficeDocument* live = nullptr;
    form->DocumentFactory = [&dir, &live] {
        auto doc = std::make_unique<report::LibreOfficeDocument>(SourceTreeOffice(dir.Path()));
        live = doc.get();
        return std::unique_ptr<report::ReportDocument>(std::move(doc));
    };
    const std::string good = std::string(QuirnSourceDir()) + "/tests/fixtures/report/template.fodt";
    // A picture, which LibreOffice opens as a drawing.
    const std::string picture = dir.File("template.png");
    QImage(64, 48, QImage::Format_RGB32).save(QString::fromStdString(picture), "PNG");
    enum class Kill { None, Program, Office };
    struct Case {
        const char* what;
        std::string templateFile;
        Kill kill;
        std::string message;  // the text under the failure
    };
    const Case cases[] = {
        {"the report program killed while it prepares", good, Kill::Program,
         Text(5412079) + " killed by signal 9 (SIGKILL)"},
        {"LibreOffice killed while it prepares", good, Kill::Office, Text(5412089) + " killed by signal 9 (SIGKILL)"},
        {"a picture for a template", picture, Kill::None,
         Text(5412029) + "\nLibreOffice does not open the template as a document: " + picture},
        {"a missing template", dir.File("missing.docx"), Kill::None,
         Text(5412029) + "\ntemplate not found: " + dir.File("missing.docx")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->Show();
        form->TemplateFileName = c.templateFile;
        GoToMakePage(dir.File("reports/report.odt"));
        bool killed = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            clock.Advance(1000);
            form->MakeReportStep();
            // The kill comes while the preparation runs.
            if (c.kill == Kill::None || killed || form->Page != 4 || form->Step != 3 || !live ||
                live->State() != report::StepState::Running)
                return;
            killed = true;
            if (c.kill == Kill::Program)
                EXPECT_EQ(::kill(static_cast<pid_t>(live->ProcessId()), SIGKILL), 0);
            else
                EXPECT_GT(KillOffice(live->ProcessId()), 0);
        });
        ticker.start(50);
        EXPECT_TRUE(WaitUntil([&] { return form->Page == 5; }, 180000));
        ticker.stop();
        EXPECT_EQ(killed, c.kill != Kill::None);
        ASSERT_EQ(form->Page, 5);
        EXPECT_EQ(form->FinishLabel->text().toStdString(), Text(5412009));
        EXPECT_EQ(form->ErrorLabel->text().toStdString(), c.message);
        EXPECT_TRUE(ShowsAllItsText(form->ErrorLabel));
        form->Hide();
        live = nullptr;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("reports")));
}

// A report folder that went away or became a file after the files page is
// told at once, with the folder and why, before the word processor starts.
TEST_F(ReportWizardTest, AReportFolderThatCannotTakeTheReportIsToldFirst)
{
    TempDir dir;
    form->DocumentFactory = [&dir] { return report::MakeLibreOfficeDocument(SourceTreeOffice(dir.Path())); };
    struct Case {
        const char* what;
        std::string folder;
        bool becomesFile;
        std::string message;
    };
    const Case cases[] = {
        {"a missing folder", "gone", false, Text(5412099) + " " + dir.File("gone")},
        {"a file for a folder", "plain-file", true, Text(5412109) + " " + dir.File("plain-file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(dir.File(c.folder));
        form->Show();
        GoToMakePage(dir.File(c.folder + "/report.docx"));
        std::filesystem::remove_all(dir.File(c.folder));
        if (c.becomesFile) dir.Write(c.folder, "not a folder");
        form->MakeReportStep();
        EXPECT_EQ(form->Page, 5) << "the first tick tells it";
        EXPECT_EQ(form->ErrorLabel->text().toStdString(), c.message);
        EXPECT_TRUE(ShowsAllItsText(form->ErrorLabel));
        EXPECT_FALSE(form->CancelBtn->isHidden());
        EXPECT_TRUE(form->OpenReportBtn->isHidden());
        form->Hide();
        // No word processor was started: it would have made its profile here.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_NE(entry.path().filename().string().rfind("quirn-office-", 0), 0u) << entry.path();
    }
}

// Next on the files page with a report aimed at a folder that cannot take
// it: told at once, with the folder and why, and the wizard stays on the
// files page; once the folder is there, Next goes on without a word.
TEST_F(ReportWizardTest, NextOnTheFilesPageTellsAReportFolderThatCannotTakeTheReport)
{
    TempDir dir;
    dir.Write("plain-file", "not a folder");
    form->DocumentFactory = [&dir] { return report::MakeLibreOfficeDocument(SourceTreeOffice(dir.Path())); };
    struct Case {
        const char* what;
        std::string folder;
        std::string message;
    };
    const Case cases[] = {
        {"a missing folder", "gone", Text(5412099) + " " + dir.File("gone")},
        {"a file for a folder", "plain-file", Text(5412109) + " " + dir.File("plain-file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.Boxes.clear();
        form->Show();
        ChooseReport(dir.File(c.folder + "/report.docx"));
        ASSERT_FALSE(form->NextBtn->isHidden());
        QTest::mouseClick(form->NextBtn, Qt::LeftButton);
        ASSERT_EQ(services.Boxes.size(), 1u);
        EXPECT_EQ(services.Boxes[0].text, c.message);
        EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(form->Page, 0);
        EXPECT_EQ(form->Notebook->currentIndex(), 0) << "the files page stays";
        EXPECT_EQ(form->StepLabel->text().toStdString(), Text(5410009) + " 1:");

        std::filesystem::remove_all(dir.File(c.folder));
        std::filesystem::create_directories(dir.File(c.folder));
        QTest::mouseClick(form->NextBtn, Qt::LeftButton);
        EXPECT_EQ(services.Boxes.size(), 1u);
        EXPECT_EQ(form->Notebook->currentIndex(), 1);
        form->Hide();
    }
    // No word processor was started: it would have made its profile here.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string().rfind("quirn-office-", 0), 0u) << entry.path();
}

// Each sub-step made to fail shows its text in red under the failure
// message, with the document's reason under it and only Cancel; the word
// processor is told to close.
TEST_F(ReportWizardTest, AFailedStepShowsItsText)
{
    struct Case {
        const char* what;
        std::string failCall;
        int occurrence;
        int text;
        std::string reason;
    };
    const Case cases[] = {
        {"no document", "", 0, 5412019, ""},
        {"start", "Start", 1, 5412019, "Start failed"},
        {"template", "OpenTemplate", 1, 5412029, "OpenTemplate(" + TemplatePath + ") failed"},
        {"no #End", "", 0, 5412039, "the block markers are missing, repeated or out of order"},
        {"cut", "CutBlock", 1, 5412039, "CutBlock(#Begin,#End) failed"},
        {"fill", "MakePicturesInline", 1, 5412049, "MakePicturesInline failed"},
        {"save", "SaveAs", 2, 5412059, "SaveAs(" + ReportPath + ") failed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        failCall = c.failCall;
        failOccurrence = c.occurrence;
        files[TemplatePath] = TwoRecordTemplate();
        if (std::string(c.what) == "no #End") files[TemplatePath].erase(files[TemplatePath].begin() + 11);
        auto factory = form->DocumentFactory;
        if (std::string(c.what) == "no document") form->DocumentFactory = nullptr;
        lastCalls.clear();
        form->Show();
        GoToMakePage();
        TickToFinish();
        EXPECT_EQ(form->Page, 5);
        EXPECT_EQ(form->FinishLabel->text().toStdString(), Text(5412009));
        EXPECT_EQ(form->FinishLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_FALSE(form->ErrorLabel->isHidden());
        EXPECT_EQ(form->ErrorLabel->text().toStdString(), Text(c.text) + (c.reason.empty() ? "" : "\n" + c.reason));
        EXPECT_TRUE(ShowsAllItsText(form->ErrorLabel));
        EXPECT_EQ(Shown(), (Buttons{false, false, true, false}));
        EXPECT_TRUE(form->OpenReportBtn->isHidden());
        EXPECT_TRUE(form->PrintReportBtn->isHidden());
        form->Hide();
        form->DocumentFactory = factory;
        if (std::string(c.what) != "no document") {
            ASSERT_FALSE(lastCalls.empty());
            EXPECT_EQ(lastCalls.back(), "Close");
        }
    }
}

// Without a program that shows the report, Open says so and names the saved
// report; the wizard stays with the report's word processor, so its Print
// still prints the report and closes the wizard after the job.
TEST_F(ReportWizardTest, OpenWithoutAProgramThatShowsTheReportKeepsThePrintChoice)
{
    handedOver = false;
    GoToMakePage();
    TickToFinish();
    ASSERT_EQ(form->Page, 5);
    form->SetModalResult(mrNone);
    QTest::mouseClick(form->OpenReportBtn, Qt::LeftButton, Qt::NoModifier, form->OpenReportBtn->rect().center());
    ASSERT_EQ(services.Boxes.size(), 1u);
    EXPECT_EQ(services.Boxes[0].text, Text(5413039) + "\n" + ReportPath);
    EXPECT_EQ(form->ModalResult(), mrNone);
    ASSERT_TRUE(fake) << "the report's word processor stays";
    EXPECT_EQ(fake->Calls.back(), "OpenResult");
    EXPECT_TRUE(form->PrintReportBtn->isVisible());
    EXPECT_TRUE(form->PrintReportBtn->isEnabled());

    ScriptedPrinter printer("/tmp/report-print.pdf");
    printer.DialogAnswers = {true};
    QTest::mouseClick(form->PrintReportBtn, Qt::LeftButton, Qt::NoModifier, form->PrintReportBtn->rect().center());
    EXPECT_EQ(printer.DialogsShown, 1);
    EXPECT_EQ(form->ModalResult(), mrYes);
    EXPECT_FALSE(fake) << "the word processor ended after the job";
    ASSERT_GE(lastCalls.size(), 3u);
    EXPECT_EQ(lastCalls[lastCalls.size() - 3], "Print(pdf=/tmp/report-print.pdf,printer=,copies=1,pages=all)");
    EXPECT_EQ(lastCalls.back(), "Close");
    form->Hide();
}

// Print asks the program's print dialog and hands its settings to the
// document, which still holds the report; the wizard closes once the job
// has ended. Cancel prints nothing; a failed job is told and the wizard stays
// with its buttons, so Close still ends the word processor.
TEST_F(ReportWizardTest, PrintGoesThroughTheProgramsPrintDialog)
{
    PrintSettings onQueue;
    onQueue.Printer = "Office laser";
    onQueue.Copies = 2;
    onQueue.FromPage = 2;
    onQueue.ToPage = 3;
    struct Case {
        const char* what;
        bool confirm;
        std::optional<PrintSettings> chosen;
        bool fails;
        std::string call;  // the print the document was given; empty: none
    };
    const Case cases[] = {
        {"cancel", false, std::nullopt, false, ""},
        {"pdf file", true, std::nullopt, false, "Print(pdf=/tmp/report-print.pdf,printer=,copies=1,pages=all)"},
        {"printer", true, onQueue, false, "Print(pdf=,printer=Office laser,copies=2,pages=2-3)"},
        {"failure", true, std::nullopt, true, "Print(pdf=/tmp/report-print.pdf,printer=,copies=1,pages=all)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrinter printer("/tmp/report-print.pdf");
        printer.DialogAnswers = {c.confirm};
        printer.Chosen = c.chosen;
        failCall = c.fails ? "Print" : "";
        hold = true;
        services.Boxes.clear();
        lastCalls.clear();
        form->Show();
        GoToMakePage();
        WaitUntil([&] {
            if (form->Page != 4) return true;
            form->MakeReportStep();
            if (fake) fake->Release();
            return false;
        });
        ASSERT_EQ(form->Page, 5);
        ASSERT_TRUE(fake);
        form->SetModalResult(mrNone);
        const std::size_t before = fake->Calls.size();
        QTest::mouseClick(form->PrintReportBtn, Qt::LeftButton, Qt::NoModifier, form->PrintReportBtn->rect().center());
        EXPECT_EQ(printer.DialogsShown, 1);
        EXPECT_EQ(printer.OfferedPdfFiles, std::vector<std::string>{"/reports/report.pdf"});
        ASSERT_TRUE(fake);
        const std::vector<std::string> printed(fake->Calls.begin() + before, fake->Calls.end());
        if (c.call.empty()) {
            EXPECT_TRUE(printed.empty());
            EXPECT_EQ(form->ModalResult(), mrNone);
            EXPECT_TRUE(form->PrintReportBtn->isEnabled());
        } else {
            EXPECT_EQ(printed, (std::vector<std::string>{c.call, "RunStep"}));
            // The job runs: the finish page waits for it.
            EXPECT_FALSE(form->PrintReportBtn->isEnabled());
            EXPECT_FALSE(form->CloseBtn->isEnabled());
            form->MakeReportStep();
            EXPECT_EQ(form->ModalResult(), mrNone) << "nothing before the job ends";
            fake->Release();
            form->MakeReportStep();
            EXPECT_TRUE(form->PrintReportBtn->isEnabled());
            if (c.fails) {
                ASSERT_EQ(services.Boxes.size(), 1u);
                EXPECT_EQ(services.Boxes[0].text, Text(5413059) + "\n" + ReportPath);
                EXPECT_EQ(form->ModalResult(), mrNone);
                ASSERT_TRUE(fake) << "the report stays open";
                EXPECT_NE(fake->Calls.back(), "Close");
                QTest::mouseClick(form->CloseBtn, Qt::LeftButton, Qt::NoModifier, form->CloseBtn->rect().center());
                EXPECT_EQ(form->ModalResult(), mrOk);
            } else {
                EXPECT_TRUE(services.Boxes.empty());
                EXPECT_EQ(form->ModalResult(), mrYes);
                EXPECT_FALSE(fake) << "the word processor ended after the job";
                EXPECT_EQ(lastCalls.back(), "Close");
            }
        }
        form->Hide();
        hold = false;
    }
}

// Print shows the program's own print dialog, which offers the report's
// name as a PDF for a print into a file, not a name made of the job's title.
TEST_F(ReportWizardTest, PrintOffersTheReportAsAPdfFile)
{
    GoToMakePage();
    TickToFinish();
    ASSERT_EQ(form->Page, 5);
    ASSERT_TRUE(fake);
    const std::size_t before = fake->Calls.size();
    QtPrinterService printer;
    PrinterService* const previous = SetPrinter(&printer);
    std::string offered;
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || shown) return;
        shown = true;
        if (auto* file = dialog->findChild<QLineEdit*>("filename")) offered = file->text().toStdString();
        dialog->reject();
    });
    watch.start(20);
    QTest::mouseClick(form->PrintReportBtn, Qt::LeftButton, Qt::NoModifier, form->PrintReportBtn->rect().center());
    watch.stop();
    SetPrinter(previous);
    EXPECT_TRUE(shown);
    EXPECT_EQ(offered, "/reports/report.pdf");
    ASSERT_TRUE(fake);
    EXPECT_EQ(fake->Calls.size(), before) << "a cancelled dialog prints nothing";
}

// A program built without its report helper says so, with the file it
// looked for, instead of blaming the word processor.
TEST_F(ReportWizardTest, AMissingHelperIsNamedNotTheWordProcessor)
{
    const std::string missing = "/nonexistent/quirn/bin/quirn_report.py";
    form->DocumentFactory = [missing] {
        report::LibreOfficeOptions o = report::DefaultLibreOfficeOptions();
        o.Python = "/usr/bin/python3";
        o.Script = missing;
        return report::MakeLibreOfficeDocument(o);
    };
    // A folder that takes the report: the missing helper is the fault.
    TempDir dir;
    GoToMakePage(dir.File("report.docx"));
    TickToFinish();
    ASSERT_EQ(form->Page, 5);
    EXPECT_EQ(form->FinishLabel->text().toStdString(), Text(5412009));
    EXPECT_EQ(form->ErrorLabel->text().toStdString(), Text(5412069) + " " + missing);
    EXPECT_NE(Text(5412069), Text(5412019));
}

// The finish page's actions hand the report over or close it.
TEST_F(ReportWizardTest, FinishActions)
{
    for (const char* action : {"OpenResult", "Close"}) {
        SCOPED_TRACE(action);
        form->Show();
        GoToMakePage();
        TickToFinish();
        ASSERT_EQ(form->Page, 5);
        QPushButton* button = std::string(action) == "OpenResult" ? form->OpenReportBtn : form->CloseBtn;
        button->click();
        EXPECT_EQ(form->ModalResult(), std::string(action) == "Close" ? mrOk : mrYes);
        form->Hide();
        ASSERT_FALSE(lastCalls.empty());
        EXPECT_EQ(lastCalls.back(), action) << "nothing after the hand-over";
        EXPECT_EQ(std::count(lastCalls.begin(), lastCalls.end(), "Close"), std::string(action) == "Close" ? 1 : 0);
    }
}
