// ReadWholeFile and FileExists over the kernel32 file functions.
#include "archive/file_helpers.h"

#include <new>

#include "platform/win_file.h"

namespace {

// One value shared by all callers: the next ReadWholeFile that opens its file overwrites it, so
// FileData::Load fetches it straight after reading.
std::uint32_t g_last_read_size = 0;

HANDLE OpenForReading(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::unique_ptr<std::uint8_t[]> ReadWholeFile(const std::string& path) {
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    g_last_read_size = size;
    std::unique_ptr<std::uint8_t[]> data;
    // INVALID_FILE_SIZE is 0xFFFFFFFF in the low half, and a nonzero high half means 4 GB or more;
    // both leave data null.
    if (size != INVALID_FILE_SIZE && high == 0) data.reset(new (std::nothrow) std::uint8_t[size]);
    DWORD read = 0;
    if (data && (!ReadFile(file, data.get(), size, &read, nullptr) || read != size)) data.reset();
    CloseHandle(file);
    return data;
}

std::uint32_t GetLastReadSize() {
    return g_last_read_size;
}

// CreateFileA without backup semantics refuses directories, so they give 0 too.
int FileExists(const std::string& path) {
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(file);
    return 1;
}
