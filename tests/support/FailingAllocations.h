#pragma once
// Memory running out, on purpose: while a FailingAllocations lives, operator
// new on the thread that made it throws std::bad_alloc for every block of
// at least `bytes` bytes after the first `succeeding` of them. Programs that
// link it get an operator new of their own that passes everything else to
// malloc; other threads never fail. With `bytes` 0 nothing fails and the
// object only counts.
#include <cstddef>

class FailingAllocations {
public:
    explicit FailingAllocations(std::size_t bytes, int succeeding = 0);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // Allocations refused so far.
    int Refused() const;
    // Calls of operator new on this thread since it was made, refused ones
    // too.
    int Made() const;

private:
    int made_;
};
