#pragma once
// What the programs that run the whole program under a window manager
// share: the run from its start to the close of the main window, a language
// chosen from the Options menu, the tool windows and how a place is printed.
#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QRect>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "core/settings/Preferences.h"
#include "platform/forms/Application.h"
#include "shell/MainForm.h"
#include "tests/support/ShotSetup.h"
#include "view/WindowRegistry.h"

namespace Shot {

// Runs the program's event loop until the main window closes; once the
// main window has had its first tick and is framed by the window manager,
// started runs inside that loop. It is polled from the loop because the
// start runs modal windows (the splash) that a wait before it would hold
// up. The window manager wm ends with the loop.
inline void RunStarted(TApplication& app, QProcess& wm, const std::function<void()>& started)
{
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!MainForm || !MainForm->FirstTickDone || !Framed(MainForm)) return;
        poll.stop();
        started();
    });
    poll.start();
    app.Run();
    wm.terminate();
    wm.waitForFinished(5000);
}

// Options > Language > the long test language, the second of the two the
// program folder offers.
inline void ChooseLongLanguage(Checks& check)
{
    const QList<QAction*> languages = MainForm->Submenu("OptionsLanguageItem")->actions();
    check(languages.size() == 2, "two languages to choose from");
    if (languages.size() == 2) languages[1]->trigger();
    check(Preferences.Language == 1, "the long language chosen");
}

// Options > Language > the language at index, where the program folder
// offers one there.
inline void ChooseLanguage(int index)
{
    const QList<QAction*> languages = MainForm->Submenu("OptionsLanguageItem")->actions();
    if (index < languages.size()) languages[index]->trigger();
}

// The tool windows in the layout's order.
inline std::vector<TForm*> ToolWindows()
{
    std::vector<TForm*> tools;
    for (int entry = 1; entry <= 7; ++entry)
        if (TForm* w = WindowRegistry.LayoutWindow(entry)) tools.push_back(w);
    return tools;
}

}  // namespace Shot
