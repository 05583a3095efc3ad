/*
 * Gathers names into two lists and shows them in one message box, at once or from the event loop.
 * Both ways go through Add, which also refreshes the text of a box already up. Two flags keep a
 * second box from starting, and the lists are emptied when the box is answered.
 */
#include "shell/OpenFailureBox.h"

#include <algorithm>

#include "core/text/LanguageList.h"
#include "platform/base/UserInterface.h"

bool OpenFailureBox::Add(const std::vector<std::string>& open, const std::vector<std::string>& failed)
{
    for (auto [names, into] : {std::pair{&open, &alreadyOpen_}, std::pair{&failed, &failed_}}) {
        for (const std::string& name : *names)
            if (into->shown.size() < kNamesShown) into->shown.push_back(name);
        // The full number is counted even past the listing limit, since Text works out the
        // unlisted rest from it.
        into->count += names->size();
    }
    if (open.empty() && failed.empty()) return false;
    if (open_) text_.Set(Text());
    return true;
}

void OpenFailureBox::Tell(const std::vector<std::string>& open, const std::vector<std::string>& failed)
{
    if (Add(open, failed) && !open_) Show();
}

void OpenFailureBox::TellLater(const std::vector<std::string>& open, const std::vector<std::string>& failed)
{
    if (!Add(open, failed) || open_ || posted_ || !context_) return;
    posted_ = true;
    QMetaObject::invokeMethod(
        context_,
        [this] {
            // Cleared first, so that names coming during Show can post again. A box shown
            // meanwhile leaves nothing counted, and then none comes up here.
            posted_ = false;
            if (!open_ && (alreadyOpen_.count || failed_.count)) Show();
        },
        Qt::QueuedConnection);
}

void OpenFailureBox::Show()
{
    open_ = true;
    text_.Set(Text());
    Services().Messages().GrowingMessageBox(text_, "QUIRN", MB_OK | MB_ICONSTOP);
    open_ = false;
    alreadyOpen_ = {};
    failed_ = {};
}

std::string OpenFailureBox::Text() const
{
    // The names open already come first and take their share of the names
    // listed; the failures get the rest.
    std::size_t room = kNamesShown;
    std::string text;
    auto section = [&](const Names& names, int heading) {
        if (names.count == 0) return;
        if (!text.empty()) text += "\n\n";
        text += LanguageText(heading);
        // With 15 names open already and 10 failed, the first section lists 15 and leaves room for
        // 5; the second lists 5 and counts 5 more.
        const std::size_t listed = std::min(names.shown.size(), room);
        for (std::size_t i = 0; i < listed; ++i) text += (i ? "\n" : "") + names.shown[i];
        room -= listed;
        if (names.count > listed) text += "\n" + LanguageText(123259) + std::to_string(names.count - listed);
    };
    section(alreadyOpen_, 123089);
    section(failed_, 123099);
    return text;
}
