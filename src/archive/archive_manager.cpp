// Mounting: every size and count from an archive is checked against the file's real size
// before anything is allocated, and every read must deliver all its bytes.
#include "archive/archive_manager.h"

#include <cstring>
#include <memory>
#include <new>

#include "archive/archive_format.h"
#include "archive/file_helpers.h"
#include "archive/lzss_codec.h"
#include "archive/paths.h"
#include "platform/win_file.h"

// Mounts the .adf archives of the base directory into two global tables that describe every packed
// file. MountGameArchives rebuilds the ownership text and hands it to MountArchives, which empties
// the tables and runs OpenArchive on each archive found until one fails. OpenArchive checks the
// header, directory and ownership text before it adds any entry. Entries name their archive by its
// index in ArchivePaths, so the two tables are filled and cleared together.
std::vector<ArchiveEntry> ArchiveEntries;
std::vector<std::string> ArchivePaths;

namespace {

// Clears the tables at process exit; defined after them so that it is destroyed first.
struct ArchiveManager {
    ~ArchiveManager() { ClearArchives(); }
} archive_manager;

// Closes the archive on every way out.
class OpenFile {
  public:
    explicit OpenFile(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~OpenFile() {
        if (ok()) CloseHandle(handle_);
    }
    // A copy would close the same handle a second time.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
    // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296 bytes.
    std::uint64_t Size() const {
        DWORD high = 0;
        const DWORD low = GetFileSize(handle_, &high);
        return (static_cast<std::uint64_t>(high) << 32) | low;
    }
    // ReadFile also succeeds when the file ends early, so the byte count has to be compared too.
    bool ReadExactly(void* buffer, std::uint32_t size) {
        DWORD read = 0;
        return ReadFile(handle_, buffer, size, &read, nullptr) && read == size;
    }

  private:
    HANDLE handle_;
};

}  // namespace

// Reads the file strictly forward and never seeks: header, directory, then records. Each read
// therefore has to take exactly its part, or the next one starts in the wrong place. Every stage
// that fails has its own result code.
int OpenArchive(const std::string& path, const std::string& ownership) {
    using namespace archive_format;
    // Tells an absent file apart from one that exists but cannot be opened.
    if (!FileExists(path)) return kArchiveMissing;
    OpenFile file(path);
    if (!file.ok()) return kArchiveCannotOpen;
    const std::uint64_t file_size = file.Size();

    std::uint8_t header[kHeaderSize];
    if (!file.ReadExactly(header, kHeaderSize)) return kArchiveNoHeader;
    if (std::memcmp(header, kMagic, kMagicSize) != 0) return kArchiveBadMagic;
    const std::uint32_t stored = ReadU32(header + 16);
    const std::uint32_t unpacked = ReadU32(header + 20);
    const std::uint32_t count = ReadU32(header + 24);

    // Added in 64 bits: a stored size of 4294967295 plus 32 would wrap to 31 in 32 bits and pass
    // the test.
    if (kHeaderSize + static_cast<std::uint64_t>(stored) > file_size) return kArchiveNoDirectory;
    // The extra byte is room for the closing NUL. The nothrow form turns a failed allocation into
    // a result code instead of an exception.
    std::unique_ptr<std::uint8_t[]> directory(new (std::nothrow)
                                                  std::uint8_t[std::uint64_t{stored} + 1]);
    if (!directory) return kArchiveNoMemory;
    if (!file.ReadExactly(directory.get(), stored)) return kArchiveNoDirectory;

    std::uint32_t plain_size = stored;
    if (unpacked != 0) {
        // Bounds the allocation below: a directory of 100 stored bytes may claim at most 900
        // unpacked.
        if (unpacked > kMostUnpackedPerStoredByte * stored) return kArchiveCannotUnpack;
        std::unique_ptr<std::uint8_t[]> plain(new (std::nothrow)
                                                  std::uint8_t[std::uint64_t{unpacked} + 1]);
        if (!plain) return kArchiveCannotUnpack;
        // Decode gets the address of this separate pointer, so plain keeps ownership of the buffer
        // whatever happens to it.
        std::uint8_t* destination = plain.get();
        LzssCodec codec;
        if (codec.Decode(directory.get(), stored, &destination, unpacked, false) != 0) {
            return kArchiveCannotUnpack;
        }
        directory = std::move(plain);
        plain_size = unpacked;
    }
    // Comes after unpacking because the scramble lies on the plain bytes, not on the LZSS stream.
    for (std::uint32_t i = 0; i < plain_size; ++i) directory[i] = Descramble(directory[i]);
    // A directory whose last string has no NUL of its own still ends.
    directory[plain_size] = 0;

    const char* text = reinterpret_cast<const char*>(directory.get());
    const std::string found(text);
    std::vector<std::string> names;
    // Steps from string to string: an ownership text of 3 characters puts the first name at 4, and
    // a name of 5 puts the next at 10.
    for (std::size_t at = found.size() + 1; at < plain_size;) {
        const std::size_t length = std::strlen(text + at);
        if (length == 0) break;
        names.emplace_back(text + at, length);
        at += length + 1;
    }
    directory.reset();

    // An empty ownership text is refused even when the caller passes an empty one.
    if (found.empty() || found.size() != ownership.size()) return kArchiveOwnershipLength;
    if (found != ownership) return kArchiveOwnershipDiffers;
    // Keeps names[i] in range below; surplus names are ignored.
    if (names.size() < count) return kArchiveTooFewNames;

    // The index this archive's path will get, since the path is pushed only after the records.
    const int index = static_cast<int>(ArchivePaths.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t record[kRecordSize];
        // Records pair with names by position. The tables grow one record at a time, so an
        // overstated count ends at the first short read instead of reserving memory.
        if (!file.ReadExactly(record, kRecordSize)) return kArchiveNoRecord;
        ArchiveEntries.push_back({std::move(names[i]), index, ReadU32(record), ReadU32(record + 4),
                                  ReadU32(record + 8), ReadU32(record + 12)});
    }
    ArchivePaths.push_back(path);
    return kArchiveOk;
}

int MountArchives(const std::string& ownership) {
    // Mounting again replaces the earlier tables instead of adding to them.
    ClearArchives();
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(CombinePath(BaseDirectory, "*.adf").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return kArchiveNoneFound;
    int result = kArchiveOk;
    do {
        // The first failure ends the search and becomes the result; archives opened before it stay
        // in the tables.
        result = OpenArchive(CombinePath(BaseDirectory, found.cFileName), ownership);
    } while (result == kArchiveOk && FindNextFileA(search, &found));
    FindClose(search);
    return result;
}

std::string RebuildInvertedText(std::uint16_t count, const std::uint8_t* inverted) {
    std::string text(count, '\0');
    for (std::uint16_t i = 0; i < count; ++i) {
        // The complement is taken as an int, so it is cut back to a byte first: 0xBE becomes 0x41,
        // the letter A.
        text[i] = static_cast<char>(static_cast<std::uint8_t>(~inverted[i]));
    }
    return text;
}

int MountGameArchives(std::uint16_t count, const std::uint8_t* inverted) {
    return MountArchives(RebuildInvertedText(count, inverted));
}

void ClearArchives() {
    ArchiveEntries.clear();
    ArchivePaths.clear();
}
