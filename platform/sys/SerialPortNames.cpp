/*
 * Turns port numbers into device paths and lists the ports present. Names are first reduced to a
 * number by ComNumber, and ResolvePath then tries the environment, the settings map and the
 * scanned ports in turn. The map is shared by the whole process and touched only under
 * SettingsLock, while the environment and the tty folder are read afresh when needed.
 * SerialPortEntries gathers candidate numbers from the same three sources and resolves them
 * through ResolvePath, so the list and a single look-up follow one order.
 */
#include "platform/sys/SerialPortNames.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

extern char** environ;

namespace {

constexpr const char* kEnvironmentPrefix = "QUIRN_COM";

// A function-local static is built at first use, so SetSerialPortPath works even from another
// file's static initialiser.
std::mutex& SettingsLock()
{
    static std::mutex lock;
    return lock;
}

std::map<int, std::string>& SettingsPaths()
{
    static std::map<int, std::string> paths;
    return paths;
}

// "ttyS10" after "ttyS2": runs of digits compare by value.
bool NaturalLess(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            // Compare by value without converting: skip leading zeros, then
            // the longer run is larger, then digit by digit.
            std::size_t is = i, js = j;
            while (is + 1 < ie && a[is] == '0') ++is;
            while (js + 1 < je && b[js] == '0') ++js;
            // For ttyS2 and ttyS10 the runs are 1 and 2 digits long, so ttyS2 comes first.
            if (ie - is != je - js) return ie - is < je - js;
            const int c = a.compare(is, ie - is, b, js, je - js);
            if (c != 0) return c < 0;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    // Reached by identical names and by names that differ only in leading zeros, such as "tty01"
    // and "tty1"; the plain comparison gives the latter a fixed order.
    return a < b;
}

// n of "COMn" (any case, n of 1 to 6 digits without sign); 0 for anything else.
int ComNumber(const std::string& name)
{
    // Three letters and 1 to 6 digits make 4 to 9 characters; the upper limit keeps n at 999999 at
    // most, so the sum below cannot overflow an int.
    if (name.size() < 4 || name.size() > 9) return 0;
    for (int k = 0; k < 3; ++k)
        if (std::toupper(static_cast<unsigned char>(name[k])) != "COM"[k]) return 0;
    int n = 0;
    for (std::size_t k = 3; k < name.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(name[k]))) return 0;
        n = n * 10 + (name[k] - '0');
    }
    return n;
}

std::string EnvironmentPath(int number)
{
    const std::string variable = kEnvironmentPrefix + std::to_string(number);
    const char* value = std::getenv(variable.c_str());
    return value ? std::string(value) : std::string();
}

std::string SettingsPath(int number)
{
    std::lock_guard guard(SettingsLock());
    const auto it = SettingsPaths().find(number);
    return it == SettingsPaths().end() ? std::string() : it->second;
}

std::string ReadFirstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// realPorts is a callable so that the folder scan happens only when neither the environment nor
// the settings give a path. With two real ports, number 2 gives ports[1] and number 3 an empty
// path.
template <typename RealPorts>
std::string ResolvePath(int number, RealPorts realPorts)
{
    if (number < 1) return {};
    if (std::string path = EnvironmentPath(number); !path.empty()) return path;
    if (std::string path = SettingsPath(number); !path.empty()) return path;
    const std::vector<std::string> ports = realPorts();
    if (std::size_t(number) <= ports.size()) return ports[std::size_t(number) - 1];
    return {};
}

}  // namespace

std::string SerialPortPath(int number)
{
    return ResolvePath(number, [] { return ListSerialPorts(); });
}

std::string SerialPortPath(const std::string& name) { return SerialPortPath(ComNumber(name)); }

std::string SerialDevicePath(const std::string& nameOrPath)
{
    return nameOrPath.starts_with('/') ? nameOrPath : SerialPortPath(nameOrPath);
}

void SetSerialPortPath(int number, const std::string& path)
{
    if (number < 1) return;
    std::lock_guard guard(SettingsLock());
    if (path.empty())
        SettingsPaths().erase(number);
    else
        SettingsPaths()[number] = path;
}

std::vector<std::string> ListSerialPorts(const std::string& ttyClassFolder, const std::string& deviceFolder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(ttyClassFolder, ec);
    if (ec) return {};
    for (const fs::directory_entry& entry : it) {
        const fs::path folder = entry.path();
        // Virtual terminals, pseudo-terminals and the console have no device.
        if (!fs::exists(folder / "device", ec)) continue;
        // A UART slot of the platform driver exists whether or not a UART
        // answers in it; type 0 says none does.
        if (fs::exists(folder / "type", ec)) {
            const std::string type = ReadFirstLine(folder / "type");
            // A type file that cannot be read gives an empty line and drops the slot as well.
            if (type.empty() || std::strtol(type.c_str(), nullptr, 10) == 0) continue;
        }
        names.push_back(folder.filename().string());
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) paths.push_back((fs::path(deviceFolder) / name).string());
    return paths;
}

std::vector<int> AvailableSerialPorts()
{
    std::vector<int> numbers;
    for (const TSerialPortEntry& entry : SerialPortEntries()) numbers.push_back(entry.Number);
    return numbers;
}

std::vector<TSerialPortEntry> SerialPortEntries(const std::string& ttyClassFolder, const std::string& deviceFolder)
{
    const std::vector<std::string> real = ListSerialPorts(ttyClassFolder, deviceFolder);
    std::set<int> numbers;
    for (std::size_t n = 1; n <= real.size(); ++n) numbers.insert(int(n));
    {
        // The lock is released before the paths are resolved: SettingsPath takes the same mutex,
        // which is not recursive, so holding it would deadlock.
        std::lock_guard guard(SettingsLock());
        for (const auto& [number, path] : SettingsPaths()) numbers.insert(number);
    }
    const std::string prefix = kEnvironmentPrefix;
    for (char** variable = environ; variable && *variable; ++variable) {
        const std::string text = *variable;
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos || equals + 1 == text.size() || text.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The text from the prefix's "COM" up to the equals sign goes to ComNumber:
        // "QUIRN_COM12=/dev/x" has equals at 11, so substr(6, 5) yields "COM12" and n is 12.
        if (const int n = ComNumber(text.substr(prefix.size() - 3, equals - prefix.size() + 3)); n > 0)
            numbers.insert(n);
    }
    std::vector<TSerialPortEntry> entries;
    // The one scan made above serves each number; the set has already sorted them and dropped
    // duplicates.
    for (const int n : numbers) entries.push_back({n, ResolvePath(n, [&real] { return real; })});
    return entries;
}
