#pragma once
// Whole numbers typed into the editors' fields.
#include <string>

// The text as a decimal integer: blanks around it and a sign allowed. False
// for anything else, a number too large for int included.
bool TryIntegerText(const std::string& text, int& value);
