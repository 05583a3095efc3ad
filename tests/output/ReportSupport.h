/*
 * Gives report tests a repeatable world: fixed time, default preferences, English texts and a real
 * project window with two known records. SetUp prepares the global state first, because the window
 * and the records are made on top of it, and TearDown takes the window away before that state.
 * Tests reach the records through plain pointers that hold as long as the window keeps them.
 * Templates and reports of the fake document live in a map from path to paragraphs, and
 * Occurrences searches the joined text.
 */
#pragma once
// A project window holding the two report fixtures (the thermogram with
// every area kind, a photo and the report parameters; the 12-frame
// sequence without photo), the English texts, and a two-record template in
// the fake document's files.
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/base/Clock.h"
#include "platform/forms/ScriptedServices.h"
#include "platform/gfx/ImageList.h"
#include "tests/output/FakeReportDocument.h"
#include "tests/support/EnglishLanguage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"
#include "tools/FixtureProjects.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/BoxIcons.h"
#include "view/draw/TemperatureIcons.h"

// Both paths are keys in the fixture's files map, so no such folder has to exist on disk.
inline const std::string TemplatePath = "/reports/template.odt";
inline const std::string ReportPath = "/reports/report.docx";

// Global texts, then the block with every per-record placeholder (the
// parameter placeholder twice), then text after the block that keeps its "_x".
inline std::vector<std::string> TwoRecordTemplate()
{
    // The position of "#End", index 11, matters: the wizard's failure test erases that element to
    // make a template without an end marker. A paragraph added before it shifts the index.
    return {"Report #DocId: #ObjType at #Location by #Operator",
            "Measured #MDate, reported #RDate with #CamType (#CamSerial)",
            "#Begin",
            "#Name_x | #Path_x | #Date_x #Time_x | #CamType_x",
            "Place: #Miejsce_x; again #Miejsce_x; #Nazwa_urządzenia_x; #Informacje_x; #Obciążenie_x",
            "#Quirn_x #Palette_x",
            "Photo: #Photo_x",
            "Hist: #Hist_x Line: #Line_x",
            "e=#Emis_x d=#Dist_x Ta=#Tamb_x Tatm=#Tatm_x RH=#Rhum_x",
            "min=#Tmin_x max=#Tmax_x avg=#Tavg_x",
            "Areas: #Areas_x#Info_x",
            "#End",
            "Signed_x"};
}

// A derived fixture that overrides SetUp has to call this one before it uses the window or the
// records.
class ReportTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is made.
        TestApplication();
        clock.now = EncodeDateTime(2026, 12, 13, 9, 0, 0, 0);
        SetClockSource(&clock);
        Preferences.SetDefaults();
        // Cleared first so that the built-in palettes are the only ones in the list, whatever ran
        // before.
        Preferences.Palettes.clear();
        AddBuiltinPalettes(Preferences);
        LoadEnglish();
        AddTemperatureIcons(markers);
        AddBoxIcons(boxes);
        // The registry gets pointers to members of this fixture, so TearDown must clear it before
        // they are destroyed.
        WindowRegistry.Main.TempIcons = &markers;
        WindowRegistry.Main.Boxes = &boxes;
        window = new TMDIChild(true, "Project1");
        window->Create();
        window->Show();
        QApplication::processEvents();
        WindowRegistry.Main.ActiveProjectWindow = [this] { return window; };

        auto first = FixtureProjects::MakeRecord(FixtureProjects::Fixture::Areas);
        // The camera types differ and the serial numbers match, so a report has two models but one
        // serial number to list.
        first->Calib.DeviceType = 5;
        first->Calib.DeviceSerial = 203;
        first->MeasureParams.Emis = 0.95f;
        first->MeasureParams.RHum = 0.65f;
        first->Info.DateTime = EncodeDateTime(2024, 3, 9, 10, 30, 0, 0);
        auto second = FixtureProjects::MakeRecord(FixtureProjects::Fixture::Sequence);
        second->Calib.DeviceType = 50;
        second->Calib.DeviceSerial = 203;
        second->Info.DateTime = EncodeDateTime(2025, 1, 2, 8, 0, 0, 0);
        areas = Add(std::move(first));
        sequence = Add(std::move(second));
        files[TemplatePath] = TwoRecordTemplate();
    }

    void TearDown() override
    {
        // The window goes first, while the icons, clock and preferences it was made with are still
        // in place.
        delete window;
        WindowRegistry.Clear();
        // The clock is a member of this fixture and must not stay the global source after it.
        SetClockSource(nullptr);
        Preferences.Palettes.clear();
        CloseLog();
    }

    static void LoadEnglish() { LoadEnglishLanguage(); }

    // Adds the record at the project's top level; the record in the project.
    VQuirnRecord* Add(std::unique_ptr<VQuirnRecord> record)
    {
        window->TreeView->setCurrentItem(window->RootNode);
        // Kept because ownership moves on: the pointer stays good only if the project took the
        // record out of item, as anything left there is deleted on return.
        VQuirnRecord* raw = record.get();
        std::unique_ptr<VRecord> item(record.release());
        EXPECT_TRUE(window->AddItem(item, false));
        QApplication::processEvents();
        return raw;
    }

    // The index of the record's area of that kind.
    static int AreaOfKind(const VQuirnRecord& record, int kind)
    {
        // The count is clamped to the size of the list, so a count out of range cannot lead past
        // its end. The first match wins, and -1 means no area of that kind.
        for (int i = 0; i < std::clamp(record.Areas.Count, 0, VAreasList::MaxAreas); ++i)
            if (record.Areas.GetArea(i)->Kind == kind) return i;
        return -1;
    }

    ScriptedServices services;
    ManualClock clock;
    TImageList markers{TemperatureIconWidth, TemperatureIconHeight};
    TImageList boxes{BoxIconSize, BoxIconSize};
    TMDIChild* window = nullptr;
    VQuirnRecord* areas = nullptr;
    VQuirnRecord* sequence = nullptr;
    std::map<std::string, std::vector<std::string>> files;
};

// How often text occurs in all.
inline int Occurrences(const std::string& all, const std::string& text)
{
    // Matches do not overlap: "aa" occurs once in "aaa". The text must not be empty, since the
    // search moves on by its length.
    int n = 0;
    for (std::size_t p = all.find(text); p != std::string::npos; p = all.find(text, p + text.size())) ++n;
    return n;
}
