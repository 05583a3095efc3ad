#pragma once
// The language at start: the language file is built from the language
// source beside the program when that source is whole, and then loaded. A
// source is whole when every text id of the program (ProgramTextIds) is in
// it once, with a text in each of its languages; any other source is
// refused, and the language file it would have replaced stays as it was,
// byte for byte, and in use.
#include <string>
#include <vector>

class VLanguageList;

// Why a source was refused.
enum class SourceFault {
    None,
    Folder,      // a folder stands in the source's place
    Unreadable,  // something that cannot be read as a file stands there
    Incomplete,  // texts of the program are missing or ids are repeated
};

struct LanguageStart {
    bool Loaded = false;         // the list holds a language of this program
    bool SourceRefused = false;  // a source was there and was not used
    bool Damaged = false;        // the language file's checksum did not match
    SourceFault Fault = SourceFault::None;
    int MissingTexts = 0;          // program ids the source lacks or holds with no text
    std::vector<int> RepeatedIds;  // ids the source holds more than once, increasing
};

// True when the list holds at least half of the texts of the program's
// English source (ProgramTextIds), each counted once: a language file that
// holds fewer is no language of this program.
bool HoldsProgramTexts(const VLanguageList& list);

// How far the list falls short of a whole language of the program: the
// program's ids it lacks or holds without a text in some language, and the
// ids it holds more than once.
void CountSourceFaults(const VLanguageList& list, int& missing, std::vector<int>& repeated);

// Builds languageFile from sourceFile when that exists and is whole, then
// loads languageFile into list; a file that is not loaded leaves list empty.
LanguageStart LoadStartLanguage(VLanguageList& list, const std::string& sourceFile, const std::string& languageFile);

// What the user is told about the start, in the language of LanguageList
// (in English where it lacks a text): empty when all went well; without a
// language, the words that end the program.
std::string LanguageStartText(const LanguageStart& start, const std::string& sourceFile,
                              const std::string& languageFile);
