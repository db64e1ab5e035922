// FileData: archive entries are checked against their archive's real size and against the
// largest size an LZSS stream of that length can unpack to before anything is allocated.
#include "archive/file_data.h"

#include <memory>
#include <new>
#include <utility>

#include "archive/archive_format.h"
#include "archive/archive_manager.h"
#include "archive/file_helpers.h"
#include "archive/lzss_codec.h"
#include "archive/paths.h"
#include "platform/win_file.h"

namespace {

// The stored bytes of an entry, or null when they cannot all be read.
std::unique_ptr<std::uint8_t[]> ReadStored(const ArchiveEntry& entry) {
    if (entry.archive < 0 || static_cast<std::size_t>(entry.archive) >= ArchivePaths.size()) {
        return nullptr;
    }
    HANDLE file = CreateFileA(ArchivePaths[entry.archive].c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    const std::uint64_t file_size = (static_cast<std::uint64_t>(high) << 32) | low;
    std::unique_ptr<std::uint8_t[]> buffer;
    // The sum is taken in 64 bits so that it cannot wrap: offset 0xFFFFFFF0 with stored size 0x20
    // gives 0x100000010, where 32 bits would give 0x10 and pass the check.
    if (std::uint64_t{entry.offset} + entry.stored_size <= file_size) {
        buffer.reset(new (std::nothrow) std::uint8_t[entry.stored_size]);
    }
    LONG offset_high = 0;
    DWORD read = 0;
    // Passing offset_high makes the low half unsigned; without it, an offset of 0x80000000 or more
    // would count as a negative distance. A short read drops the whole buffer.
    if (buffer && (SetFilePointer(file, static_cast<LONG>(entry.offset), &offset_high,
                                  FILE_BEGIN) != entry.offset ||
                   !ReadFile(file, buffer.get(), entry.stored_size, &read, nullptr) ||
                   read != entry.stored_size)) {
        buffer.reset();
    }
    CloseHandle(file);
    return buffer;
}

}  // namespace

// The source gives up its stream and its data, so its destructor closes and frees nothing that now
// belongs here.
FileData::FileData(FileData&& other) noexcept
    : stream_flag_(std::exchange(other.stream_flag_, false)),
      data_(std::move(other.data_)),
      size_(other.size_),
      stream_(std::exchange(other.stream_, nullptr)) {}

FileData& FileData::operator=(FileData&& other) noexcept {
    // Without this test, a self-move would close the object's own stream and free its data.
    if (this != &other) {
        Close();
        stream_flag_ = std::exchange(other.stream_flag_, false);
        data_ = std::move(other.data_);
        size_ = other.size_;
        stream_ = std::exchange(other.stream_, nullptr);
    }
    return *this;
}

FileData::~FileData() {
    Close();
}

// A linear scan in mount order, so an earlier archive's entry hides a later one of the same name.
int FileData::FindEntry(const std::string& name) {
    for (std::size_t i = 0; i < ArchiveEntries.size(); ++i) {
        if (ArchiveEntries[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::uint8_t* FileData::Load(const std::string& name) {
    // The old data goes first, even when this load then fails; size_ keeps its earlier value on
    // the paths that return before setting it.
    FreeData();
    const int index = FindEntry(name);
    if (index < 0) {
        const std::string path = CombinePath(BaseDirectory, name);
        if (!FileExists(path)) return nullptr;
        data_ = ReadWholeFile(path);
        size_ = GetLastReadSize();
        return data_.get();
    }

    const ArchiveEntry& entry = ArchiveEntries[index];
    // An entry with no stored bytes yields null, whereas an empty disk file yields a valid empty
    // buffer.
    if (entry.stored_size == 0) return nullptr;
    // The product is formed in 64 bits, so a large stored size cannot wrap and reject a good
    // entry.
    if (entry.unpacked_size >
        archive_format::kMostUnpackedPerStoredByte * std::uint64_t{entry.stored_size}) {
        return nullptr;
    }
    std::unique_ptr<std::uint8_t[]> stored = ReadStored(entry);
    if (!stored) return nullptr;
    if (entry.unpacked_size == 0) {
        data_ = std::move(stored);
        size_ = entry.stored_size;
        return data_.get();
    }
    LzssCodec codec;
    std::uint8_t* unpacked = nullptr;
    // Decode allocates the output with new[] and frees it again on failure, so only a successful
    // result is handed to data_, which releases it with delete[].
    if (codec.Decode(stored.get(), entry.stored_size, &unpacked, entry.unpacked_size, true) != 0) {
        return nullptr;
    }
    data_.reset(unpacked);
    size_ = entry.unpacked_size;
    return data_.get();
}

int FileData::OpenFile(const std::string& name, const char* mode) {
    // Close also frees loaded data, so the object holds either data or a stream, and neither when
    // the open fails.
    Close();
    stream_ = platform::OpenFileStream(CombinePath(BaseDirectory, name).c_str(), mode);
    if (stream_ == nullptr) return 1;
    stream_flag_ = true;
    return 0;
}

std::FILE* FileData::DetachFile() {
    // Read the stream before the fields are cleared; loaded data is not touched.
    std::FILE* stream = GetFile();
    stream_ = nullptr;
    stream_flag_ = false;
    return stream;
}

void FileData::Close() {
    // Clearing the fields afterwards lets Close run again, as the destructor does after an
    // explicit call, without a second fclose.
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    stream_flag_ = false;
    FreeData();
}
