#pragma once
// The AVI export dialog over a project window that holds the first twelve
// frames of the sample sequence, with the English texts and scripted
// services; and ffprobe's view of a video file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>

#include <map>
#include <memory>
#include <string>

#include "core/records/QuirnRecord.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "output/ExportAviForm.h"
#include "platform/forms/ScriptedServices.h"
#include "platform/gfx/ImageList.h"
#include "tests/support/EnglishLanguage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/TemperatureIcons.h"

inline constexpr int FixtureFrames = 12;

// The sample sequence cut to its first frames (one second apart).
inline std::unique_ptr<VQuirnRecord> SequenceFixture(int frames = FixtureFrames)
{
    for (auto& r : SampleProject::MakeRecords("checklist.txt"))
        if (auto* q = dynamic_cast<VQuirnRecord*>(r.get()); q && q->Info.Name.Text() == "IR000002") {
            r.release();
            std::unique_ptr<VQuirnRecord> record(q);
            while (record->Frames.GetCount() > frames) record->Frames.Delete(record->Frames.GetCount() - 1);
            return record;
        }
    return nullptr;
}

class ExportAviTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        Preferences.Palettes.clear();
        AddBuiltinPalettes(Preferences);
        LoadEnglish();
        AddTemperatureIcons(icons);
        WindowRegistry.Main.TempIcons = &icons;
        window = new TMDIChild(true, "Project1");
        window->Create();
        window->Show();
        QApplication::processEvents();
        WindowRegistry.Main.ActiveProjectWindow = [this] { return window; };
        form = new TExportAviForm;
        form->Create();
        form->Show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        form->Destroy();
        delete form;
        delete window;
        WindowRegistry.Clear();
        Preferences.Palettes.clear();
        CloseLog();
    }

    static void LoadEnglish() { LoadEnglishLanguage(); }

    // Adds the record to the project and selects it; the record in the project.
    VQuirnRecord* AddSelected(std::unique_ptr<VQuirnRecord> record)
    {
        std::unique_ptr<VRecord> item(record.release());
        EXPECT_TRUE(window->AddItem(item, true));
        QApplication::processEvents();
        return window->GetSelectedRecord();
    }

    // Chooses the encoder by its code, the rate item (0 recorded timing) and
    // the output file as a user would.
    void Choose(const std::string& code, int rateItem, const std::string& file)
    {
        for (int i = 0; i < form->CompressorList.Count(); ++i)
            if (FourCCText(form->CompressorList.GetItem(i)->Handler) == code) form->CompressorCB->setCurrentIndex(i);
        form->CompressorCBChange();
        form->FrameRateCB->setCurrentIndex(rateItem);
        form->FrameRateCBChange();
        FileDialogResult answer;
        answer.Files = {file};
        services.FileAnswers.push_back(answer);
        form->OutFileBtnClick();
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& b : services.Boxes) texts.push_back(b.text);
        return texts;
    }

    ScriptedServices services;
    TempDir dir;
    TImageList icons{TemperatureIconWidth, TemperatureIconHeight};
    TMDIChild* window = nullptr;
    TExportAviForm* form = nullptr;
};

// ffprobe's entries of the video stream ("codec_name" -> "rawvideo"), the
// frames counted by decoding; empty when ffprobe refuses the file.
inline std::map<std::string, std::string> Probe(const std::string& file)
{
    std::map<std::string, std::string> entries;
#ifdef QUIRN_FFPROBE
    QProcess probe;
    probe.start(QUIRN_FFPROBE, {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                "stream=codec_name,width,height,r_frame_rate,nb_read_frames", "-of",
                                "default=noprint_wrappers=1", QString::fromStdString(file)});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) return entries;
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0) entries[line.left(eq).toStdString()] = line.mid(eq + 1).trimmed().toStdString();
    }
#else
    (void)file;
#endif
    return entries;
}
