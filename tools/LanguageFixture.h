#pragma once
// A language source with a second language made from the first: the same
// ids, each text with a mark in front, so a window showing the second
// language can be told from one showing the first at a glance.
#include <string>

// The mark that leads every text of the second language.
inline constexpr const char* SecondLanguageMark = "{2} ";

// The source with the language named secondName added after the first one.
// Lines keep their ends; a text of the first language that is empty stays
// empty in the second.
std::string AddMarkedLanguage(const std::string& source, const std::string& secondName = "Marked");
