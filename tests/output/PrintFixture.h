/*
 * Gives each printing test a freshly written project file, opened in a real window and registered
 * as the active one. A test picks a record with Select and then prints or draws, and the printing
 * code finds the window through WindowRegistry. Preferences and WindowRegistry are shared by the
 * whole program, so SetUp fills them anew and TearDown empties what would outlive the window.
 */
#pragma once
// The sample project in a project window that the printing code takes as
// the active one, with the English texts, the built-in palettes, the
// scripted services and a scripted printer writing into a temporary PDF.
#include <gtest/gtest.h>

#include <QApplication>

#include <string>

#include "core/records/QuirnRecord.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/base/DateTime.h"
#include "platform/forms/Printer.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/EnglishLanguage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"

class PrintFixture : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        LoadEnglish();
        Preferences.SetDefaults();
        Preferences.Palettes.clear();
        AddBuiltinPalettes(Preferences);
        // A fixed clock makes the printed date predictable: 2026-03-14, 09:26.
        services.Clock.now = EncodeDateTime(2026, 3, 14, 9, 26, 53, 0);
        file = dir.File("sample.vpr");
        ASSERT_TRUE(SampleProject::Write(file));
        window = new TMDIChild(false, file);
        window->Create();
        window->resize(900, 600);
        window->Show();
        QApplication::processEvents();
        ASSERT_EQ(window->WindowState, wsIdle);
        // The callback holds this fixture, so TearDown has to clear the registry before the
        // fixture is gone.
        WindowRegistry.Main.ActiveProjectWindow = [this] { return window; };
    }

    void TearDown() override
    {
        delete window;
        WindowRegistry.Clear();
        Preferences.Palettes.clear();
    }

    static void LoadEnglish() { LoadEnglishLanguage(); }

    // Selects the first tree node whose record has this name, as a user's choice would, and
    // returns the window's selected record, or null if no name matches.
    VQuirnRecord* Select(const std::string& name)
    {
        for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
            if (n->Record() && n->Record()->Info.Name.Text() == name) {
                window->TreeView->setCurrentItem(n);
                QApplication::processEvents();
                return window->GetSelectedRecord();
            }
        return nullptr;
    }

    ScriptedServices services;
    TempDir dir;
    std::string file;
    TMDIChild* window = nullptr;
    // Has to stay below dir: members are built in this order, and the path comes from dir.
    ScriptedPrinter printer{dir.File("page.pdf")};
};
