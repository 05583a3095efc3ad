#pragma once
// Word processors that show a document in a window. A LibreOffice built
// without windows (Debian's libreoffice-*-nogui packages, which servers and
// report runs use) only ever runs headless: started on a document it stays
// hidden and running, with a lock file beside the document, so it is never
// taken for a word processor.
#include <string>
#include <vector>

// The commands, most wanted first, that open a document (its name added last)
// in a word processor.
const std::vector<std::vector<std::string>>& WordProcessorCandidates();

// The folder of LibreOffice's own programs (the one holding soffice.bin) that
// the program at path starts: its own folder, through links, or the folder a
// launcher script names for soffice; empty for a program that is no
// LibreOffice or whose folder cannot be told.
std::string OfficeProgramFolder(const std::string& path);

// Whether the program at path shows windows: any program that is no
// LibreOffice, and a LibreOffice whose program folder holds a plug-in for a
// window system (libvclplug_*.so), which the builds without windows lack.
bool ShowsWindows(const std::string& path);

// The first of WordProcessorCandidates that is on PATH and shows windows,
// with its program's full path first; empty when there is none. Where one
// is found that shows no windows, office gets its path.
std::vector<std::string> WordProcessorCommand(std::string* office = nullptr);
