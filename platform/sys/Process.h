#pragma once
// Starting other programs: always from an argument vector, never through a
// shell, so no name or argument is ever read as shell syntax.
#include <string>
#include <vector>

// The full path of the first of names that is an executable file in a folder
// of PATH (a name holding a slash is taken as a path); empty when none is.
std::string FindProgram(const std::vector<std::string>& names);

// Starts args[0] (searched on PATH unless it holds a slash) with the rest as
// its arguments and does not wait for it; the child is reaped when it ends.
// False when the program could not be started.
bool StartProcess(const std::vector<std::string>& args);
