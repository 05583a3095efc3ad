#pragma once
// A target's own libFuzzer options, put in from LLVMFuzzerInitialize before
// the command line's (libFuzzer reads its flags after that call, the last
// of a name winning), so a run needs no option file and can still set its
// own.
#include <initializer_list>
#include <vector>

namespace fuzzoptions {

inline void Prepend(int* argc, char*** argv, std::initializer_list<const char*> options)
{
    static std::vector<char*> all;
    all.assign(*argv, *argv + 1);
    for (const char* option : options) all.push_back(const_cast<char*>(option));
    all.insert(all.end(), *argv + 1, *argv + *argc);
    all.push_back(nullptr);
    *argc = int(all.size() - 1);
    *argv = all.data();
}

}  // namespace fuzzoptions
