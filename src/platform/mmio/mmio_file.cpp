// RIFF walking over a caller's memory or a stdio stream. Every position is checked in 64 bits,
// so chunk sizes near 4 GiB cannot wrap a position back into the file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/win_file.h"
#include "platform/win_mmio.h"

namespace {

// Opens RIFF data from memory or a file, reads and seeks in it, and walks its chunks. A handle is
// a pointer to an MmioFile, whose single position is shared by all calls: descending searches from
// it, reading advances it, and ascending moves it past the chunk so that the next descend finds
// the following one. A memory block is not copied and must outlive the handle; a stream belongs to
// the handle and is closed with it.
class MmioFile {
  public:
    MmioFile(const std::uint8_t* data, std::uint64_t size) : data_(data), size_(size) {}
    MmioFile(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}
    ~MmioFile() {
        if (file_) std::fclose(file_);
    }
    MmioFile(const MmioFile&) = delete;
    MmioFile& operator=(const MmioFile&) = delete;

    std::uint64_t Size() const { return size_; }
    std::uint64_t Position() const { return position_; }

    bool SeekTo(std::uint64_t position) {
        // The end itself is a valid position, where reads return 0. A refused seek leaves
        // position_ as it was.
        if (position > size_) return false;
        if (file_ && std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) return false;
        position_ = position;
        return true;
    }

    // Bytes read, up to count; 0 at the end.
    std::uint64_t Read(void* buffer, std::uint64_t count) {
        if (position_ >= size_) return 0;
        // Compares with the bytes left instead of adding count to the position, which could
        // overflow. With size 100 and position 90, a request for 32 becomes 10.
        if (count > size_ - position_) count = size_ - position_;
        std::uint64_t got = count;
        if (file_) {
            got = std::fread(buffer, 1, count, file_);
        } else {
            std::memcpy(buffer, data_ + position_, count);
        }
        // Advances by what was really read, since fread may deliver less than asked.
        position_ += got;
        return got;
    }

    // Assembles the bytes as little-endian whatever the host's order: 52 49 46 46 in hex gives
    // 0x46464952. A short read fails, but has still moved the position.
    bool ReadWord(DWORD* word) {
        BYTE bytes[4];
        if (Read(bytes, 4) != 4) return false;
        *word = static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) |
                (static_cast<DWORD>(bytes[2]) << 16) | (static_cast<DWORD>(bytes[3]) << 24);
        return true;
    }

  private:
    const std::uint8_t* data_ = nullptr;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

MmioFile* FromHandle(HMMIO mmio) {
    return reinterpret_cast<MmioFile*>(mmio);
}

HMMIO Fail(LPMMIOINFO info, MMRESULT error) {
    if (info) info->wErrorRet = error;
    return nullptr;
}

}  // namespace

HMMIO mmioOpenA(LPSTR file, LPMMIOINFO info, DWORD flags) {
    // An exact comparison: read mode combined with any other flag is refused too.
    if (flags != MMIO_READ) return Fail(info, MMIOERR_CANNOTOPEN);
    MmioFile* opened = nullptr;
    if (info && info->fccIOProc == FOURCC_MEM) {
        if (!info->pchBuffer || info->cchBuffer <= 0) return Fail(info, MMIOERR_INVALIDFILE);
        opened = new (std::nothrow) MmioFile(reinterpret_cast<const std::uint8_t*>(info->pchBuffer),
                                             static_cast<std::uint64_t>(info->cchBuffer));
    } else {
        if (!file) return Fail(info, MMIOERR_FILENOTFOUND);
        std::FILE* stream = platform::OpenFileStream(file, "rb");
        if (!stream) return Fail(info, MMIOERR_FILENOTFOUND);
        // Stays -1 when seeking to the end fails, so the one check below covers that as well as a
        // failing ftell.
        long size = -1;
        if (std::fseek(stream, 0, SEEK_END) == 0) size = std::ftell(stream);
        // The upper bound keeps every file position within the signed 32-bit LONG that mmioSeek
        // returns.
        if (size < 0 || size > 0x7FFFFFFF || std::fseek(stream, 0, SEEK_SET) != 0) {
            std::fclose(stream);
            return Fail(info, MMIOERR_CANNOTREAD);
        }
        opened = new (std::nothrow) MmioFile(stream, static_cast<std::uint64_t>(size));
        // No MmioFile exists to own the stream in this case, so it is closed here.
        if (!opened) std::fclose(stream);
    }
    if (!opened) return Fail(info, MMIOERR_OUTOFMEMORY);
    if (info) info->wErrorRet = MMSYSERR_NOERROR;
    return reinterpret_cast<HMMIO>(opened);
}

MMRESULT mmioClose(HMMIO mmio, UINT) {
    // Deleting null does nothing, so closing a null handle also reports success.
    delete FromHandle(mmio);
    return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO mmio, char* buffer, LONG count) {
    MmioFile* file = FromHandle(mmio);
    if (!file || !buffer || count < 0) return -1;
    return static_cast<LONG>(file->Read(buffer, static_cast<std::uint64_t>(count)));
}

LONG mmioSeek(HMMIO mmio, LONG offset, int origin) {
    MmioFile* file = FromHandle(mmio);
    if (!file) return -1;
    std::int64_t base = 0;
    switch (origin) {
        case SEEK_SET:
            break;
        case SEEK_CUR:
            base = static_cast<std::int64_t>(file->Position());
            break;
        case SEEK_END:
            base = static_cast<std::int64_t>(file->Size());
            break;
        default:
            return -1;
    }
    // The sum is made in 64 bits and may go negative without wrapping. With size 100, SEEK_END and
    // -10 give 90, while SEEK_CUR at 5 with -10 gives -5 and is refused.
    const std::int64_t target = base + offset;
    if (target < 0 || !file->SeekTo(static_cast<std::uint64_t>(target))) return -1;
    return static_cast<LONG>(target);
}

MMRESULT mmioDescend(HMMIO mmio, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags) {
    MmioFile* file = FromHandle(mmio);
    if (!file || !chunk) return MMIOERR_CHUNKNOTFOUND;
    std::uint64_t limit = file->Size();
    if (parent) {
        // A parent's cksize counts from dwDataOffset, so a parent at 0 with size 36 has data
        // offset 8 and ends at 44. The search stops there, or at the end of the file if that comes
        // first.
        const std::uint64_t end = std::uint64_t{parent->dwDataOffset} + parent->cksize;
        if (end < limit) limit = end;
    }
    // The caller's chunk is both request and result, so the wanted id is saved before a match
    // overwrites it. The RIFF and LIST flags replace that id and match on fccType too.
    FOURCC wanted_id = chunk->ckid;
    if (flags & MMIO_FINDRIFF) wanted_id = FOURCC_RIFF;
    if (flags & MMIO_FINDLIST) wanted_id = FOURCC_LIST;
    const bool find = (flags & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST)) != 0;
    const bool find_type = (flags & (MMIO_FINDRIFF | MMIO_FINDLIST)) != 0;
    // The search runs forward from the current position, so chunks already passed are not found. A
    // header needs 8 bytes before the limit.
    for (std::uint64_t at = file->Position(); at + 8 <= limit;) {
        DWORD id = 0;
        DWORD size = 0;
        if (!file->SeekTo(at) || !file->ReadWord(&id) || !file->ReadWord(&size)) break;
        const bool has_type = id == FOURCC_RIFF || id == FOURCC_LIST;
        DWORD type = 0;
        // Reading the type leaves the position on the first inner chunk of a RIFF or LIST; for
        // other chunks it is on the data.
        if (has_type && !file->ReadWord(&type)) break;
        // Without a find flag, the first chunk met is taken whatever its id.
        if (!find || (id == wanted_id && (!find_type || type == chunk->fccType))) {
            chunk->ckid = id;
            chunk->cksize = size;
            chunk->fccType = has_type ? type : 0;
            // Points at the type word for RIFF and LIST, because cksize includes those 4 bytes.
            chunk->dwDataOffset = static_cast<DWORD>(at + 8);
            chunk->dwFlags = 0;
            return MMSYSERR_NOERROR;
        }
        // Chunks are padded to an even length: from 12, a chunk of size 5 leads to 12 + 8 + 5 + 1
        // = 26.
        at += 8 + std::uint64_t{size} + (size & 1);
    }
    return MMIOERR_CHUNKNOTFOUND;
}

MMRESULT mmioAscend(HMMIO mmio, LPMMCKINFO chunk, UINT) {
    MmioFile* file = FromHandle(mmio);
    if (!file || !chunk) return MMIOERR_CANNOTSEEK;
    // Uses the same padding as the walk in mmioDescend: data offset 20 and size 5 end at 26.
    std::uint64_t end = std::uint64_t{chunk->dwDataOffset} + chunk->cksize + (chunk->cksize & 1);
    // A chunk that runs past the end of the file ascends to the end.
    if (end > file->Size()) end = file->Size();
    return file->SeekTo(end) ? MMSYSERR_NOERROR : MMIOERR_CANNOTSEEK;
}
