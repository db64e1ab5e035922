// Every HANDLE that the layer hands out (files, searches, and the synchronisation objects of
// other families) points at a KernelObject, so that one CloseHandle releases any of them.
// Live objects are registered, so a stale or made-up handle is refused, never followed.
#pragma once

#include "platform/win_types.h"

namespace platform {

class KernelObject {
  public:
    KernelObject();
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    virtual ~KernelObject();

    // WaitForSingleObject: WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED. Objects that cannot be
    // waited on fail.
    virtual DWORD Wait(DWORD milliseconds);

    HANDLE AsHandle() { return static_cast<HANDLE>(this); }
    // Null for null, INVALID_HANDLE_VALUE and every handle that is not open.
    static KernelObject* FromHandle(HANDLE handle);
};

template <typename T>
T* HandleAs(HANDLE handle) {
    return dynamic_cast<T*>(KernelObject::FromHandle(handle));
}

}  // namespace platform

// Releases any handle made by the layer. FALSE for null and INVALID_HANDLE_VALUE.
BOOL CloseHandle(HANDLE handle);
