// Every HANDLE that the layer hands out (files, searches, and the synchronisation objects of
// other families) points at a KernelObject, so that one CloseHandle releases any of them.
#pragma once

#include "platform/win_types.h"

namespace platform {

class KernelObject {
  public:
    KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    virtual ~KernelObject() = default;

    HANDLE AsHandle() { return static_cast<HANDLE>(this); }
    // Null for null and INVALID_HANDLE_VALUE.
    static KernelObject* FromHandle(HANDLE handle) {
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
        return static_cast<KernelObject*>(handle);
    }
};

}  // namespace platform

// Releases any handle made by the layer. FALSE for null and INVALID_HANDLE_VALUE.
BOOL CloseHandle(HANDLE handle);
