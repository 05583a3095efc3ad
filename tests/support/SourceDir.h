#pragma once
// The folders of this checkout and its build: tests read fixtures from the
// source tree and leave pictures for a person in the build folder. Kept out
// of the compile flags, so test files compile alike in every checkout and
// the compiler cache serves them all.
const char* QuirnSourceDir();
const char* QuirnBuildDir();
