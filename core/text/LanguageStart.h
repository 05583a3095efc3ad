#pragma once
// The language at start: the language file is built from the language
// source beside the program when that source is a language of this program,
// and then loaded. A source that is none (unreadable, or holding few of the
// program's texts: random bytes may hold an id line) is refused, and the
// language file it would have replaced stays as it was, byte for byte.
#include <string>

class VLanguageList;

struct LanguageStart {
    bool Loaded = false;         // the list holds a language of this program
    bool SourceRefused = false;  // a source was there and was not used
    bool Damaged = false;        // the language file's checksum did not match
};

// True when the list holds at least half of the texts of the program's
// English source (ProgramTextIds), each counted once.
bool HoldsProgramTexts(const VLanguageList& list);

// Builds languageFile from sourceFile when that exists and holds the
// program's texts, then loads languageFile into list; a file that is not
// loaded leaves list empty.
LanguageStart LoadStartLanguage(VLanguageList& list, const std::string& sourceFile, const std::string& languageFile);

// What the user is told about the start, in the language of LanguageList
// (in English where it lacks a text): empty when all went well; without a
// language, the words that end the program.
std::string LanguageStartText(const LanguageStart& start, const std::string& sourceFile,
                              const std::string& languageFile);
