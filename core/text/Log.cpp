/*
 * Writes diagnostic entries through one file stream shared by the whole process, opened by the
 * first entry and dropped by CloseLog. Trace entries take the same path behind a flag.
 */
#include "core/text/Log.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/base/Clock.h"
#include "platform/base/Folders.h"
#include "platform/base/Stream.h"

namespace {

std::unique_ptr<TFileStream> g_log;
bool g_trace = std::getenv("QUIRN_TRACE") != nullptr;

}  // namespace

std::string FormatLogLine(TDateTime time, const char* text)
{
    DateTimeFields f = DecodeDateTime(time);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%02d: ", f.hour, f.min, f.sec, f.msec / 10);
    std::string line = stamp;
    if (text) line += text;
    line += "\r\n";
    return line;
}

void WriteLog(const char* text)
{
    try {
        // The pointer is set only once construction has succeeded, so a throw leaves it empty and
        // the next entry tries to open again.
        if (!g_log) g_log = std::make_unique<TFileStream>(UserDirectory() + "QUIRN.log", fmCreate);
        // One write per entry, so an entry reaches the system whole.
        std::string line = FormatLogLine(Now(), text);
        g_log->Write(line.data(), int(line.size()));
    } catch (...) {
    }
}

void CloseLog() { g_log.reset(); }

void WriteTrace(const char* text)
{
    if (g_trace) WriteLog(text);
}

void SetLogTrace(bool on) { g_trace = on; }
