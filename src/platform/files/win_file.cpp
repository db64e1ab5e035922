// File handles over POSIX descriptors. Opening never blocks on a FIFO or device: the file is
// opened non-blocking and refused unless it is a regular file.
#include "platform/win_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/files/file_object.h"
#include "platform/files/windows_path.h"
#include "platform/win_error.h"

namespace platform {

// The object owns its descriptor, so deleting it through CloseHandle closes the file.
FileObject::~FileObject() {
    close(fd_);
}

// Counts 100-nanosecond ticks from 1601: Unix time 0 becomes 116444736000000000, and 150
// nanoseconds add one tick. Times before 1601 are held at 0, since the unsigned result cannot
// express them.
FILETIME ToFileTime(long long seconds, long nanoseconds) {
    constexpr long long kSecondsFrom1601To1970 = 11644473600LL;
    const long long ticks = (seconds + kSecondsFrom1601To1970) * 10000000LL + nanoseconds / 100;
    const auto value = static_cast<std::uint64_t>(ticks < 0 ? 0 : ticks);
    return {static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// Pass errno on at once, before another call can change it. A missing folder inside a path also
// gives ENOENT and so reads as file not found; codes not listed here become ERROR_ACCESS_DENIED.
void SetLastErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            SetLastError(ERROR_FILE_NOT_FOUND);
            break;
        case ENOTDIR:
        case ENAMETOOLONG:
            SetLastError(ERROR_PATH_NOT_FOUND);
            break;
        case EEXIST:
            SetLastError(ERROR_FILE_EXISTS);
            break;
        case ENOMEM:
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            break;
        case EINVAL:
            SetLastError(ERROR_INVALID_PARAMETER);
            break;
        default:
            SetLastError(ERROR_ACCESS_DENIED);
            break;
    }
}

namespace {

// Returns a descriptor the caller must close, or -1 with the last error already set.
int OpenRegularFile(const std::string& path, int flags) {
    // The mode 0666 matters only when a file is created, and the umask reduces it.
    const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        SetLastErrorFromErrno(errno);
        return -1;
    }
    struct stat st;
    // Checks the open descriptor, not the path, so the file tested is the very one that will be
    // used.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    // Non-blocking mode was needed only for the open; later reads and writes use the ordinary
    // mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// stat follows symbolic links, so a link to a regular file counts as one.
bool IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Makes a completed rename durable.
void SyncFolderOf(const std::string& path) {
    // "data/a.sav" gives "data", "/a.sav" gives "/" and a bare "a.sav" gives ".".
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename has already happened, so a failure to sync is not reported.
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

// Null is the only sign of failure here; this function sets no last-error code itself.
std::FILE* OpenFileStream(LPCSTR path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    const std::string resolved = ResolveWindowsPath(path);
    if (resolved.empty()) return nullptr;
    // Only regular files: a folder or a FIFO of that name opens nothing.
    if (mode[0] == 'r' && !IsRegularFile(resolved)) return nullptr;
    return std::fopen(resolved.c_str(), mode);
}

}  // namespace platform

using platform::FileObject;

// Arguments are checked before the path is resolved or opened, so a refused call creates and
// truncates nothing. Sharing, security, flags and template are ignored. Failure is
// INVALID_HANDLE_VALUE, not null.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD /*share*/, LPSECURITY_ATTRIBUTES /*security*/,
                   DWORD creation, DWORD /*flags*/, HANDLE /*template_file*/) {
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool readable = (access & GENERIC_READ) != 0;
    const bool writable = (access & GENERIC_WRITE) != 0;
    // With neither access bit the file is opened read-only, yet the object is marked unreadable:
    // ReadFile refuses it while size and time queries still work.
    int flags = readable && writable ? O_RDWR : (writable ? O_WRONLY : O_RDONLY);
    switch (creation) {
        case CREATE_NEW:
            // O_EXCL makes an existing file fail with EEXIST, reported as ERROR_FILE_EXISTS.
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            flags |= O_TRUNC;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    // Catches CREATE_ALWAYS and TRUNCATE_EXISTING without write access; POSIX leaves O_TRUNC with
    // O_RDONLY undefined.
    if ((flags & O_TRUNC) && !writable) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string resolved = platform::ResolveWindowsPath(path);
    if (resolved.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const int fd = platform::OpenRegularFile(resolved, flags);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    auto* file = new (std::nothrow) FileObject(fd, readable, writable);
    if (file == nullptr) {
        // No object took ownership, so the descriptor must be closed here.
        close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    return file->AsHandle();
}

// Repeats short reads until `size` bytes or the end of the file. Reaching the end is success: with
// 10 bytes left, a request for 64 returns TRUE and a count of 10, and the next one a count of 0.
// After an error the count stays 0.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED /*overlapped*/) {
    if (read != nullptr) *read = 0;
    FileObject* file = FileObject::From(handle);
    if (file == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!file->readable() || (buffer == nullptr && size > 0)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD done = 0;
    while (done < size) {
        const ssize_t got = ::read(file->fd(), static_cast<char*>(buffer) + done, size - done);
        if (got < 0) {
            // A signal interrupted the call before it moved any data, so it is tried again.
            if (errno == EINTR) continue;
            platform::SetLastErrorFromErrno(errno);
            return FALSE;
        }
        if (got == 0) break;
        done += static_cast<DWORD>(got);
    }
    if (read != nullptr) *read = done;
    return TRUE;
}

// Repeats short writes until everything is written. Unlike ReadFile, a failure still reports the
// bytes that went out before it.
BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD size, LPDWORD written,
               LPOVERLAPPED /*overlapped*/) {
    if (written != nullptr) *written = 0;
    FileObject* file = FileObject::From(handle);
    if (file == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!file->writable() || (buffer == nullptr && size > 0)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD done = 0;
    while (done < size) {
        const ssize_t put =
            ::write(file->fd(), static_cast<const char*>(buffer) + done, size - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            platform::SetLastErrorFromErrno(errno);
            if (written != nullptr) *written = done;
            return FALSE;
        }
        done += static_cast<DWORD>(put);
    }
    if (written != nullptr) *written = done;
    return TRUE;
}

// Without `high`, the distance is a signed 32-bit move, so -1 from FILE_END lands one byte before
// the end. With it, the two halves form one signed 64-bit offset: high 1 and distance 0 mean
// 4294967296.
DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* high, DWORD method) {
    FileObject* file = FileObject::From(handle);
    if (file == nullptr) return INVALID_SET_FILE_POINTER;
    std::int64_t offset = distance;
    if (high != nullptr) {
        // The DWORD cast stops a low half with its top bit set from sign-extending over the high
        // half.
        offset = static_cast<std::int64_t>((static_cast<std::uint64_t>(*high) << 32) |
                                           static_cast<DWORD>(distance));
    }
    int whence = SEEK_SET;
    switch (method) {
        case FILE_BEGIN:
            whence = SEEK_SET;
            break;
        case FILE_CURRENT:
            whence = SEEK_CUR;
            break;
        case FILE_END:
            whence = SEEK_END;
            break;
        default:
            return INVALID_SET_FILE_POINTER;
    }
    const off_t position = lseek(file->fd(), static_cast<off_t>(offset), whence);
    if (position < 0) return INVALID_SET_FILE_POINTER;
    const auto value = static_cast<std::uint64_t>(position);
    // Without `high`, positions above 0xFFFFFFFE are reported as failure: 0xFFFFFFFF is the
    // failure value itself, and larger ones do not fit the result.
    if (high != nullptr) {
        *high = static_cast<LONG>(value >> 32);
    } else if (value > 0xFFFFFFFEu) {
        return INVALID_SET_FILE_POINTER;
    }
    return static_cast<DWORD>(value);
}

// The result is only the low half of the size: a 5 GiB file gives 1073741824, with 1 in `high`.
DWORD GetFileSize(HANDLE handle, LPDWORD high) {
    FileObject* file = FileObject::From(handle);
    struct stat st;
    if (file == nullptr || fstat(file->fd(), &st) != 0) return INVALID_FILE_SIZE;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (high != nullptr) *high = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

BOOL FlushFileBuffers(HANDLE handle) {
    FileObject* file = FileObject::From(handle);
    return file != nullptr && fsync(file->fd()) == 0 ? TRUE : FALSE;
}

BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* access, FILETIME* write) {
    FileObject* file = FileObject::From(handle);
    struct stat st;
    if (file == nullptr || fstat(file->fd(), &st) != 0) return FALSE;
    const FILETIME modified = platform::ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    // The basic stat fields hold no creation time, so the modification time stands in for it.
    if (creation != nullptr) *creation = modified;
    if (access != nullptr) *access = platform::ToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    if (write != nullptr) *write = modified;
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path) {
    if (path == nullptr) return FALSE;
    const std::string resolved = platform::ResolveWindowsPath(path);
    struct stat st;
    // lstat looks at a symbolic link itself, so a dangling link can still be deleted; unlink then
    // removes the link, not its target.
    if (resolved.empty() || lstat(resolved.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode) || unlink(resolved.c_str()) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    if (from == nullptr || to == nullptr) return FALSE;
    const std::string source = platform::ResolveWindowsPath(from);
    const std::string target = platform::ResolveWindowsPath(to);
    struct stat st;
    if (source.empty() || target.empty() || lstat(source.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // rename replaces an existing file without asking, so the replace flag has to be checked
    // first.
    if (lstat(target.c_str(), &st) == 0) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // A folder is not replaced, even with the flag.
        if (S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    if (rename(source.c_str(), target.c_str()) != 0) {
        // A move between file systems fails with EXDEV, which is reported as ERROR_ACCESS_DENIED.
        platform::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    if (flags & MOVEFILE_WRITE_THROUGH) platform::SyncFolderOf(target);
    return TRUE;
}
