// The kernel objects behind file and search handles.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/kernel_object.h"
#include "platform/win_file.h"

namespace platform {

class FileObject : public KernelObject {
  public:
    FileObject(int fd, bool readable, bool writable)
        : fd_(fd), readable_(readable), writable_(writable) {}
    ~FileObject() override;

    int fd() const { return fd_; }
    bool readable() const { return readable_; }
    bool writable() const { return writable_; }

    // Null when the handle is not a file.
    static FileObject* From(HANDLE handle) {
        return dynamic_cast<FileObject*>(KernelObject::FromHandle(handle));
    }

  private:
    int fd_;
    bool readable_;
    bool writable_;
};

class SearchObject : public KernelObject {
  public:
    explicit SearchObject(std::vector<WIN32_FIND_DATAA> found) : found_(std::move(found)) {}

    // FALSE when the search is used up.
    BOOL Next(WIN32_FIND_DATAA* data) {
        if (next_ >= found_.size()) return FALSE;
        *data = found_[next_++];
        return TRUE;
    }

    static SearchObject* From(HANDLE handle) {
        return dynamic_cast<SearchObject*>(KernelObject::FromHandle(handle));
    }

  private:
    std::vector<WIN32_FIND_DATAA> found_;
    std::size_t next_ = 0;
};

// Sets the last-error code for a failed POSIX call's errno.
void SetLastErrorFromErrno(int error);

// POSIX modification time as a FILETIME.
FILETIME ToFileTime(long long seconds, long nanoseconds);

}  // namespace platform
