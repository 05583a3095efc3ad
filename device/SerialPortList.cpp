/*
 * Gathers port numbers in a sorted set, then appends them to the caller's list as COM names.
 */
#include "device/SerialPortList.h"

#include <filesystem>
#include <set>

#include "platform/base/StringList.h"
#include "platform/sys/SerialPortNames.h"

namespace {

constexpr int kFallbackPorts = 8;

// Looks at the file name alone, so the folder does not matter.
bool IsBluetooth(const std::string& path)
{
    return std::filesystem::path(path).filename().string().starts_with("rfcomm");
}

}  // namespace

bool ListSerialPorts(TStringList* list, const std::string& ttyClassFolder, const std::string& deviceFolder)
{
    if (list == nullptr) return false;
    // The set sorts the numbers and drops repeats, so a fallback port that is also found is listed
    // once.
    std::set<int> numbers;
    std::error_code ec;
    // With the error code, a failing lookup does not throw and counts as a missing folder.
    if (!std::filesystem::is_directory(ttyClassFolder, ec))
        for (int n = 1; n <= kFallbackPorts; ++n) numbers.insert(n);
    for (const TSerialPortEntry& entry : SerialPortEntries(ttyClassFolder, deviceFolder))
        if (!IsBluetooth(entry.Path)) numbers.insert(entry.Number);
    for (const int n : numbers) list->Add("COM" + std::to_string(n));
    return true;
}
