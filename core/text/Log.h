#pragma once
// The diagnostic log "QUIRN.log" in the user folder: one line per entry, the
// time of day to hundredths, ": ", the text, CR LF. The file is created (an
// old log emptied) at the first entry of a run and kept open.
#include <string>

#include "platform/base/DateTime.h"

// Appends one entry. Never throws: when the log cannot be created the entry
// is lost and the next entry tries again; a failed write is ignored.
void WriteLog(const char* text);
inline void WriteLog(const std::string& text) { WriteLog(text.c_str()); }

// The trace of the refresh steps ("MDIChild->RefreshView()"), which would
// write many entries per frame during playback: written as WriteLog does
// only while tracing is on, which it is from the start when QUIRN_TRACE is
// set in the environment.
void WriteTrace(const char* text);
void SetLogTrace(bool on);

// Closes the log; the next entry begins a new one, as at program start.
void CloseLog();

// "hh:nn:ss.cc: " + text + CR LF, hundredths truncated. Shared by the
// diagnostic log and the language log.
std::string FormatLogLine(TDateTime time, const char* text);
