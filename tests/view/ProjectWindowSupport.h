#pragma once
// Project windows shown offscreen with the scripted services and the
// English texts, and byte builders for project files.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QStackedWidget>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/records/FileLinkRecord.h"
#include "core/text/LanguageList.h"
#include "core/settings/Preferences.h"
#include "core/records/ProjectRecord.h"
#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/tags/TagStream.h"
#include "core/records/TextRecords.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"

class ProjectWindowTest : public testing::Test {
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

    static void LoadEnglish()
    {
        static bool loaded = false;
        if (loaded) return;
        TempDir temp;
        // The language source of the tree the tests were built from.
        std::string source = std::string(QUIRN_SOURCE_DIR) + "/lang/QUIRN.lang.src";
        ASSERT_TRUE(LanguageList.LoadFromFile(source, false));
        ASSERT_TRUE(LanguageList.SaveToFile(temp.File("QUIRN.lang")));
        LanguageList.Clear();
        ASSERT_TRUE(LanguageList.LoadFromFile(temp.File("QUIRN.lang")));
        loaded = true;
    }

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

    static std::string FileBytes(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The tree as "level:type:name" lines in pre-order.
    static std::vector<std::string> TreeShape(TMDIChild* window)
    {
        std::vector<std::string> shape;
        for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
            shape.push_back(std::to_string(n->Level()) + ":" + std::to_string(n->Type()) + ":" +
                            n->text(0).toStdString());
        return shape;
    }

    // The RECORD element of a record with its level set.
    static std::string Element(VRecord& record, std::uint32_t level)
    {
        record.Info.Level = level;
        std::string bytes(std::size_t(GetRecordTagSize(&record)), '\0');
        EXPECT_EQ(MakeRecordTag(&record, reinterpret_cast<byte*>(bytes.data()), int(bytes.size())), int(bytes.size()));
        return bytes;
    }

    template <class R>
    static std::string ItemElement(const std::string& name, std::uint32_t level)
    {
        R record;
        record.Info.Name.Set(name);
        return Element(record, level);
    }

    static std::string Root(const std::string& name = "Plant") { return ItemElement<VProjectRecord>(name, 0); }
    static std::string Folder(const std::string& name, std::uint32_t level)
    {
        return ItemElement<VFolderRecord>(name, level);
    }
    static std::string Text(const std::string& name, std::uint32_t level)
    {
        return ItemElement<VPlainTextRecord>(name, level);
    }
    static std::string Signature() { return std::string(ProjectSignature, 8); }

    // A standalone copy of a record through its element.
    static std::unique_ptr<VRecord> Copy(VRecord& record) { return CreateRecordFromTag(ElementBytes(record).data(), nullptr); }
    static std::vector<byte> ElementBytes(const VRecord& record)
    {
        std::vector<byte> bytes(std::size_t(GetRecordTagSize(&record)));
        MakeRecordTag(&record, bytes.data(), int(bytes.size()));
        return bytes;
    }

    TempDir dir;
    ScriptedServices services;

private:
    std::vector<QPointer<TMDIChild>> windows_;
};
