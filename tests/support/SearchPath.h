#pragma once
// The program search path (PATH) of a test, given back when it ends, so a
// test's own stand-ins for programs are found whatever the machine has.
#include <cstdlib>
#include <string>

class ScopedSearchPath {
public:
    explicit ScopedSearchPath(const std::string& path)
    {
        if (const char* old = std::getenv("PATH")) saved_ = old;
        ::setenv("PATH", path.c_str(), 1);
    }
    ~ScopedSearchPath() { ::setenv("PATH", saved_.c_str(), 1); }
    ScopedSearchPath(const ScopedSearchPath&) = delete;
    ScopedSearchPath& operator=(const ScopedSearchPath&) = delete;

private:
    std::string saved_;
};
