// The report wizard over the fake document: its pages and buttons, the
// record tree with its graphs, and the generation driven by manual ticks.
#include "tests/output/ReportWizardFixture.h"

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
