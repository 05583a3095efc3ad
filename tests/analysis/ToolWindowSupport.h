/*
 * Opens a freshly written sample project and makes it the window that the registry reports as the
 * active one. Derived tests then pick records by name or take the window away, and their forms
 * follow through that one callback. Setup must reach an idle window first, and teardown destroys
 * the forms before the base fixture ends.
 */
#pragma once
// The sample project in a project window that counts as the main window's
// active one, for the tool windows to follow.
#include <QApplication>
#include <QPointer>

#include "core/settings/BuiltinPalettes.h"
#include "core/text/Log.h"
#include "platform/forms/Application.h"
#include "tests/view/ProjectWindowSupport.h"

class ToolWindowTest : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        AddBuiltinPalettes(Preferences);
        const std::string file = dir.File("sample.vpr");
        ASSERT_TRUE(SampleProject::Write(file));
        window = Open(file);
        QApplication::processEvents();
        ASSERT_EQ(window->WindowState, wsIdle);
        WindowRegistry.Main.ActiveProjectWindow = [this] { return window.data(); };
    }
    void TearDown() override
    {
        Application->DestroyForms();
        // Preferences outlives the fixture, so a unit set by a test is put back here.
        Preferences.GeneralPrefs.TempUnit = 0;
        ProjectWindowTest::TearDown();
        CloseLog();
    }

    VQuirnRecord* Select(const std::string& name)
    {
        // There is no break, so the last of several equal names stays selected.
        for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
            if (n->Record() && n->Record()->Info.Name.Text() == name) window->TreeView->setCurrentItem(n);
        QApplication::processEvents();
        VQuirnRecord* record = window->GetSelectedRecord();
        EXPECT_TRUE(record && record->Info.Name.Text() == name) << name;
        return record;
    }
    void NoProjectWindow()
    {
        WindowRegistry.Main.ActiveProjectWindow = [] { return nullptr; };
    }

    QPointer<TMDIChild> window;
};
