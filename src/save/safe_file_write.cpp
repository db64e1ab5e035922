// Temporary file, full write, flush, rename.
#include "save/safe_file_write.h"

#include <algorithm>

#include "platform/win_file.h"

namespace {

// Writes the new contents to a sibling temporary file in pieces, flushes and closes it, and
// renames it over the target as the last step. Each stage runs only when the one before it
// succeeded, and a failure after creation deletes the temporary. One process-wide hook is asked
// between the stages and can stop the write at any of them.
SafeWriteHook g_hook = nullptr;

bool Observe(SafeWriteStep step, std::uint32_t bytesWritten) {
    return g_hook == nullptr || g_hook(step, bytesWritten);
}

bool WriteAll(HANDLE file, const std::uint8_t* data, std::uint32_t size) {
    std::uint32_t done = 0;
    while (done < size) {
        // For 40000 bytes the pieces are 16384, 16384 and 7232.
        const DWORD piece = std::min(size - done, kSafeWritePiece);
        DWORD written = 0;
        // A short write is accepted and the next pass resumes at done, but a successful call that
        // wrote nothing would loop forever and so counts as a failure.
        if (!WriteFile(file, data + done, piece, &written, nullptr) || written == 0 ||
            written > piece) {
            return false;
        }
        done += written;
        if (!Observe(SafeWriteStep::kWrote, done)) return false;
    }
    return true;
}

}  // namespace

std::string SafeWriteTemporaryPath(const std::string& path) {
    return path + ".tmp";
}

void SetSafeWriteHook(SafeWriteHook hook) {
    g_hook = hook;
}

int WriteFileSafely(const std::string& path, const std::uint8_t* data, std::uint32_t size) {
    const std::string temporary = SafeWriteTemporaryPath(path);
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    const bool written = Observe(SafeWriteStep::kCreated, 0) && WriteAll(file, data, size) &&
                         FlushFileBuffers(file) && Observe(SafeWriteStep::kFlushed, size);
    // Closed even after a failed write: the file was opened without sharing, so neither the delete
    // nor the rename could succeed while this handle is open.
    const bool closed = CloseHandle(file) != 0;
    if (!written || !closed) {
        DeleteFileA(temporary.c_str());
        return 4;
    }
    if (!MoveFileExA(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return 2;
    }
    return 0;
}
