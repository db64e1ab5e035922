// The kernel32 file functions the engine reads and writes its files with, over POSIX.
// Paths are CP932 in Windows form: drive Z: is the POSIX root (Z:\a\b is /a/b), other paths are
// relative to the working directory, '\' and '/' both separate (walked by CP932 characters, so a
// trail byte 0x5C is not a separator). When a path does not exist as given, each component is
// matched ignoring ASCII letter case. Only regular files open; sharing modes are not enforced.
// Directory searches return regular files only, sorted by name with ASCII letters upper-cased
// (NTFS's order).
#pragma once

#include <cstdio>

#include "platform/kernel_object.h"
#include "platform/win_types.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

constexpr DWORD MAX_PATH = 260;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Accepted for the signatures only: every call is synchronous.
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

// 100-nanosecond intervals since 1601-01-01.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;  // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];  // CP932, NUL-terminated
    CHAR cAlternateFileName[14];
};

// INVALID_HANDLE_VALUE on failure (missing file for OPEN_EXISTING, a directory, no access).
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                   DWORD creation, DWORD flags, HANDLE template_file);
// Reads until `size` bytes or the end of the file; *read is what was delivered (fewer at the
// end). FALSE on an I/O error or a handle not opened for reading.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped);
// Without `high` the distance is a signed 32-bit value; with it, a signed 64-bit one. Returns
// the low 32 bits of the new position, INVALID_SET_FILE_POINTER on failure.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD high);
// Forces the written bytes to the disk.
BOOL FlushFileBuffers(HANDLE file);
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* access, FILETIME* write);

// Wildcards '*' and '?' match CP932 characters, ignoring ASCII letter case. A search that
// finds nothing returns INVALID_HANDLE_VALUE; a found one is ended with FindClose.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);

BOOL DeleteFileA(LPCSTR path);
// Without MOVEFILE_REPLACE_EXISTING an existing target makes it fail. The rename is atomic;
// MOVEFILE_WRITE_THROUGH also flushes the folder so that it survives a crash.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);

// Local time follows the process's time zone (TZ).
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* system);

namespace platform {

// The C runtime's fopen for a Windows-form path (same mapping as CreateFileA). Null on failure.
std::FILE* OpenFileStream(LPCSTR path, const char* mode);

}  // namespace platform
