// The registry of live kernel objects, WaitForSingleObject and the last-error code.
#include <mutex>
#include <unordered_set>

#include "platform/kernel_object.h"
#include "platform/win_error.h"
#include "platform/win_handle.h"

namespace platform {

namespace {

// Never destroyed: static objects of other families may close their handles during exit.
std::mutex& RegistryLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::unordered_set<const KernelObject*>& Registry() {
    static auto* registry = new std::unordered_set<const KernelObject*>;
    return *registry;
}

thread_local DWORD last_error = ERROR_SUCCESS;

}  // namespace

// Registration is part of construction, so every derived object is known before AsHandle can give
// its address out.
KernelObject::KernelObject() {
    std::lock_guard<std::mutex> guard(RegistryLock());
    Registry().insert(this);
}

// Deleting an object is enough to make its handle invalid; no separate unregister step exists.
KernelObject::~KernelObject() {
    std::lock_guard<std::mutex> guard(RegistryLock());
    Registry().erase(this);
}

DWORD KernelObject::Wait(DWORD) {
    return WAIT_FAILED;
}

KernelObject* KernelObject::FromHandle(HANDLE handle) {
    // The pointer is compared only as an address until it is found in the set, so a made-up handle
    // is not dereferenced. The cast mirrors AsHandle, which converts from the same base type.
    auto* object = static_cast<KernelObject*>(handle);
    std::lock_guard<std::mutex> guard(RegistryLock());
    return Registry().count(object) ? object : nullptr;
}

}  // namespace platform

DWORD GetLastError() {
    return platform::last_error;
}

void SetLastError(DWORD code) {
    platform::last_error = code;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    platform::KernelObject* object = platform::KernelObject::FromHandle(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // The registry lock is no longer held, so other threads can create and look up objects
    // meanwhile. The pointer carries no ownership: the handle must stay open until the wait
    // returns.
    return object->Wait(milliseconds);
}
