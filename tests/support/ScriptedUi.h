#pragma once
// A user interface that answers without a person and records what was asked.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/UserInterface.h"

class ScriptedUi : public UserInterface {
public:
    struct Box {
        std::string text, caption;
        unsigned flags;
    };

    ScriptedUi() { SetUserInterface(this); }
    ~ScriptedUi() override { SetUserInterface(nullptr); }

    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override
    {
        boxes.push_back({text, caption, flags});
        if (answers.empty()) return IDOK;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    void ProcessMessages() override
    {
        ++pumps;
        if (onPump) onPump();
    }
    void Progress(int position, int max) override { progress.push_back({position, max}); }

    std::deque<int> answers;
    std::vector<Box> boxes;
    std::vector<std::pair<int, int>> progress;
    int pumps = 0;
    // Stands for the events that arrive while long work gives way to them.
    std::function<void()> onPump;
};
