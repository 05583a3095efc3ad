#pragma once
#include <string>

// A file that the desktop would run rather than show: an executable program
// or script, a launcher, or a type whose handler runs it (Windows programs,
// installers, Java archives). Such files are never handed to the desktop.
bool IsRunnableFile(const std::string& fileName);

// Addresses that may go to the desktop: http, https and mailto.
bool IsOpenableUrl(const std::string& url);
