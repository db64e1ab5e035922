// kernel32 synchronisation and threads: recursive critical sections, auto- and manual-reset
// events, the named mutex of the single-instance guard, and threads. The engine may rely on:
// critical sections being recursive; an auto-reset event set with no waiter staying set for
// the next wait; WaitForSingleObject on a thread handle joining the thread; the named mutex
// being held across processes (an flock on a lock file named after the mutex, released by
// the kernel when the process dies), CreateMutexA reporting ERROR_ALREADY_EXISTS while another
// holder has it.
#pragma once

#include "platform/win_handle.h"
#include "platform/win_types.h"

struct SECURITY_ATTRIBUTES;

// Opaque: InitializeCriticalSection makes the lock behind it, DeleteCriticalSection frees it.
struct CRITICAL_SECTION {
    void* lock;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);

DWORD GetCurrentThreadId();

// Named events are not shared between processes; the name is ignored.
HANDLE CreateEventA(SECURITY_ATTRIBUTES* attributes, BOOL manual_reset, BOOL initial_state,
                    LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// name is Shift-JIS. Returns a handle also when another holder has the mutex; GetLastError is
// then ERROR_ALREADY_EXISTS and this handle does not own it. Null (with the error) when the
// lock file cannot be made.
HANDLE CreateMutexA(SECURITY_ATTRIBUTES* attributes, BOOL initial_owner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// The C runtime's thread start. The handle is a HANDLE value cast to an integer (0 on
// failure); it stays valid after the thread returns, until CloseHandle.
using ThreadStartRoutine = unsigned (*)(void* argument);
uintptr_t _beginthreadex(void* security, unsigned stack_size, ThreadStartRoutine start,
                         void* argument, unsigned init_flags, unsigned* thread_id);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exit_code);
constexpr DWORD STILL_ACTIVE = 0x103;
