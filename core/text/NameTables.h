#pragma once
// Names that follow the current language: area kinds, months and image
// filters. They hold English defaults until a language is applied.

constexpr int AreaKindCount = 8;
constexpr int MonthCount = 12;
constexpr int FilterCount = 11;

extern char AreaKindNames[AreaKindCount][16];  // by area kind 0..7
extern char MonthNames[MonthCount][4];         // January first
extern char FilterNames[FilterCount][32];      // by filter type 0..10

// Refills the tables from LanguageList in the given language (text ids
// 201019, 202019 and 203019 + 10 * row), each text cut to its entry without
// splitting a character. An unknown id empties its entry; with no language
// loaded the tables keep what they hold.
void ApplyLanguageToNameTables(int languageIndex);
