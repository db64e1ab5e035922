/*
 * Wraps an unnamed event that starts unsignalled and reduces the wait results to three answers. If
 * its creation failed, the handle is null and Wait answers 2.
 */
#include "frame/event.h"

#include "platform/win_handle.h"
#include "platform/win_sync.h"

Event::Event() : handle_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

Event::~Event() {
    if (handle_) CloseHandle(handle_);
}

BOOL Event::Set() {
    return SetEvent(handle_);
}

BOOL Event::Reset() {
    return ResetEvent(handle_);
}

int Event::Wait(DWORD milliseconds) {
    // Since 0 becomes INFINITE, the shortest limited wait is 1 ms.
    switch (WaitForSingleObject(handle_, milliseconds == 0 ? INFINITE : milliseconds)) {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED:
            return 0;
        case WAIT_TIMEOUT:
            return 1;
        default:
            return 2;
    }
}
