#include "tests/shell/ShellFixture.h"

#include <QTimer>

#include <atomic>
#include <optional>
#include <random>
#include <thread>

#include "camera/QM2ConnectForm.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/text/ProgramTextIds.h"
#include "platform/forms/QtServices.h"
#include "platform/forms/StatusBar.h"
#include "shell/HandOver.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SourceDir.h"

namespace {

// A window standing in for one whose periodic work the timer drives.
class TTickedForm : public TForm {};

}  // namespace

TEST_F(ShellTest, TickOrderFollowsTheTableAndSkipsHiddenOrUnbuiltWindows)
{
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<TTickedForm>> windows;
    // Every second visible-only window is hidden; SelectRecordForm is not built.
    int n = 0;
    for (int i = 0; i < int(TickWindow::Count); ++i) {
        const TickWindow w = TickWindow(i);
        std::string name = TickWindowName(w);
        if (w == TickWindow::SelectRecord) continue;
        windows.push_back(std::make_unique<TTickedForm>());
        if (n++ % 2 == 0) windows.back()->Show();
        WindowRegistry.SetTickOperation(w, windows.back().get(), [&calls, name] {
            calls.push_back(name + (MainForm->FirstTickDone ? "" : "(before first-tick work)"));
        });
    }
    MainForm->CommandLine = {ProjectFile("a.vpr")};

    // Ticks 1..11 run inside the splash; tick 12 does the first-tick work.
    services.Ticks.Allow(11);
    MainForm->Show();
    ASSERT_TRUE(MainForm->Started);
    EXPECT_FALSE(MainForm->FirstTickDone);
    const std::vector<std::string> splashTick = {
        "DataTableForm(before first-tick work)",  "ReportWizardForm(before first-tick work)",
        "ImageMergeForm(before first-tick work)", "SDFilesBrowserForm(before first-tick work)",
        "QM2ConnectForm(before first-tick work)", "AlarmMessageForm(before first-tick work)"};
    ASSERT_EQ(calls.size(), 11 * splashTick.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 6), splashTick);

    calls.clear();
    services.Ticks.Run(1);
    EXPECT_TRUE(MainForm->FirstTickDone);
    EXPECT_EQ(OpenedFiles(), MainForm->CommandLine);
    EXPECT_EQ(calls, (std::vector<std::string>{"DataTableForm", "ReportWizardForm", "ImageMergeForm",
                                               "SDFilesBrowserForm", "QM2ConnectForm", "AlarmMessageForm"}));
    EXPECT_EQ(GlobalTickCount, 12);

    // The always-ticked windows run while visible-only ones are hidden.
    for (auto& w : windows) w->Hide();
    calls.clear();
    services.Ticks.Run(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"QM2ConnectForm", "AlarmMessageForm"}));
    windows.clear();
}

TEST_F(ShellTest, ClockChangesEveryTwentiethTick)
{
    services.Ticks.Allow(19);
    MainForm->Show();
    services.Ticks.Run(0);
    EXPECT_EQ(MainForm->StatusBar->Panels(2).Text, "");
    services.Ticks.Run(1);
    EXPECT_EQ(MainForm->StatusBar->Panels(2).Text, "2026-03-14, Saturday, 09:26:53 ");
    services.Clock.Advance(1000);
    services.Ticks.Run(19);
    EXPECT_EQ(MainForm->StatusBar->Panels(2).Text, "2026-03-14, Saturday, 09:26:53 ");
    services.Ticks.Run(1);
    EXPECT_EQ(MainForm->StatusBar->Panels(2).Text, "2026-03-14, Saturday, 09:26:54 ");
}

TEST_F(ShellTest, StartSplashStepsOnTicksOneSixAndElevenAndLoadsTheSettings)
{
    // A settings file with a language index of 0 and the maximise flag.
    TPreferences saved;
    saved.GeneralPrefs.AlwaysMaximize = 1;
    ASSERT_TRUE(saved.SaveToFile(SettingsFileName()));

    struct Seen {
        int tick;
        std::string comment;
        bool visible;
        int gauge;
        bool maximise;
    };
    std::vector<Seen> seen;
    WindowRegistry.SetTickOperation(TickWindow::QM2Connect, nullptr, [&] {
        seen.push_back({GlobalTickCount, AboutForm->CommentLabel->text().toStdString(), AboutForm->Visible(),
                        AboutForm->CGauge->value(), Preferences.GeneralPrefs.AlwaysMaximize != 0});
    });
    services.Ticks.Allow(11);
    MainForm->Show();
    ASSERT_EQ(seen.size(), 11u);
    EXPECT_EQ(AboutForm->CommentLabel->text().toStdString(), "Ready");
    EXPECT_TRUE(AboutForm->StartDone);
    struct Expect {
        int tick;
        const char* comment;
        bool visible;
        int gauge;
        bool maximise;
    } expected[] = {
        {1, "Initialising...", true, 0, false},
        {5, "Initialising...", true, 40, false},
        {6, "Loading settings...", true, 50, true},
        {10, "Loading settings...", true, 90, true},
        {11, "Ready", false, 90, true},
    };
    for (const auto& e : expected) {
        const Seen& s = seen[size_t(e.tick - 1)];
        EXPECT_EQ(s.comment, e.comment) << "tick " << e.tick;
        EXPECT_EQ(s.visible, e.visible) << "tick " << e.tick;
        EXPECT_EQ(s.gauge, e.gauge) << "tick " << e.tick;
        EXPECT_EQ(s.maximise, e.maximise) << "tick " << e.tick;
    }
    EXPECT_TRUE(services.Boxes.empty());
    // The menus took their texts after the splash.
    EXPECT_EQ(MainForm->FileItem->title().toStdString(), "&File");
    EXPECT_TRUE(FileExists(home.File("QUIRN.lang")));
}

TEST_F(ShellTest, UnreadableSettingsFileIsReportedAndTheStartGoesOn)
{
    // A first start finds no settings file: defaults, nothing to report.
    Start(12);
    EXPECT_TRUE(services.Boxes.empty());
    EXPECT_TRUE(MainForm->FirstTickDone);

    Application->DestroyForms();
    home.Write("QUIRN.cfg", "QM2QUIRN01.00.00 from another program");
    CreateStartupForms();
    ProgramFolder = program.Path();
    Preferences.GeneralPrefs.SaveOnExit = 0;
    Start(12);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(705019)});
    EXPECT_EQ(Preferences.GeneralPrefs.SaveOnExit, 1);  // defaults
    EXPECT_TRUE(MainForm->Started);
    EXPECT_TRUE(MainForm->FirstTickDone);
}

TEST_F(ShellTest, ExitSplashSavesTheSettingsOnlyWhenAsked)
{
    for (bool saveOnExit : {true, false}) {
        SCOPED_TRACE(saveOnExit);
        Application->DestroyForms();
        std::remove(SettingsFileName().c_str());
        CreateStartupForms();
        ProgramFolder = program.Path();
        Start(12);
        Preferences.GeneralPrefs.SaveOnExit = saveOnExit;

        std::vector<std::string> comments;
        WindowRegistry.SetTickOperation(TickWindow::AlarmMessage, nullptr,
                                        [&] { comments.push_back(AboutForm->CommentLabel->text().toStdString()); });
        // The camera window's link ends at its first tick inside the splash.
        QM2ConnectForm->SetLinkState(lsReady);
        services.Ticks.Allow(11);
        MainForm->Close();
        EXPECT_FALSE(MainForm->Visible());
        EXPECT_FALSE(MainForm->CanClose);
        EXPECT_EQ(QM2ConnectForm->LinkState, lsClosed);
        EXPECT_EQ(QM2ConnectForm->StatusId, 5510019);
        EXPECT_FALSE(QM2ConnectForm->ShutdownRequest);
        ASSERT_EQ(comments.size(), 11u);
        EXPECT_EQ(comments[0], "Finishing...");
        EXPECT_EQ(comments[5], "Saving settings...");
        EXPECT_EQ(comments[10], "Goodbye");
        EXPECT_EQ(AboutForm->CGauge->value(), 100);
        EXPECT_EQ(FileExists(SettingsFileName()), saveOnExit);
        // A close asked for after the shutdown began is refused.
        MainForm->Show();
        MainForm->Close();
        EXPECT_TRUE(MainForm->Visible());
    }
}

TEST_F(ShellTest, DevicesMenuShowsAndHidesTheCameraWindow)
{
    Start(12);
    for (bool shown : {true, false}) {
        MainForm->DeviceQM2WindowItem->trigger();
        EXPECT_EQ(QM2ConnectForm->Visible(), shown);
        EXPECT_EQ(MainForm->DeviceQM2WindowItem->isChecked(), shown);
    }
}

TEST_F(ShellTest, LanguageFileMissingOrCorruptEndsTheProgramAtTheNextTick)
{
    struct Case {
        const char* name;
        bool source;
        const char* languageFile;  // null: none
    } cases[] = {
        {"no source, no file", false, nullptr},
        {"no source, corrupt file", false, "this is not a language file\r\n"},
        {"source, no file", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Application->DestroyForms();
        services.Boxes.clear();
        StartupFailed = false;
        LanguageList.Clear();
        std::remove(home.File("QUIRN.lang").c_str());
        std::remove(SettingsFileName().c_str());
        std::remove(program.File("lang/QUIRN.lang.src").c_str());
        if (c.source) program.Write("lang/QUIRN.lang.src", LanguageSource());
        if (c.languageFile) home.Write("QUIRN.lang", c.languageFile);
        CreateStartupForms();
        ProgramFolder = program.Path();

        bool splashSeen = false;
        WindowRegistry.SetTickOperation(TickWindow::QM2Connect, nullptr, [&] { splashSeen |= AboutForm->Visible(); });
        services.Ticks.Allow(c.source ? 12 : 3);
        MainForm->Show();
        if (c.source) {
            // Built from the source: the program starts.
            EXPECT_FALSE(StartupFailed);
            EXPECT_TRUE(MainForm->Started);
            continue;
        }
        EXPECT_TRUE(StartupFailed);
        EXPECT_FALSE(MainForm->Started);
        ASSERT_EQ(services.Boxes.size(), 1u);
        size_t boxes = services.Boxes.size();
        EXPECT_EQ(services.Boxes.back().text, "Language file not found or corrupted !\rApplication could not run !");
        EXPECT_EQ(services.Boxes.back().flags, unsigned(MB_OK | MB_ICONSTOP));
        EXPECT_EQ(services.Boxes.back().caption, "QUIRN");
        EXPECT_TRUE(MainForm->Visible());
        services.Ticks.Run(0);
        EXPECT_FALSE(MainForm->Visible());  // closed at the next tick
        EXPECT_FALSE(splashSeen);
        EXPECT_FALSE(AboutForm->ExitMode);  // no exit splash
        EXPECT_FALSE(FileExists(SettingsFileName()));
        EXPECT_EQ(services.Boxes.size(), boxes);
    }
}

// A language source beside the program that is no language of it (random
// bytes, one line of which reads as a text record) leaves the user's
// language file as it was, byte for byte: the program starts in that
// language and says which source it did not use. A damaged language file is
// used as it is and told in words.
TEST_F(ShellTest, ALanguageSourceThatIsNoLanguageLeavesTheLanguageFileAsItWas)
{
    Start(12);
    const std::string good = home.Read("QUIRN.lang");
    std::string damaged = good;
    damaged[damaged.find("&File")] = 'X';
    std::mt19937 random(137);
    std::string noise(200000, '\0');
    for (char& c : noise) c = char(random());
    const std::string record = "\r\n101001:\r\n&Garbage\r\n";
    noise.replace(noise.size() / 2, record.size(), record);

    const std::string source = program.File("lang/QUIRN.lang.src"), languageFile = home.File("QUIRN.lang");
    // One record of the program's texts: the rest are missing.
    std::string lacks = LanguageText(123309);
    lacks.replace(lacks.find("%1"), 2, std::to_string(ProgramTextIds().size() - 1));
    lacks.replace(lacks.find("%2"), 2, std::to_string(ProgramTextIds().size()));
    const std::string refused = LanguageText(123269) + "\n" + source + "\n" + lacks + "\n" + LanguageText(123279);
    const std::string damagedWords = LanguageText(123289) + "\n" + languageFile + "\n" + LanguageText(123299);
    const struct {
        const char* what;
        std::optional<std::string> source;  // none: no source beside the program
        std::string languageFile;
        std::string told, fileTitle;
    } cases[] = {
        {"random bytes as the source", noise, good, refused, "&File"},
        {"a damaged language file, no source", std::nullopt, damaged, damagedWords, "XFile"},
        {"both", noise, damaged, refused + "\n\n" + damagedWords, "XFile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Application->DestroyForms();
        services.Boxes.clear();
        LanguageList.Clear();
        std::remove(source.c_str());
        if (c.source) program.Write("lang/QUIRN.lang.src", *c.source);
        home.Write("QUIRN.lang", c.languageFile);
        CreateStartupForms();
        ProgramFolder = program.Path();
        Start(12);
        EXPECT_TRUE(MainForm->Started);
        EXPECT_EQ(home.Read("QUIRN.lang"), c.languageFile);
        ASSERT_EQ(services.Boxes.size(), 1u);
        EXPECT_EQ(services.Boxes[0].text, c.told);
        EXPECT_EQ(services.Boxes[0].flags, unsigned(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(MainForm->FileItem->title().toStdString(), c.fileTitle);
    }
}

TEST_F(ShellTest, FirstTickWorkWithAndWithoutACommandLine)
{
    AnsiString password = "s3cret";
    struct Case {
        const char* name;
        std::vector<std::string> commandLine;
        bool askOnRun, askOnOpen, withPassword;
        std::deque<int> answers;  // of the password question
        int questions;
        std::vector<std::string> opened;
        std::vector<std::pair<int, std::string>> boxes;  // text id and what follows it
        bool closes;
    } cases[] = {
        {"no command line", {}, false, false, false, {}, 0, {}, {}, false},
        {"two files and the same one again",
         {"a.vpr", "b.vpr", "./a.vpr"},
         false,
         false,
         false,
         {},
         0,
         {"a.vpr", "b.vpr"},
         {{123089, "./a.vpr"}},
         false},
        {"open lock, right password", {"a.vpr"}, false, true, true, {1}, 1, {"a.vpr"}, {}, false},
        {"open lock, cancelled", {"a.vpr"}, false, true, true, {2}, 1, {}, {}, false},
        {"open lock, wrong password", {"a.vpr"}, false, true, true, {3}, 1, {}, {{123079, ""}}, false},
        {"open lock without a password", {"a.vpr"}, false, true, false, {}, 0, {"a.vpr"}, {}, false},
        {"both locks: asked once", {"a.vpr", "b.vpr"}, true, true, true, {1}, 1, {"a.vpr", "b.vpr"}, {}, false},
        {"run lock, wrong password", {"a.vpr"}, true, false, true, {3}, 1, {}, {{123029, ""}}, true},
        {"run lock without a command line, cancelled", {}, true, false, true, {2}, 1, {}, {{123029, ""}}, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Application->DestroyForms();
        services.Boxes.clear();
        CreateStartupForms();
        ProgramFolder = program.Path();
        // Names in the table are relative to the files folder.
        ProjectFile("a.vpr");
        ProjectFile("b.vpr");
        auto full = [&](std::vector<std::string> names) {
            for (auto& n : names) n = files.Path() + n;
            return names;
        };
        MainForm->CommandLine = full(c.commandLine);
        int questions = 0;
        MainForm->PasswordQuestion = [&] {
            ++questions;
            int a = c.answers.empty() ? 2 : c.answers.front();
            if (!c.answers.empty()) c.answers.pop_front();
            return a;
        };
        // The settings file written before the start holds the locks.
        TPreferences settings;
        settings.SecurityPrefs.AskOnRun = c.askOnRun;
        settings.SecurityPrefs.AskOnOpen = c.askOnOpen;
        if (c.withPassword) settings.SecurityPrefs.SetPassword(password);
        ASSERT_TRUE(settings.SaveToFile(SettingsFileName()));
        // The work runs from the event loop after its tick, which the next
        // tick may pass: a close needs that one and the exit splash's eleven.
        services.Ticks.Allow(12 + (c.closes ? 12 : 0));
        MainForm->Show();
        services.Ticks.Run(0);
        EXPECT_TRUE(MainForm->FirstTickDone);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(OpenedFiles(), full(c.opened));
        std::vector<std::string> expected;
        for (const auto& [id, rest] : c.boxes)
            expected.push_back(LanguageText(id) + (rest.empty() ? rest : files.Path() + rest));
        EXPECT_EQ(BoxTexts(), expected);
        EXPECT_EQ(MainForm->Visible(), !c.closes);
    }
}

TEST_F(ShellTest, WithoutAPasswordWindowAStoredPasswordKeepsTheLockShut)
{
    AnsiString password = "pw";
    Preferences.SecurityPrefs.SetPassword(password);
    // As when the password window is gone.
    MainForm->PasswordQuestion = nullptr;
    EXPECT_EQ(MainForm->AskPassword(), 2);
}

TEST_F(ShellTest, WindowLayoutRestoresMaximisedOverItsNormalRectangle)
{
    Start(12);
    WindowPlacement& main = Preferences.WindowLayoutPrefs[0];
    main = {40, 30, 700, 500, 1, 1};
    // Loaded twice, the second time over the maximised window. Restored,
    // the window has the stored rectangle, the outer one (frame included).
    for (int load = 0; load < 2; ++load) {
        MainForm->LoadWindowLayout();
        EXPECT_TRUE(MainForm->isMaximized());
        // Saving while maximised keeps the stored rectangle.
        main = {1, 2, 333, 444, 0, 0};
        MainForm->SaveWindowLayout();
        EXPECT_EQ(main, (WindowPlacement{1, 2, 333, 444, 1, 1}));
        main = {40, 30, 700, 500, 1, 1};
        if (load == 0) continue;
        MainForm->showNormal();
        QCoreApplication::processEvents();
        EXPECT_EQ(MainForm->BoundsRect().Width(), 700);
        EXPECT_EQ(MainForm->BoundsRect().Height(), 500);
    }
    main = {1, 2, 333, 444, 0, 0};
    MainForm->SetBounds(TRect(50, 60, 690, 540));
    MainForm->SaveWindowLayout();
    EXPECT_EQ(main.Width, 640);
    EXPECT_EQ(main.Height, 480);
    EXPECT_EQ(main.Maximized, 0);
}

TEST_F(ShellTest, WindowLayoutGivesTheSameRectangleStartAfterStart)
{
    Start(12);
    MainForm->showNormal();
    // A shown preview with a size of its own, below the main window's bars,
    // and a tool window never shown.
    TForm preview, tool;
    WindowRegistry.SetLayoutWindow(6, &preview);
    WindowRegistry.SetLayoutWindow(1, &tool);
    preview.Show();
    WindowPlacement* layout = Preferences.WindowLayoutPrefs;
    layout[0] = {100, 100, 900, 640, 0, 1};
    layout[6] = {300, 300, 320, 260, 0, 1};
    layout[1] = {400, 300, 100, 100, 0, 0};
    // Restore, save, restore, save: every start puts each window where the
    // exit before it found it.
    std::vector<WindowPlacement> first;
    for (int start = 0; start < 3; ++start) {
        MainForm->LoadWindowLayout();
        QCoreApplication::processEvents();
        MainForm->SaveWindowLayout();
        EXPECT_EQ(layout[0], (WindowPlacement{100, 100, 900, 640, 0, 1})) << "start " << start;
        EXPECT_EQ(layout[6], (WindowPlacement{300, 300, 320, 260, 0, 1})) << "start " << start;
        EXPECT_EQ(layout[1].Left, 400);
        EXPECT_EQ(layout[1].Top, 300);
        EXPECT_EQ(layout[1].Visible, 0);
        if (start == 0) first.assign(layout, layout + WindowLayoutCount);
        EXPECT_EQ(std::vector<WindowPlacement>(layout, layout + WindowLayoutCount), first) << "start " << start;
    }
    EXPECT_FALSE(tool.Visible());
    EXPECT_EQ(MainForm->BoundsRect(), TRect(100, 100, 1000, 740));
    // The other way round: saved from where the window stands.
    MainForm->move(37, 55);
    MainForm->SaveWindowLayout();
    const WindowPlacement moved = layout[0];
    EXPECT_EQ(moved.Left, 37);
    EXPECT_EQ(moved.Top, 55);
    MainForm->LoadWindowLayout();
    MainForm->SaveWindowLayout();
    EXPECT_EQ(layout[0], moved);
    WindowRegistry.SetLayoutWindow(6, nullptr);
    WindowRegistry.SetLayoutWindow(1, nullptr);
}

TEST_F(ShellTest, WindowLayoutOffEveryScreenComesBackOntoTheNearest)
{
    Start(12);
    MainForm->showNormal();
    // Two screens side by side, the right one lower and with a panel at its top.
    services.Areas = {TRect(0, 0, 1920, 1080), TRect(1920, 100, 3200, 1024)};
    WindowPlacement& main = Preferences.WindowLayoutPrefs[0];
    struct Case {
        WindowPlacement stored;
        TRect shown;
    } cases[] = {
        // On a screen: as stored.
        {{100, 100, 900, 640, 0, 1}, TRect(100, 100, 1000, 740)},
        {{2000, 300, 900, 640, 0, 1}, TRect(2000, 300, 2900, 940)},
        // Title bar above the screen, as after the drift of earlier versions.
        {{100, -60, 900, 640, 0, 1}, TRect(100, 0, 1000, 640)},
        // Far right and below: onto the right screen, whole.
        {{9000, 5000, 900, 640, 0, 1}, TRect(2300, 384, 3200, 1024)},
        // Far left: onto the left screen.
        {{-5000, 200, 900, 640, 0, 1}, TRect(0, 200, 900, 840)},
        // Under the panel of the right screen, mostly on it.
        {{2100, 40, 900, 640, 0, 1}, TRect(2100, 100, 3000, 740)},
        // Larger than any screen: cut to the one it covers most.
        {{-100, -100, 5000, 3000, 0, 1}, TRect(0, 0, 1920, 1080)},
    };
    for (const auto& c : cases) {
        main = c.stored;
        MainForm->LoadWindowLayout();
        EXPECT_EQ(MainForm->BoundsRect(), c.shown) << c.stored.Left << "," << c.stored.Top;
    }
    // Numbers no screen ever had: the title bar lands on the left screen.
    main = {INT32_MIN, INT32_MAX, INT32_MAX, -5, 0, 1};
    MainForm->LoadWindowLayout();
    const TRect r = MainForm->BoundsRect();
    EXPECT_TRUE(r.left >= 0 && r.right <= 1920 && r.top >= 0 && r.top < 1080) << r.left << "," << r.top;
}

TEST_F(ShellTest, BuiltinPalettesFromTheImageListOnlyWhenTheSettingsHoldNone)
{
    // A first start finds no settings file: one palette per image, ids 1, 2,
    // 3 ... and names "Palette 1", "Palette 2" ... from the language file.
    Start(12);
    ASSERT_TRUE(MainForm->Started);
    const int n = MainForm->PaletteImageList.Count();
    ASSERT_EQ(n, BuiltinPaletteCount);
    ASSERT_EQ(Preferences.PaletteCount(), n);
    for (int i = 0; i < n; ++i) {
        const PaletteEntry& p = Preferences.Palettes[std::size_t(i)];
        EXPECT_EQ(p.Id, i + 1);
        EXPECT_EQ(std::string(p.Name), "Palette " + std::to_string(i + 1));
        for (int k = 0; k < 256; ++k) ASSERT_EQ(p.Colours[k], BuiltinPaletteColours(i)[k]) << i << " " << k;
    }

    // Settings that hold a palette get none added.
    Application->DestroyForms();
    TPreferences settings;
    const TColor grey[256] = {};
    settings.AddPalette(grey, "Mine", 1000);
    ASSERT_TRUE(settings.SaveToFile(SettingsFileName()));
    Preferences.SetDefaults();
    CreateStartupForms();
    ProgramFolder = program.Path();
    Start(12);
    ASSERT_TRUE(MainForm->Started);
    ASSERT_EQ(Preferences.PaletteCount(), 1);
    EXPECT_EQ(Preferences.Palettes[0].Id, 1000);
    EXPECT_STREQ(Preferences.Palettes[0].Name, "Mine");
}

TEST_F(ShellTest, HostileLayoutsAndPartReadSettingsStartWithTheMainWindowOnScreen)
{
    // A layout whose top plus height lies beyond the int range, and a file
    // whose layout reads before its palette count fails.
    std::ifstream in(std::string(QuirnSourceDir()) + "/tests/fixtures/hostile/settings-layout-overflow.cfg",
                     std::ios::binary);
    const std::string overflow(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(overflow.size(), 5000u);
    TPreferences garbage;
    garbage.WindowLayoutPrefs[0] = {-1900000000, 2100000000, 5, 1, 0, 1};
    std::string partRead = garbage.SaveToBytes();
    partRead.replace(559, 4, "\x7F\x7F\x7F\x7F", 4);
    struct Case {
        const char* what;
        std::string file;
        bool rejected;
    };
    for (const Case& c : {Case{"overflow", overflow, false}, Case{"part read", partRead, true}}) {
        Application->DestroyForms();
        Preferences.SetDefaults();
        home.Write("QUIRN.cfg", c.file);
        CreateStartupForms();
        ProgramFolder = program.Path();
        services.Boxes.clear();
        Start(12);
        ASSERT_TRUE(MainForm->FirstTickDone) << c.what;
        EXPECT_EQ(BoxTexts().size(), c.rejected ? 1u : 0u) << c.what;
        const QRect normal = MainForm->normalGeometry();
        EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(normal)) << c.what;
        EXPECT_GE(normal.width(), 1) << c.what;
    }
}

// The program as it runs: the real Qt timer, whose ticks never arrive inside
// their own handler. A refused start-up password still lets the exit splash
// step, save the settings and end the program's event loop.
TEST_F(ShellTest, RefusedStartPasswordSavesTheSettingsAndEndsTheProgramOnTheRealTimer)
{
    Application->DestroyForms();
    QtTickSource realTicks;
    Services().SetTicks(&realTicks);
    CreateStartupForms();
    ProgramFolder = program.Path();
    TPreferences settings;
    settings.SecurityPrefs.AskOnRun = 1;
    AnsiString password = "s3cret";
    settings.SecurityPrefs.SetPassword(password);
    ASSERT_TRUE(settings.SaveToFile(SettingsFileName()));
    int questions = 0;
    // A second start hands its file over while the question is open: the
    // program that is about to close must refuse it, so that the second
    // start opens it itself.
    std::atomic<int> handedOver{-1};
    std::thread secondStart;
    MainForm->PasswordQuestion = [&] {
        ++questions;
        secondStart = std::thread([&] { handedOver = SendToRunningInstance(MakeHandOverText({"/data/a.vpr"})); });
        EXPECT_TRUE(WaitUntil([] { return MainForm->HandOversWaiting() == 1; }));
        // Seen in the settings file only when the exit splash saves it.
        Preferences.GeneralPrefs.DistUnit = 3;
        return 3;
    };
    // Should the program hang, the watchdog ends the exit splash so that the
    // test fails instead of waiting for ever.
    bool hung = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        hung = true;
        if (AboutForm->Visible()) AboutForm->SetModalResult(mrCancel);
        if (MainForm->Visible()) MainForm->hide();
        QCoreApplication::exit(1);
    });
    watchdog.start(kEventWaitMs);
    Application->Run();
    watchdog.stop();
    Services().SetTicks(&services.Ticks);
    if (secondStart.joinable()) secondStart.join();
    EXPECT_EQ(handedOver, 0) << "the closing program took the second start's file";
    EXPECT_TRUE(MainForm->ProjectWindows().empty());

    EXPECT_FALSE(hung) << "the program did not end after the refused password";
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(123029)});
    EXPECT_FALSE(MainForm->Visible());
    EXPECT_EQ(AboutForm->CommentLabel->text().toStdString(), LanguageText(704089));
    TPreferences saved;
    ASSERT_TRUE(saved.LoadFromFile(SettingsFileName()));
    EXPECT_EQ(saved.GeneralPrefs.DistUnit, 3);
}
