#pragma once
// A fresh program for each test: its own user folder and program folder
// (with the language source of the source tree), default settings, the
// scripted services, and the start-up windows created anew.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/records/ProjectRecord.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagStream.h"
#include "core/text/Globals.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "platform/base/Exception.h"
#include "platform/base/Files.h"
#include "platform/forms/ScriptedServices.h"
#include "shell/AboutForm.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"

class ShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        ::setenv("QUIRN_HOME", home.Path().c_str(), 1);
        StartupFailed = false;
        GlobalTickCount = 0;
        Preferences.SetDefaults();
        LanguageList.Clear();
        services.Clock.now = EncodeDateTime(2026, 3, 14, 9, 26, 53, 0);
        ForceDirectories(program.File("lang"));
        program.Write("lang/QUIRN.lang.src", LanguageSource());
        CreateStartupForms();
        // The program folder of this run instead of the test executable's.
        ProgramFolder = program.Path();
    }

    void TearDown() override
    {
        Application->DestroyForms();
        CloseLog();
    }

    static std::string LanguageSource()
    {
        std::ifstream in(std::string(QuirnSourceDir()) + "/lang/QUIRN.lang.src", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Shows the main window with n ticks allowed, which run inside the
    // splash's modal loop and after it.
    void Start(int ticks)
    {
        services.Ticks.Allow(ticks);
        MainForm->Show();
        services.Ticks.Run(0);
    }

    // The sample project written as `file` in the files folder and opened;
    // its window, or null when it does not open.
    TMDIChild* OpenSample(const std::string& file = "sample.vpr")
    {
        const std::string name = files.File(file);
        if (!SampleProject::Write(name)) return nullptr;
        MainForm->OpenFile(name, false);
        QApplication::processEvents();
        return MainForm->ActiveProjectWindow();
    }

    // The last item named `name` in the window's tree, selected; null when
    // there is none.
    static TTreeNode* SelectItem(TMDIChild* window, const std::string& name)
    {
        TTreeNode* item = nullptr;
        for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
            if (n->Record() && n->Record()->Info.Name.Text() == name) item = n;
        if (item) window->TreeView->setCurrentItem(item);
        QApplication::processEvents();
        return item;
    }

    // The sample project opened, its thermogram IR000001 selected; null
    // when it does not open.
    TMDIChild* OpenSampleAtIR000001(const std::string& file = "sample.vpr")
    {
        TMDIChild* project = OpenSample(file);
        if (project) SelectItem(project, "IR000001");
        return project;
    }

    // A project file holding only its root, in the files folder.
    std::string ProjectFile(const std::string& name) const
    {
        VProjectRecord root;
        root.Info.Name.Set(name);
        std::string bytes(ProjectSignature, 8);
        std::string element(std::size_t(root.GetTagSize()), '\0');
        root.MakeTag(reinterpret_cast<byte*>(element.data()), int(element.size()));
        files.Write(name, bytes + element);
        return files.File(name);
    }

    // The file names of the open project windows, in opening order.
    static std::vector<std::string> OpenedFiles()
    {
        std::vector<std::string> names;
        for (TMDIChild* window : MainForm->ProjectWindows()) names.push_back(window->FileName);
        return names;
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& b : services.Boxes) texts.push_back(b.text);
        return texts;
    }

    TempDir home;
    TempDir program;
    TempDir files;
    ScriptedServices services;
};
