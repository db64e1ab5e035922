// The objects behind HANDLE values. Every platform family that hands out handles derives from
// KernelObject and registers the object here; CloseHandle and WaitForSingleObject look the
// handle up, so a stale or made-up handle is refused instead of followed.
#pragma once

#include <memory>

#include "platform/win_handle.h"

namespace platform {

class KernelObject {
  public:
    virtual ~KernelObject() = default;
    // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED; objects that cannot be waited on fail.
    virtual DWORD Wait(DWORD milliseconds);
};

// Takes ownership; the handle stays valid until CloseHandle.
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
// Null for a handle that is not open. The object stays alive while the caller holds it, also
// when another thread closes the handle meanwhile.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}  // namespace platform
