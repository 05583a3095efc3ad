/*
 * Runs handlers inside a catch-all and shows what escapes in a stop box, through the message
 * service or, when that throws, directly.
 */
#include "platform/forms/Guard.h"

#include "platform/forms/Services.h"

void ShowException(const std::exception& e)
{
    std::string text = e.what();
    if (text.empty()) text = "Unknown error";
    try {
        Services().Messages().MessageBox(text, "QUIRN", MB_OK | MB_ICONSTOP);
    } catch (...) {
        // No message service: the error has nowhere to go but the console.
        ::ShowMessageBox(text, "QUIRN", MB_OK | MB_ICONSTOP);
    }
}

bool RunGuarded(const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        // A thrown value that is no std::exception carries no what() to show.
        ShowException(std::runtime_error("Unknown error"));
    }
    return false;
}
