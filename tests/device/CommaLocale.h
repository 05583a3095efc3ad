#pragma once
// A locale whose decimal separator is a comma, made with localedef in a
// folder of its own: numbers of the program's texts follow the user's
// locale. Puts the C locale back when it goes.
#include <spawn.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "tests/support/TempDir.h"

extern char** environ;

class CommaLocale {
public:
    CommaLocale()
    {
        const std::string target = folder_.File("pl_PL.utf8");
        const char* argv[] = {"localedef", "-i", "pl_PL", "-f", "UTF-8", target.c_str(), nullptr};
        pid_t pid;
        int status = -1;
        if (::posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) == 0)
            ::waitpid(pid, &status, 0);
        ::setenv("LOCPATH", folder_.Path().c_str(), 1);
        active_ = std::setlocale(LC_NUMERIC, "pl_PL.utf8") != nullptr;
    }
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, "C");
        ::unsetenv("LOCPATH");
    }
    bool Active() const { return active_; }

private:
    TempDir folder_;
    bool active_ = false;
};
