/*
 * Closes handles by deleting their objects, whose destructors release the resources.
 */
#include "platform/kernel_object.h"

BOOL CloseHandle(HANDLE handle) {
    platform::KernelObject* object = platform::KernelObject::FromHandle(handle);
    if (object == nullptr) return FALSE;
    delete object;
    return TRUE;
}
