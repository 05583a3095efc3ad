// The windows re-text themselves in their fixed order, whatever the order in
// which they were built, and a window that goes takes its entry with it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Form.h"
#include "tests/support/TestApplication.h"
#include "view/WindowRegistry.h"

TEST(LanguageWindows, RunInTheirFixedOrderUntilTheirWindowGoes)
{
    TestApplication();
    // Declared first: the registry outlives the windows, as the program's one does.
    TWindowRegistry registry;
    std::vector<std::string> calls;
    TForm alarmMessage, environment;
    auto about = std::make_unique<TForm>();
    registry.SetLanguageWindow(LanguageWindow::AlarmMessage, &alarmMessage, [&] { calls.push_back("AlarmMessage"); });
    registry.SetLanguageWindow(LanguageWindow::About, about.get(), [&] { calls.push_back("About"); });
    registry.SetLanguageWindow(LanguageWindow::Environment, &environment, [&] { calls.push_back("Environment"); });
    registry.ApplyLanguageWindows();
    EXPECT_EQ(calls, (std::vector<std::string>{"Environment", "About", "AlarmMessage"}));

    calls.clear();
    about.reset();
    registry.SetLanguageWindow(LanguageWindow::Environment, nullptr, {});
    registry.ApplyLanguageWindows();
    EXPECT_EQ(calls, std::vector<std::string>{"AlarmMessage"});
}
