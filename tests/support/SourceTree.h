#pragma once
// Files of the source tree that tests read (the language source, fixtures).
// The tree's folder is compiled into one support file, so it does not
// depend on how the compiler or its cache spells __FILE__.
#include <string>

// The file at `relative` below the top of the source tree.
std::string SourceTreeFile(const std::string& relative);
