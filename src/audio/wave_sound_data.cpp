/*
 * Finds the format and the samples of a RIFF wave file and serves them in one of two ways.
 * OpenWhole walks an image in memory and points pcm_ into it. OpenStream walks the file through
 * mmio, then leaves the data to the stdio stream of file_, which Read and Seek use. WalkChunks
 * parses for both, and each opener cuts the claimed data size to the bytes present.
 */
#include "audio/wave_sound_data.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "archive/paths.h"

namespace {

constexpr FOURCC kWaveType = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFormatChunk = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kDataChunk = mmioFOURCC('d', 'a', 't', 'a');
constexpr DWORD kPcmFormatSize = 16;

}  // namespace

WaveSoundData::Walk WaveSoundData::WalkChunks(HMMIO mmio, DWORD file_size, MMCKINFO* data) {
    MMCKINFO riff{};
    riff.fccType = kWaveType;
    if (mmioDescend(mmio, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return Walk::kNoRiff;
    MMCKINFO format{};
    format.ckid = kFormatChunk;
    if (mmioDescend(mmio, &format, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        return Walk::kNoFormat;
    }
    format_chunk_size_ = format.cksize;
    std::memset(&format_, 0, sizeof format_);
    // The bounds check below adds in 64 bits: a claimed size of 0xFFFFFFF0 at offset 20 would wrap
    // to 4 in 32 bits and pass as lying inside the file.
    const LONG wanted = format.cksize < sizeof format_ ? static_cast<LONG>(format.cksize)
                                                       : static_cast<LONG>(sizeof format_);
    // The record must be whole and inside the file; further bytes of a longer chunk are not kept.
    if (format.cksize < kPcmFormatSize ||
        std::uint64_t{format.dwDataOffset} + format.cksize > file_size ||
        mmioRead(mmio, reinterpret_cast<char*>(&format_), wanted) != wanted) {
        return Walk::kBadFormat;
    }
    if (format.cksize == kPcmFormatSize) format_.cbSize = 0;
    if (!IsUsablePcm(format_)) return Walk::kBadFormat;
    // Leaves the format chunk, so the search for the data continues with the chunk behind it.
    mmioAscend(mmio, &format, 0);
    data->ckid = kDataChunk;
    if (mmioDescend(mmio, data, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return Walk::kNoData;
    return Walk::kOk;
}

int WaveSoundData::OpenWhole(const std::string& name) {
    image_ = file_.Load(name);
    if (!image_) return 1;
    const DWORD size = file_.GetSize();
    // mmio takes the length as a signed LONG, in which a larger size would turn negative.
    if (size > static_cast<DWORD>(LONG_MAX)) return 3;
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<char*>(image_);
    info.cchBuffer = static_cast<LONG>(size);
    HMMIO mmio = mmioOpenA(nullptr, &info, MMIO_READ);
    if (!mmio) return 3;
    MMCKINFO data{};
    const Walk walk = WalkChunks(mmio, size, &data);
    mmioClose(mmio, 0);
    switch (walk) {
        case Walk::kOk:
            break;
        case Walk::kNoRiff:
            return 4;
        case Walk::kNoFormat:
        case Walk::kBadFormat:
            return 5;
        case Walk::kNoData:
            return 6;
    }
    // A data chunk that runs past the end of the image keeps what the image holds.
    const DWORD held = size - data.dwDataOffset;
    // A 1000-byte image with its data at 44 and a chunk size of 2000 gives 956 bytes; the limit
    // below applies to this clipped size.
    const DWORD bytes = data.cksize < held ? data.cksize : held;
    if (bytes > kMaxWholeBytes) return 6;
    SetWholeSize(bytes);
    pcm_ = image_ + data.dwDataOffset;
    opened_ = 1;
    return 0;
}

int WaveSoundData::OpenStream(const std::string& name) {
    Close();
    if (file_.OpenFile(name, "rb") != 0) return 1;
    std::string path = CombinePath(BaseDirectory, name);
    HMMIO mmio = mmioOpenA(path.data(), nullptr, MMIO_READ);
    if (!mmio) {
        Close();
        return 2;
    }
    // Seeking to the end yields the size; the rewind lets the walk start at the RIFF header.
    const LONG size = mmioSeek(mmio, 0, SEEK_END);
    mmioSeek(mmio, 0, SEEK_SET);
    MMCKINFO data{};
    const Walk walk = size < 0 ? Walk::kNoRiff : WalkChunks(mmio, static_cast<DWORD>(size), &data);
    mmioClose(mmio, 0);
    if (walk != Walk::kOk) {
        Close();
        // The codes differ from those of OpenWhole: a missing RIFF header is 3 here and 4 there.
        switch (walk) {
            case Walk::kNoRiff:
                return 3;
            case Walk::kNoFormat:
                return 4;
            case Walk::kBadFormat:
                return 5;
            default:
                return 6;
        }
    }
    const DWORD held = static_cast<DWORD>(size) - data.dwDataOffset;
    SetStreamSize(data.cksize < held ? data.cksize : held);
    data_offset_ = data.dwDataOffset;
    opened_ = 1;
    streaming_ = 1;
    return 0;
}

int WaveSoundData::Read(void* destination, DWORD* count) {
    if (!streaming_) return 2;
    int result = ClipToEnd(count);
    if (*count == 0) return result;
    // The stdio position can be ahead of read_position_ after a short read that was cut to whole
    // frames: with 4-byte frames, 1002 bytes count as 1000. Seeking first brings the two together.
    Seek(read_position_);
    std::FILE* stream = file_.GetFile();
    const DWORD got = stream ? static_cast<DWORD>(std::fread(destination, 1, *count, stream)) : 0;
    if (got != *count) {
        // A short read, or having no stdio stream, is reported like the end of the sound and not
        // as an error.
        result = 1;
        *count = WholeFrames(got);
    }
    read_position_ += *count;
    return result;
}

int WaveSoundData::Seek(DWORD position) {
    if (!streaming_) return 1;
    // The end itself is refused too, and the read position then stays where it was.
    if (position >= end_) return 2;
    read_position_ = WholeFrames(position);
    if (std::FILE* stream = file_.GetFile()) {
        std::fseek(stream, static_cast<long>(data_offset_) + static_cast<long>(read_position_),
                   SEEK_SET);
    }
    return 0;
}

void WaveSoundData::Close() {
    file_.Close();
    // Both pointers lead into the image that file_ loaded, so they must not outlive it.
    image_ = nullptr;
    pcm_ = nullptr;
}
