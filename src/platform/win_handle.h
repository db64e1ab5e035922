// Kernel object handles: mutexes, events and threads (and the files of win_file.h) share
// CloseHandle and WaitForSingleObject. A handle that was never made or is already closed is
// refused with FALSE / WAIT_FAILED and ERROR_INVALID_HANDLE, never dereferenced.
#pragma once

#include "platform/win_types.h"

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 0x102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

BOOL CloseHandle(HANDLE handle);
// Events: waits until signalled (an auto-reset event is reset by the wait). Threads: waits
// until the thread has returned. Mutexes: always signalled for their owner.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
