/*
 * Looks a guarded command up in a fixed table and combines its switch with the presence of a
 * stored password to decide whether to ask.
 */
#include "core/settings/PasswordGates.h"

#include <iterator>

namespace {

// Rows stand in the order of the GuardedAction values, because GuardOf uses the value as the
// index.
constexpr GuardedActionDef kGates[] = {
    {GuardedAction::Run, &SecurityPrefs::AskOnRun, 123029},
    {GuardedAction::New, &SecurityPrefs::AskOnNew, 123059},
    {GuardedAction::Open, &SecurityPrefs::AskOnOpen, 123079},
    {GuardedAction::Save, &SecurityPrefs::AskOnSave, 9920069},
    {GuardedAction::Print, &SecurityPrefs::AskOnPrint, 123109},
    {GuardedAction::ExportText, &SecurityPrefs::AskOnExport, 123119},
    {GuardedAction::Report, &SecurityPrefs::AskOnExport, 123129},
    {GuardedAction::ExportPictures, &SecurityPrefs::AskOnExport, 123129},
    // A video is an export like any other.
    {GuardedAction::ExportAvi, &SecurityPrefs::AskOnExport, 123129},
    // Every setting is at stake, the password among them.
    {GuardedAction::DefaultSettings, nullptr, 1304019},
    {GuardedAction::LoadSettings, nullptr, 1304019},
};

}  // namespace

const GuardedActionDef& GuardOf(GuardedAction action)
{
    // Checks the row count only, and relies on LoadSettings being the last enumerator; swapped
    // rows would still compile.
    static_assert(std::size(kGates) == std::size_t(GuardedAction::LoadSettings) + 1);
    return kGates[std::size_t(action)];
}

bool AsksForPassword(const SecurityPrefs& security, GuardedAction action)
{
    const GuardedActionDef& gate = GuardOf(action);
    // The null test must come before the member pointer is applied; a row without a switch asks
    // whenever a password is stored.
    return security.HasPassword() && (!gate.Switch || security.*gate.Switch);
}
