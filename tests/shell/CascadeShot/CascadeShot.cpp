// Window > Cascade of the real program under a window manager (openbox on
// the virtual display), chosen with clicks on the Window menu, beside the
// seven tool windows after View > Arrange: on work areas of 1024 x 768,
// 1280 x 800 and 1600 x 1000, with 7, 11, 15 and 20 projects, in English and
// in the long test language. Every project window's title shows from its
// start: the first characters of its text (the whole title, or its first
// twelve and an ellipsis) lie clear of every project window stacked over it
// and of every tool window, and the screen shows them there as the window
// draws them, text on the title bar's colour. So too after a Ctrl+N with
// no project open and one more following each Cascade of fewer than 20
// (with 20 on 1024 x 768 the area is used up): the new window's title reads
// and it hides no other. Cascade of 20 in the long
// language on 1024 x 768 is kept as a picture, and so is the project made
// after Cascade of 7 in English there.
// usage: quirn_cascade_shot <out folder> <user folder> <source folder>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/text/Globals.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "platform/forms/MdiTitleStyle.h"
#include "shell/MainForm.h"
#include "shell/StartupForms.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProgramShot.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/ShotSetup.h"
#include "tests/support/WindowManagerSync.h"
#include "tests/support/WorkAreaDock.h"

namespace {

Shot::Checks Check;
using Shot::GlobalRect;
using Shot::ProjectFrames;
using Shot::Seen;
using Shot::Settle;
using Shot::Text;
using Shot::ToolWindows;

const QSize kScreens[] = {{1024, 768}, {1280, 800}, {1600, 1000}};
const int kCounts[] = {7, 11, 15, 20};
const char* const kLanguages[] = {"English", "Long"};
// How much of a long title has to show: its first characters and the
// ellipsis.
constexpr int kFirstCharacters = 12;

// Ctrl+N until count projects are open; project windows beyond count closed.
bool Projects(int count)
{
    while (int(ProjectFrames().size()) > count)
        if (!Shot::CloseLastProject()) return false;
    while (int(ProjectFrames().size()) < count)
        if (!Shot::NewProject(MainForm)) return false;
    return true;
}

// Window > Cascade as a user chooses it: a click on the menu's title in
// the menu bar, then one on the item.
bool ClickCascade()
{
    QMenu* menu = MainForm->MenuItem("WindowItem")->menu();
    if (!Shot::OpenMenu("WindowItem")) return false;
    Shot::WindowManagerDone();
    const QRect item = menu->actionGeometry(MainForm->MenuItem("WindowCascadeItem"));
    return Shot::ClickScreen(menu->mapToGlobal(item.center())) && WaitUntil([menu] { return !menu->isVisible(); });
}

// The start of the frame's title text that has to show, on the screen: the
// whole text, or its first characters and the ellipsis, as high as a line
// of the title's font.
QRect TitleStart(const QMdiSubWindow* frame)
{
    const QRect text = TitleTextRect(*frame);
    QFont bold = frame->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const QString title = frame->windowTitle();
    const int first = title.size() > kFirstCharacters
                          ? metrics.horizontalAdvance(title.left(kFirstCharacters) + QChar(0x2026))
                          : metrics.horizontalAdvance(title);
    const QRect start(text.left(), text.center().y() - metrics.height() / 2, std::min(first, text.width()),
                      metrics.height());
    return QRect(frame->mapToGlobal(start.topLeft()), start.size());
}

// Whether two colours differ by more than the shading of a title bar's
// gradient.
bool Unlike(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 24;
}

// After Cascade of count projects, the start of each project window's
// title: clear of the tool windows and of the project windows stacked over
// it, and on the screen as the window draws it, text on the bar's colour.
void CheckTitles(const std::string& when, int count, const QImage& screen)
{
    std::vector<QRect> tools;
    for (const TForm* t : ToolWindows())
        if (Seen(t)) tools.push_back(FrameGeometry(t));
    Check(tools.size() == 7, when + ": the seven tool windows shown");
    const QRect client = GlobalRect(MainForm->ClientArea->viewport());
    const QList<QMdiSubWindow*> stack = MainForm->ClientArea->subWindowList(QMdiArea::StackingOrder);
    Check(stack.size() == count, when + ": " + std::to_string(stack.size()) + " project windows");
    int readable = 0;
    for (int i = 0; i < stack.size(); ++i) {
        QMdiSubWindow* frame = stack[i];
        const QRect start = TitleStart(frame);
        const std::string name = when + ", " + frame->windowTitle().toStdString() + " at " + Text(GlobalRect(frame)) +
                                 ": title start " + Text(start);
        bool clear = client.contains(start) && start.width() > 0;
        for (const QRect& t : tools) clear = clear && !t.intersects(start);
        for (int j = i + 1; j < stack.size(); ++j) clear = clear && !GlobalRect(stack[j]).intersects(start);
        Check(clear, name + " clear of the windows over it");
        // On the screen as the frame draws it, with the text's own pixels:
        // those of another colour than the most of the strip's, the bar's.
        const QImage own = frame->grab(QRect(frame->mapFromGlobal(start.topLeft()), start.size()))
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
        const QImage seen = screen.copy(start);
        long long differ = 0, ink = 0;
        std::map<QRgb, int> colours;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x) ++colours[seen.pixel(x, y)];
        QRgb bar = 0;
        for (int most = 0; const auto& [colour, pixels] : colours)
            if (pixels > most) {
                most = pixels;
                bar = colour;
            }
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x) {
                differ += own.size() != seen.size() || Unlike(own.pixel(x, y), seen.pixel(x, y));
                ink += Unlike(seen.pixel(x, y), bar);
            }
        const bool shown = !seen.isNull() && start.width() > 0 && differ == 0 && ink >= start.width() / 2;
        Check(shown, name + " shown with its text (" + std::to_string(differ) + " pixels unlike the window's, " +
                         std::to_string(ink) + " of text)");
        readable += clear && shown;
    }
    std::printf("%s: %d of %d titles readable\n", when.c_str(), readable, int(stack.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<out folder> <user folder> <source folder>", args)) return 2;
    Shot::FreshUserFolder(args.Folder);
    const std::string languages = Shot::LongLanguageProgram(args.Folder, args.Source);

    TApplication app(argc, argv);
    QProcess wm;
    if (!Shot::StartWindowManager(wm)) return 1;
    WorkAreaDock dock;
    CreateStartupForms();
    ProgramFolder = languages;

    Shot::RunStarted(app, wm, [&] {
        Shot::WaitSettled(MainForm);
        for (const QSize& size : kScreens) {
            Check(Shot::SetWorkArea(dock, size),
                  "work area " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
            QScreen* screen = MainForm->screen();
            for (int language : {0, 1}) {
                Shot::ChooseLanguage(language);
                Shot::ShowToolWindows();
                MainForm->MenuItem("ViewArangeWindowsItem")->trigger();
                Settle();
                const std::string first = std::string(kLanguages[language]) + " " + std::to_string(size.width()) + "x" +
                                          std::to_string(size.height()) + ", Ctrl+N with no project open";
                Check(Shot::NewProject(MainForm), first);
                Settle();
                CheckTitles(first, 1, screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32));
                for (int count : kCounts) {
                    const std::string when = std::string(kLanguages[language]) + " " +
                                             std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                                             ", Cascade of " + std::to_string(count);
                    Check(Projects(count), when + " made with Ctrl+N");
                    Settle();
                    Check(ClickCascade(), when + " chosen from the Window menu");
                    Settle();
                    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
                    CheckTitles(when, count, shot);
                    if (language == 1 && count == 20 && size == kScreens[0]) {
                        const std::string picture = IncludeTrailingPathDelimiter(args.Out) +
                                                    "quirn-cascade-20-Long-1024x768.png";
                        Check(shot.copy(QRect(QPoint(), size)).save(QString::fromStdString(picture)),
                              "picture saved: " + picture);
                    }
                    if (count == kCounts[std::size(kCounts) - 1]) continue;
                    // One more made after the Cascade.
                    const std::string more = when + ", then Ctrl+N";
                    Check(Shot::NewProject(MainForm), more);
                    Settle();
                    const QImage after = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
                    CheckTitles(more, count + 1, after);
                    if (language == 0 && count == kCounts[0] && size == kScreens[0]) {
                        const std::string picture =
                            IncludeTrailingPathDelimiter(args.Out) + "quirn-cascade-7-then-new-English-1024x768.png";
                        Check(after.copy(QRect(QPoint(), size)).save(QString::fromStdString(picture)),
                              "picture saved: " + picture);
                    }
                }
                Check(Projects(0), "every project window closed");
            }
        }
        MainForm->Close();
    });
    return Check.End();
}
