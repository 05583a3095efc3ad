#include "dalvex/Mode.h"

#include <atomic>

namespace dalvex {

namespace {
// Written by the caller's thread, read by every worker and sender.
std::atomic<bool> rawMode{false};
}  // namespace

bool RawMode() { return rawMode.load(std::memory_order_relaxed); }

void SetRawMode(bool raw) { rawMode.store(raw, std::memory_order_relaxed); }

}  // namespace dalvex
