/*
 * Lets parts of the program reach windows through callbacks stored in one global object. Windows
 * put their routines into slots indexed by enum values, and the registry later runs them for a
 * record change, a timer tick or a change of language. Layout windows and main commands are only
 * stored and looked up. Registering again replaces a slot, and an empty routine is skipped when
 * its turn comes.
 */
#include "view/WindowRegistry.h"

#include <string>

#include "platform/base/Exception.h"
#include "platform/forms/CaptionFit.h"
#include "platform/forms/Form.h"

TWindowRegistry WindowRegistry;

namespace {

struct TickEntry {
    const char* name;
    bool onlyWhileVisible;
};

// Entries are found by the value of TickWindow, so their order must follow that enum. The
// assertion below checks only their number.
constexpr TickEntry kTickWindows[] = {
    {"DataTableForm", true}, {"SelectRecordForm", true}, {"GetTempForm", true},        {"ReportWizardForm", true},
    {"VoiceMemoForm", true}, {"ImageMergeForm", true},   {"DeviceSettingsForm", true}, {"SDFilesBrowserForm", true},
    {"RecordingForm", true}, {"QM2ConnectForm", false},  {"AlarmMessageForm", false},
};
static_assert(std::size(kTickWindows) == std::size_t(TickWindow::Count));

}  // namespace

const char* TickWindowName(TickWindow window) { return kTickWindows[std::size_t(window)].name; }

bool TickOnlyWhileVisible(TickWindow window) { return kTickWindows[std::size_t(window)].onlyWhileVisible; }

void TWindowRegistry::SetRecordRefresh(RecordWindow window, std::function<void()> refreshRecord,
                                       std::function<TWindowInputs()> inputs)
{
    // Clearing the remembered inputs makes the next pass refresh the window, even if its inputs
    // equal those of the window registered before.
    recordWindows_[std::size_t(window)] = {std::move(refreshRecord), std::move(inputs), std::nullopt};
}

// Runs the refresh routines in an order chosen by the occasion; any order without a table of its
// own follows the enum. The two tables differ only in whether SelectArea or ShowParams comes
// first.
void TWindowRegistry::RefreshRecordWindows(RecordRefreshOrder order)
{
    using W = RecordWindow;
    static constexpr W kActiveWindowChange[] = {W::Palette, W::SelectArea,  W::ShowParams, W::FilterBrowser,
                                                W::Measure, W::FotoPreview, W::VoiceMemo};
    static constexpr W kRefreshAll[] = {W::Palette, W::ShowParams,  W::SelectArea, W::FilterBrowser,
                                        W::Measure, W::FotoPreview, W::VoiceMemo};
    static_assert(std::size(kActiveWindowChange) == std::size_t(W::Count));
    static_assert(std::size(kRefreshAll) == std::size_t(W::Count));
    for (std::size_t i = 0; i < recordWindows_.size(); ++i) {
        const W window = order == RecordRefreshOrder::ActiveWindowChange ? kActiveWindowChange[i]
                         : order == RecordRefreshOrder::RefreshAll       ? kRefreshAll[i]
                                                                         : W(i);
        RecordSlot& slot = recordWindows_[std::size_t(window)];
        if (!slot.refresh) continue;
        std::optional<TWindowInputs> inputs;
        if (slot.inputs) {
            inputs = slot.inputs();
            // Only the project window's pass leaves out windows whose inputs are unchanged. A
            // window that supplies no inputs is refreshed on every pass.
            if (order == RecordRefreshOrder::ProjectWindow && slot.shown == inputs) continue;
        }
        // Stored before the refresh, since that call may empty or replace the slot. It is stored
        // in every order, so a later project window pass can compare with it.
        slot.shown = std::move(inputs);
        // A copy of the entry: a window may remove itself while it refreshes.
        const std::function<void()> refresh = slot.refresh;
        refresh();
    }
}

void TWindowRegistry::SetTickOperation(TickWindow window, TForm* form, std::function<void()> operation)
{
    tickWindows_[std::size_t(window)] = {form, std::move(operation)};
}

void TWindowRegistry::RunTickOperations()
{
    for (std::size_t i = 0; i < tickWindows_.size(); ++i) {
        // Works on a copy, so the operation may replace its own slot while it runs.
        const TickSlot slot = tickWindows_[i];
        if (!slot.operation) continue;
        // An entry that runs only while visible never runs if it was registered without a form.
        if (kTickWindows[i].onlyWhileVisible && !(slot.form && slot.form->Visible())) continue;
        slot.operation();
    }
}

void TWindowRegistry::SetLanguageWindow(LanguageWindow window, TForm* form, std::function<void()> applyLanguage)
{
    languageWindows_[std::size_t(window)] = {form, std::move(applyLanguage)};
    if (!form) return;
    // The registry is the program's one global: it outlives every form.
    QObject::connect(form, &QObject::destroyed, [this, window, form] {
        TickSlot& slot = languageWindows_[std::size_t(window)];
        // The slot may have passed to another form by now; the end of the old one must not remove
        // it.
        if (slot.form == form) slot = {};
    });
}

void TWindowRegistry::ApplyLanguageWindows()
{
    for (std::size_t i = 0; i < languageWindows_.size(); ++i)
        if (const std::function<void()> apply = languageWindows_[i].operation) {
            apply();
            // The routine may have closed the window.
            if (TForm* form = languageWindows_[i].form) FitCaptions(*form);
        }
}

void TWindowRegistry::SetLayoutWindow(int entry, TForm* window)
{
    // Entry 0 is not accepted, and storing outside the range throws. LayoutWindow answers null for
    // the same numbers.
    if (entry < 1 || entry >= WindowLayoutCount) throw Exception("No layout entry " + std::to_string(entry));
    layoutWindows_[std::size_t(entry)] = window;
}

TForm* TWindowRegistry::LayoutWindow(int entry) const
{
    return entry >= 1 && entry < WindowLayoutCount ? layoutWindows_[std::size_t(entry)] : nullptr;
}

void TWindowRegistry::SetMainCommand(const std::string& item, std::function<void()> command)
{
    if (command)
        mainCommands_[item] = std::move(command);
    else
        mainCommands_.erase(item);
}

// The pointer leads into the map, so it must not be kept across a call that removes the item.
const std::function<void()>* TWindowRegistry::MainCommand(const std::string& item) const
{
    auto it = mainCommands_.find(item);
    return it == mainCommands_.end() ? nullptr : &it->second;
}

// The object itself stays in place, so the destroyed connections made earlier still reach it. They
// find their form no longer in the slot and change nothing.
void TWindowRegistry::Clear() { *this = TWindowRegistry(); }
