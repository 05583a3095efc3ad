#pragma once
#include <string>
#include <vector>

// Turns the program's filter text "Text|*.txt|Pictures|*.bmp;*.jpg" into the
// file dialog's filters {"Text (*.txt)", "Pictures (*.bmp *.jpg)"}. A
// description without a pattern gets "*"; one that ends with its own patterns
// in parentheses ("Projects (*.vpr)|*.vpr") keeps them there instead of
// getting them twice. An empty text gives no filter.
std::vector<std::string> ConvertFileFilter(const std::string& filter);

// The typed name with ".ext" appended when it has no extension of its own
// and a default extension is given.
std::string ApplyDefaultExt(const std::string& fileName, const std::string& defaultExt);
