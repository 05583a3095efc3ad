/*
 * Finds programs on PATH and starts them without waiting. FindProgram and StartProcess both
 * resolve names through Locate; TProgramFinder keeps FindProgram's answers for as long as the
 * bytes from PathState stay the same. A started child is handed to a detached thread that reaps it
 * and then reports its exit code, so the caller gets no handle to it.
 */
#include "platform/sys/Process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace {

bool IsExecutableFile(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string Locate(const std::string& name)
{
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string folders = path;
    std::size_t start = 0;
    // The bound is inclusive and start steps past each colon, so the last folder ends the loop:
    // with "/usr/bin:/bin" (13 characters) start goes 0, 9, 14.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        // An empty entry is the current folder, which is never searched here:
        // a program of that name in whatever folder the user stands in is not
        // the desktop tool asked for.
        if (end > start) {
            std::string candidate = folders.substr(start, end - start);
            if (candidate.back() != '/') candidate += '/';
            candidate += name;
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

// PATH and the change time of each of its folders, as bytes to compare.
std::string PathState()
{
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string state = path;
    state += '\0';
    const std::string folders = path;
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        struct stat st{};
        if (end > start && ::stat(folders.substr(start, end - start).c_str(), &st) == 0) {
            state.append(reinterpret_cast<const char*>(&st.st_mtim), sizeof st.st_mtim);
            // The inode tells apart a folder replaced by another with the same change time. A
            // folder that stat cannot reach adds only its colon, so its later appearance alters
            // the state.
            state.append(reinterpret_cast<const char*>(&st.st_ino), sizeof st.st_ino);
        }
        state += ':';
        start = end + 1;
    }
    return state;
}

}  // namespace

std::string FindProgram(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (std::string path = Locate(name); !path.empty()) return path;
    return {};
}

std::string TProgramFinder::Find(const std::vector<std::string>& names)
{
    // Taken before the search, so a folder changed while the search runs gives a different state
    // at the next call. Empty answers are kept too, so a missing program costs no new search while
    // the state holds.
    std::string state = PathState();
    if (!known_ || state != state_) {
        found_.clear();
        state_ = std::move(state);
        known_ = true;
    }
    auto it = found_.find(names);
    if (it == found_.end()) {
        ++searches_;
        it = found_.emplace(names, FindProgram(names)).first;
    }
    return it->second;
}

bool StartProcess(const std::vector<std::string>& args) { return StartProcess(args, {}); }

bool StartProcess(const std::vector<std::string>& args, std::function<void(int exitCode)> ended)
{
    if (args.empty()) return false;
    const std::string program = Locate(args[0]);
    if (program.empty()) return false;
    std::vector<char*> argv;
    // The pointers refer into args, which outlives the spawn; argv[0] stays the name as given,
    // while program holds the path found.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    // The child outlives the request; a detached waiter keeps it from
    // staying behind as a zombie.
    std::thread([pid, ended = std::move(ended)] {
        int status = 0;
        pid_t waited;
        while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        // Exit code 3 arrives as 3; a signal or a failed wait gives -1.
        if (ended) ended(waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }).detach();
    return true;
}
