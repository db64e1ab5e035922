// The named mutex of the single-instance guard: an exclusive flock on "<name>.lock" in the lock
// folder. flock locks belong to the open file, so a second CreateMutexA of the same name is
// refused also inside one process, and the kernel drops the lock when the process dies.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/host_seam.h"
#include "platform/kernel_object.h"
#include "platform/text_encoding.h"
#include "platform/win_error.h"
#include "platform/win_sync.h"

namespace {

std::mutex& FolderLock() {
    static std::mutex lock;
    return lock;
}

std::string& FolderOverride() {
    static std::string folder;
    return folder;
}

std::string LockFolder() {
    {
        std::lock_guard<std::mutex> guard(FolderLock());
        if (!FolderOverride().empty()) return FolderOverride();
    }
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return "/tmp";
}

// The mutex name as one file name: path separators and control bytes become '_'.
std::string LockFileName(LPCSTR name) {
    std::string file = platform::Cp932ToUtf8(name ? name : "");
    for (char& c : file) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
    }
    if (file.empty() || file == "." || file == "..") file = "_" + file;
    return file + ".lock";
}

class NamedMutex : public platform::KernelObject {
  public:
    explicit NamedMutex(int fd) : fd_(fd) {}
    ~NamedMutex() override { close(fd_); }

    bool TryAcquire() {
        owned_ = flock(fd_, LOCK_EX | LOCK_NB) == 0;
        return owned_;
    }

    bool Release() {
        if (!owned_) return false;
        flock(fd_, LOCK_UN);
        owned_ = false;
        return true;
    }

    DWORD Wait(DWORD) override { return owned_ ? WAIT_OBJECT_0 : WAIT_FAILED; }

  private:
    const int fd_;
    bool owned_ = false;
};

}  // namespace

namespace platform::host {

void SetLockFolder(const std::string& folder) {
    std::lock_guard<std::mutex> guard(FolderLock());
    FolderOverride() = folder;
}

}  // namespace platform::host

HANDLE CreateMutexA(SECURITY_ATTRIBUTES*, BOOL, LPCSTR name) {
    std::string path = LockFolder() + "/" + LockFileName(name);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    auto* mutex = new NamedMutex(fd);
    // The single-instance guard always asks for ownership; a mutex held elsewhere exists.
    SetLastError(mutex->TryAcquire() ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return mutex->AsHandle();
}

BOOL ReleaseMutex(HANDLE handle) {
    auto* mutex = platform::HandleAs<NamedMutex>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return mutex->Release() ? TRUE : FALSE;
}
