#pragma once
// Project windows shown offscreen with the scripted services and the
// English texts, and byte builders for project files.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QStackedWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/records/FileLinkRecord.h"
#include "core/records/ProjectRecord.h"
#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/records/TextRecords.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagStream.h"
#include "core/text/LanguageList.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/EnglishLanguage.h"
#include "tests/support/ProjectBytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"

class ProjectWindowTest : public testing::Test, public ProjectBytes {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        LoadEnglish();
    }

    void TearDown() override
    {
        for (auto& w : windows_)
            if (w) delete w.data();
        Flush();
        WindowRegistry.Clear();
    }

    static void LoadEnglish() { LoadEnglishLanguage(); }

    // Runs the deletions of windows that closed.
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A window for the file (loaded at its first show) or a new project.
    template <class W = TMDIChild>
    W* Open(const std::string& fileName, bool isNew = false)
    {
        auto* window = new W(isNew, fileName);
        windows_.emplace_back(window);
        window->Create();
        window->Show();
        return window;
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& b : services.Boxes) texts.push_back(b.text);
        return texts;
    }

    // The tree as its view reads it from the model, "level:type:name" lines
    // in pre-order, each level's rows announced to its last as the view's
    // End key would; the window's document holds the same items in the
    // same order.
    static std::vector<std::string> TreeShape(TMDIChild* window)
    {
        std::vector<std::string> shape, items;
        TProjectModel* model = window->TreeView->Model();
        std::vector<std::pair<QModelIndex, int>> open{{QModelIndex(), -1}};
        while (!open.empty()) {
            const auto [parent, level] = open.back();
            open.pop_back();
            if (level >= 0)
                shape.push_back(std::to_string(level) + ":" + std::to_string(TProjectModel::ItemAt(parent)->Type()) +
                                ":" + model->data(parent).toString().toStdString());
            const VProjectItem* above = TProjectModel::ItemAt(parent);
            const int count = above ? above->ChildCount() : window->Document.TopCount();
            if (count > 0) model->Reveal(above ? above->Child(count - 1) : window->Document.Top(count - 1));
            for (int row = model->rowCount(parent) - 1; row >= 0; --row)
                open.emplace_back(model->index(row, 0, parent), level + 1);
        }
        for (VProjectItem* i = window->Document.First(); i; i = VProjectDocument::Next(i))
            items.push_back(std::to_string(i->Level()) + ":" + std::to_string(i->Type()) + ":" +
                            i->Record()->Info.Name.Text());
        EXPECT_EQ(shape, items) << "the tree and the document differ";
        return shape;
    }

    TempDir dir;
    ScriptedServices services;

private:
    std::vector<QPointer<TMDIChild>> windows_;
};
