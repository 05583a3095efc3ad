#pragma once
// Starting other programs: always from an argument vector, never through a
// shell, so no name or argument is ever read as shell syntax.
#include <functional>
#include <map>
#include <string>
#include <vector>

// The full path of the first of names that is an executable file in a folder
// of PATH (a name holding a slash is taken as a path); empty when none is.
std::string FindProgram(const std::vector<std::string>& names);

// FindProgram with the answers kept, for callers that ask on every menu
// refresh: a list is searched the first time and again only once PATH holds
// something else or one of its folders was changed (a program installed or
// removed), which costs one status look-up per folder instead of one per
// folder and name.
class TProgramFinder {
public:
    std::string Find(const std::vector<std::string>& names);
    // Searches of PATH made so far.
    int Searches() const { return searches_; }

private:
    // PATH and the change times of its folders when the answers were found.
    std::string state_;
    bool known_ = false;
    std::map<std::vector<std::string>, std::string> found_;
    int searches_ = 0;
};

// Starts args[0] (searched on PATH unless it holds a slash) with the rest as
// its arguments and does not wait for it; the child is reaped when it ends.
// False when the program could not be started.
bool StartProcess(const std::vector<std::string>& args);

// As StartProcess; ended is then called on a thread of its own with the
// child's exit code once it ends (-1 when a signal ended it).
bool StartProcess(const std::vector<std::string>& args, std::function<void(int exitCode)> ended);
