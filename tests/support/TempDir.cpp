/*
 * Gives each object its own folder and reaches files in it by joining names to its path.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

TempDir::TempDir()
{
    // mkdtemp replaces the six X's in place, so the string must be writable and afterwards holds
    // the real name.
    std::string pattern = std::filesystem::temp_directory_path().string() + "/quirn-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempDir::~TempDir()
{
    // With ec, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const
{
    std::ofstream f(File(name), std::ios::binary);
    f << bytes;
}

std::string TempDir::Read(const std::string& name) const
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream f(File(name), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
