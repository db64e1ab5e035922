// The handle registry and the last-error code.
#include "platform/kernel/kernel_object.h"

#include <map>
#include <mutex>

#include "platform/win_error.h"

namespace platform {

namespace {

// A locked map ties each handle to a shared pointer, the handle being the object's own address.
// Registering stores the pointer, a lookup copies it out and CloseHandle removes it, so an object
// lives until its handle is closed and the last copy is gone. Failures are reported through a
// per-thread error code.
std::mutex& RegistryLock() {
    // Built on first use, so code that runs during static initialisation already finds a working
    // lock.
    static std::mutex lock;
    return lock;
}

std::map<HANDLE, std::shared_ptr<KernelObject>>& Registry() {
    static std::map<HANDLE, std::shared_ptr<KernelObject>> registry;
    return registry;
}

thread_local DWORD last_error = ERROR_SUCCESS;

}  // namespace

DWORD KernelObject::Wait(DWORD) {
    return WAIT_FAILED;
}

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
    // The address must be read before the move below empties the pointer.
    HANDLE handle = object.get();
    std::lock_guard<std::mutex> guard(RegistryLock());
    Registry()[handle] = std::move(object);
    return handle;
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto it = Registry().find(handle);
    return it == Registry().end() ? nullptr : it->second;
}

}  // namespace platform

DWORD GetLastError() {
    return platform::last_error;
}

void SetLastError(DWORD code) {
    platform::last_error = code;
}

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<platform::KernelObject> object;
    {
        std::lock_guard<std::mutex> guard(platform::RegistryLock());
        auto it = platform::Registry().find(handle);
        if (it == platform::Registry().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        object = std::move(it->second);
        platform::Registry().erase(it);
    }
    // The object dies here, outside the registry lock (a thread object may join).
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    // This copy keeps the object alive through the wait, even if another thread closes the handle.
    // The registry lock is already free again, so a long wait does not hold up other handles.
    auto object = platform::LookupHandle(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->Wait(milliseconds);
}
