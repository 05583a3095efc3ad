#pragma once
// The one box that tells the files of dropped, named and handed-over lists
// that were open already or could not be opened. Names that come while it
// is open join it, so a burst of hand-overs gives one box, not a box each.
#include <QObject>
#include <QPointer>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/forms/Services.h"

class OpenFailureBox {
public:
    // Names past this many in the box are counted, not listed: the box
    // stays within a screen.
    static constexpr std::size_t kNamesShown = 20;

    // Posted showings run on context's thread.
    explicit OpenFailureBox(QObject* context) : context_(context) {}

    // Adds a list's names; without a box open, shows one now, which returns
    // when it is answered.
    void Tell(const std::vector<std::string>& open, const std::vector<std::string>& failed);
    // Adds a list's names; without a box open, shows one from the event
    // loop, so the caller goes on (a hand-over's next text can join it).
    void TellLater(const std::vector<std::string>& open, const std::vector<std::string>& failed);

private:
    struct Names {
        std::vector<std::string> shown;  // the first kNamesShown
        std::size_t count = 0;
    };
    // False when there was nothing to add.
    bool Add(const std::vector<std::string>& open, const std::vector<std::string>& failed);
    void Show();
    std::string Text() const;

    QPointer<QObject> context_;
    Names alreadyOpen_, failed_;
    BoxText text_;
    bool open_ = false;
    bool posted_ = false;
};
