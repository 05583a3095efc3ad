/*
 * Keeps the set of live handles behind one mutex, so that a pointer is looked up by its value and
 * not dereferenced to find out whether it is valid.
 */
#include "dalvex/DeviceContext.h"

#include <mutex>
#include <new>
#include <unordered_set>

namespace dalvex {

namespace {

std::mutex& HandleLock()
{
    // Built at the first call, so no initialisation order between source files matters.
    static std::mutex lock;
    return lock;
}

std::unordered_set<const DeviceContext*>& Handles()
{
    static std::unordered_set<const DeviceContext*> handles;
    return handles;
}

}  // namespace

bool RegisterHandle(DeviceContext* context)
{
    std::lock_guard guard(HandleLock());
    try {
        Handles().insert(context);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool UnregisterHandle(DeviceContext* context)
{
    std::lock_guard guard(HandleLock());
    return Handles().erase(context) != 0;
}

bool IsRegisteredHandle(const DeviceContext* context)
{
    std::lock_guard guard(HandleLock());
    return context != nullptr && Handles().count(context) != 0;
}

}  // namespace dalvex
