// Twenty records through the report plan and a real, private LibreOffice:
// the whole report they make. How long the fill takes is measured by
// bench_report_fill in a Release build, not here.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/records/ChartRecords.h"
#include "core/thermal/TempBuffer.h"
#include "output/report/LibreOfficeDocument.h"
#include "output/report/ReportPlan.h"
#include "tests/output/ReportSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SourceDir.h"

namespace {

// A fresh profile and a busy machine make LibreOffice slow to start.
constexpr int StartMs = 180000;

// A file that cannot be opened gives an empty string, which the counts at the end of the test
// would not accept.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

class LibreOfficeReport : public ReportTest {
protected:
    // Runs the queued step to its end; false when it failed.
    bool Finish(int ms)
    {
        // The result of the wait is not needed: after a timeout the state is still Running, which
        // is not Done, so the next check fails.
        WaitUntil([&] { return doc->State() != report::StepState::Running; }, ms);
        std::string error;
        const bool done = doc->State(&error) == report::StepState::Done;
        EXPECT_TRUE(done) << error;
        return done;
    }

    TempDir dir;
    // Declared after dir and so destroyed before it, since the office's profile lies in that
    // folder.
    std::unique_ptr<report::LibreOfficeDocument> doc;
};

TEST_F(LibreOfficeReport, TwentyRecordsMakeTheWholeReport)
{
    report::LibreOfficeOptions o = report::DefaultLibreOfficeOptions();
    o.Python = "/usr/bin/python3";
    o.Script = std::string(QuirnSourceDir()) + "/output/report/quirn_report.py";
    o.ProfileParent = dir.Path();
    // The option is in seconds, so the 180000 ms become 180, the same limit the waits below use.
    o.StartSeconds = StartMs / 1000;
    doc = std::make_unique<report::LibreOfficeDocument>(o);
    std::vector<std::string> phases;
    doc->OnPhase = [&](const std::string& label, long long ms) { phases.push_back(label + std::to_string(ms) + " ms"); };

    VTempBuffer buffer;
    report::VReportPlan plan(*doc, window, buffer);
    plan.TemplateFileName = std::string(QuirnSourceDir()) + "/tests/fixtures/report/template.fodt";
    plan.ReportFileName = dir.File("report.odt");
    plan.Texts = {"DOC-20", "Boiler", "Hall C", "A. Tester"};
    plan.TempIcons = &markers;
    // The plan's records hold pointers to these two graphs, so they must live until the report is
    // filled.
    VHistogramRecord histogram(areas, nullptr);
    VLineGraphRecord line(areas, areas->Areas.GetArea(AreaOfKind(*areas, AREA_LINE)));
    const int n = 20;
    // Even numbers take the still with both graphs, odd ones the sequence without any, so each of
    // the two appears 10 times. The counts of n / 2 below rest on this.
    for (int i = 0; i < n; ++i)
        plan.Records.push_back(i % 2 ? report::ReportRecord{sequence, {}} : report::ReportRecord{areas, {&histogram, &line}});

    ASSERT_TRUE(plan.StartWord());
    ASSERT_TRUE(Finish(StartMs));
    ASSERT_TRUE(plan.LoadTemplate());
    ASSERT_TRUE(Finish(StartMs));

    ASSERT_TRUE(plan.PrepareReport());
    ASSERT_TRUE(Finish(StartMs));
    ASSERT_TRUE(plan.FillReport());
    // Filling needs Advance to be called again and again, unlike the other steps, which run to
    // their end in the document. Finish then confirms that the document itself ended well.
    ASSERT_TRUE(WaitUntil([&] { return plan.Advance() != report::StepState::Running; }, StartMs));
    ASSERT_TRUE(Finish(StartMs));
    ASSERT_TRUE(plan.SaveReport());
    ASSERT_TRUE(Finish(StartMs));
    for (const std::string& p : phases) std::printf("[ report   ] %s\n", p.c_str());

    // The report back as text, read by the same LibreOffice.
    doc->OpenTemplate(plan.ReportFileName);
    doc->SaveAs(dir.File("report.txt"));
    // Opening and saving are queued first and started together as one step, so a single Finish
    // covers both.
    doc->RunStep();
    ASSERT_TRUE(Finish(StartMs));
    doc->Close();
    const std::string text = ReadFile(dir.File("report.txt"));
    SCOPED_TRACE(text);
    // Placeholders are marked with "#", so one left over anywhere in the text shows up here.
    EXPECT_EQ(Occurrences(text, "#"), 0) << "every placeholder of every block filled";
    EXPECT_EQ(Occurrences(text, "_x"), 1) << "only the label outside the block";
    EXPECT_EQ(Occurrences(text, "Path: "), n);
    // The sequence's name belongs to the odd records and the place and device to the even ones, so
    // each is expected 10 times, while the path stands in all 20 blocks.
    EXPECT_EQ(Occurrences(text, "Name: " + sequence->Info.Name.Text() + " /"), n / 2);
    EXPECT_EQ(Occurrences(text, "Place: Hala B2 / Device: Pompa zasilająca P-3 /"), n / 2);
    EXPECT_EQ(Occurrences(text, "Report DOC-20 on Boiler at Hall C by A. Tester"), 1);
}
