#pragma once
// The text ids of the program's English language source, in its order
// (increasing), built from lang/QUIRN.lang.src with the program: a language
// is one of this program's only when it holds its texts.
#include <span>

std::span<const int> ProgramTextIds();
