#pragma once
// What the screenshot programs share: their arguments, the sample project
// written into the work folder, a fresh user folder for the whole program,
// the picture of the screen or of one window, and the application of a
// program that shows project windows (default settings, built-in palettes,
// the language of the source tree, the min/max marker icons and the main
// window's icon list lent to its windows), whether the window manager
// framed a window, how much of a window the screen hides, and the checks
// they print.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <QWidget>


#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "platform/gfx/ImageList.h"
#include "tests/support/EventLoop.h"
#include "tools/LanguageFixture.h"
#include "tools/SampleProject.h"
#include "view/MDIChild.h"
#include "view/WindowRegistry.h"
#include "view/draw/MainIcons.h"
#include "view/draw/TemperatureIcons.h"

namespace Shot {

// Where the picture or pictures go, a work folder, and the language source
// or the source folder.
struct Arguments {
    std::string Out, Folder, Source;
};

// The arguments in order into the strings given; false, with
// "usage: <program> <usage>" printed, when one is missing.
inline bool ParseArguments(int argc, char** argv, const char* usage, std::initializer_list<std::string*> into)
{
    if (argc <= int(into.size())) {
        std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
        return false;
    }
    int i = 1;
    for (std::string* arg : into) *arg = argv[i++];
    return true;
}

inline bool ParseArguments(int argc, char** argv, const char* usage, Arguments& args)
{
    return ParseArguments(argc, argv, usage, {&args.Out, &args.Folder, &args.Source});
}

// The same with a fourth argument after them.
inline bool ParseArguments(int argc, char** argv, const char* usage, Arguments& args, std::string& fourth)
{
    return ParseArguments(argc, argv, usage, {&args.Out, &args.Folder, &args.Source, &fourth});
}

// "left,top widthxheight".
inline std::string Text(const QRect& r)
{
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// Writes the sample project to file, its folder created when missing; false
// with the reason printed.
inline bool WriteSampleProject(const std::string& file)
{
    ForceDirectories(ExtractFilePath(file));
    std::string error;
    if (SampleProject::Write(file, &error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

// The whole screen saved to file; false when nothing was grabbed or saved.
inline bool GrabScreen(const std::string& file)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage image = screen ? screen->grabWindow(0).toImage() : QImage();
    return !image.isNull() && image.save(QString::fromStdString(file));
}

// That part of the screen saved to file; false when nothing was grabbed or
// saved.
inline bool GrabScreen(const std::string& file, const QRect& part)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage image =
        screen ? screen->grabWindow(0, part.x(), part.y(), part.width(), part.height()).toImage() : QImage();
    return !image.isNull() && image.save(QString::fromStdString(file));
}

// The window with its frame as it is on the screen; null when nothing was
// grabbed.
inline QImage GrabFrame(const QWidget& window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect frame = FrameGeometry(&window);
    return screen ? screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage() : QImage();
}

// The first item of the window's tree with that name; null when none has it.
inline TTreeNode* FindItem(TMDIChild& window, const std::string& name)
{
    for (TTreeNode* n = window.TreeView->First(); n; n = TProjectTree::Next(n))
        if (n->Record() && n->Record()->Info.Name.Text() == name) return n;
    return nullptr;
}

// Selects the item with that name; false when there is none.
inline bool SelectItem(TMDIChild& window, const std::string& name)
{
    TTreeNode* node = FindItem(window, name);
    if (node) window.TreeView->setCurrentItem(node);
    return node;
}

// A user folder for a run of the whole program: created, without a settings
// file, and named by QUIRN_HOME. Before the application exists.
inline void FreshUserFolder(const std::string& folder)
{
    ForceDirectories(folder);
    DeleteFile(IncludeTrailingPathDelimiter(folder) + "QUIRN.cfg");
    ::setenv("QUIRN_HOME", folder.c_str(), 1);
}

// The application of a picture program that shows project windows without
// the main window; the tool windows draw from the icon list it lends in the
// main window's place. Going, it forgets what the windows installed.
class TProjectShot {
public:
    TProjectShot(int& argc, char** argv, const std::string& languageSource, bool installQtServices = true)
        : App(argc, argv, installQtServices), markerIcons_(TemperatureIconWidth, TemperatureIconHeight)
    {
        Preferences.SetDefaults();
        AddBuiltinPalettes(Preferences);
        LanguageList.LoadFromFile(languageSource, false);
        AddTemperatureIcons(markerIcons_);
        AddMainIcons(mainIcons_);
        WindowRegistry.Main.Icons = &mainIcons_;
    }
    ~TProjectShot() { WindowRegistry.Clear(); }
    TProjectShot(const TProjectShot&) = delete;
    TProjectShot& operator=(const TProjectShot&) = delete;

    // A project window on file at the screen's top-left corner, shown at
    // width x height; it draws the min/max markers with the icons the main
    // window would lend it, or none when markers is false. The caller
    // deletes it.
    TMDIChild* OpenWindow(const std::string& file, int width, int height, bool markers = true)
    {
        WindowRegistry.Main.TempIcons = markers ? &markerIcons_ : nullptr;
        auto* window = new TMDIChild(false, file);
        window->Create();
        window->move(0, 0);
        window->Show();
        window->resize(width, height);
        return window;
    }

    TApplication App;

private:
    TImageList markerIcons_;
    TImageList mainIcons_{MainIconSize, MainIconSize};
};

// The share of the widget's pixels that the screen does not show as the
// widget draws them: 0 when nothing covers it.
inline double CoveredShare(QWidget* widget)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage own = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    const QImage seen = screen->grabWindow(0, at.x(), at.y(), own.width(), own.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    if (seen.size() != own.size() || own.isNull()) return 1.0;
    long long differ = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) differ += own.pixel(x, y) != seen.pixel(x, y);
    return double(differ) / double(own.width() * own.height());
}

// Whether the window manager has put a frame around the window, as the
// window system tells it now: the widget's own frame geometry is updated
// only when the window moves or resizes, and a window shown again where it
// was, or framed where it asked to be, does neither.
inline bool Framed(const QWidget* w)
{
    return w->windowHandle() ? !w->windowHandle()->frameMargins().isNull() : FrameGeometry(w) != w->geometry();
}

// A program folder inside the user folder whose language source is made
// from the source tree's by languages(text); its path, ending in a
// delimiter.
template <class AddLanguages>
std::string LanguageProgram(const std::string& userFolder, const std::string& sourceFolder, AddLanguages languages)
{
    const std::string program = IncludeTrailingPathDelimiter(userFolder) + "program/";
    ForceDirectories(program + "lang");
    std::ifstream in(IncludeTrailingPathDelimiter(sourceFolder) + "lang/QUIRN.lang.src", std::ios::binary);
    std::ofstream(program + "lang/QUIRN.lang.src", std::ios::binary)
        << languages(std::string(std::istreambuf_iterator<char>(in), {}));
    return program;
}

// A program folder inside the user folder whose language file holds English
// and the long test language, made from the source tree's; its path, ending
// in a delimiter.
inline std::string LongLanguageProgram(const std::string& userFolder, const std::string& sourceFolder)
{
    return LanguageProgram(userFolder, sourceFolder, [](const std::string& s) { return AddLongLanguage(s); });
}

// The same with the pseudo-localised test language third.
inline std::string PseudoLanguageProgram(const std::string& userFolder, const std::string& sourceFolder)
{
    return LanguageProgram(userFolder, sourceFolder,
                           [](const std::string& s) { return AddPseudoLanguage(AddLongLanguage(s)); });
}

// The checks of a screenshot program, each printed as it is made; End
// gives the program's exit status.
class Checks {
public:
    void operator()(bool ok, const std::string& what)
    {
        std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
        std::fflush(stdout);
        if (!ok) ++failures_;
    }
    int End() const
    {
        std::printf("%d failed\n", failures_);
        return failures_ == 0 ? 0 : 1;
    }

private:
    int failures_ = 0;
};

}  // namespace Shot
