/*
 * Puts the compiled-in tree folder before a relative path, without checking that the file exists.
 */
#include "tests/support/SourceTree.h"

std::string SourceTreeFile(const std::string& relative)
{
    return std::string(QUIRN_SOURCE_TREE) + "/" + relative;
}
