/*
 * Picks a decoder by file extension, lets it open the file and creates the DirectSound buffer it
 * feeds. SetWholeSize and SetStreamSize derive the sizes and the buffer description from format_,
 * so the format must be filled in before them, and the buffer is created after them. A static
 * buffer gets all its PCM at creation; a stream buffer is created unfilled. read_position_ and
 * end_ bound what a stream may still read.
 */
#include "audio/sound_data.h"

#include <cstring>

#include "archive/paths.h"
#include "audio/direct_sound.h"
#include "audio/ogg_sound_data.h"
#include "audio/wave_sound_data.h"

namespace {

struct SoundDecoderRow {
    int type;
    const char* extension;
};

// The negative type ends the search. Mixed case such as "Wav" matches no row.
constexpr SoundDecoderRow SoundDecoderTable[] = {
    {0, "wav"}, {0, "WAV"}, {1, "ogg"}, {1, "OGG"}, {-1, "***"},
};

// 64-bit product, rounded to the nearest, halves away from zero; -1 for a zero divisor.
int MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0) return -1;
    std::int64_t product = a * b;
    const bool negative = (product < 0) != (c < 0);
    if (product < 0) product = -product;
    if (c < 0) c = -c;
    // Signs are taken off first so that adding half the divisor rounds away from zero: -3 * 1 / 2
    // becomes (3 + 1) / 2 = 2, returned as -2.
    const std::int64_t quotient = (product + c / 2) / c;
    return static_cast<int>(negative ? -quotient : quotient);
}

// Null means an unknown extension or no memory.
SoundData* NewDecoder(const std::string& name) {
    const std::string extension = GetExtension(name);
    if (extension.empty()) return nullptr;
    for (const SoundDecoderRow& row : SoundDecoderTable) {
        if (row.type < 0) break;
        if (extension != row.extension) continue;
        if (row.type == 0) return new (std::nothrow) WaveSoundData();
        return new (std::nothrow) OggSoundData();
    }
    return nullptr;
}

}  // namespace

SoundData::SoundData() {
    description_.dwSize = sizeof(DSBUFFERDESC);
    description_.dwFlags = kWholeFlags;
    // Points into this object, so a format filled in later is seen by the buffer creation; the
    // deleted copy operations keep the pointer from ending up in another object.
    description_.lpwfxFormat = &format_;
}

int SoundData::OpenWhole(const std::string&) {
    opened_ = 1;
    return 0;
}

int SoundData::OpenStream(const std::string&) {
    opened_ = 1;
    return 0;
}

// A format that passes has a block of at least 1 byte, which WholeFrames needs as its divisor.
// Example: 16-bit stereo at 44100 Hz must state a block of 4 and 176400 bytes a second.
bool SoundData::IsUsablePcm(const WAVEFORMATEX& format) {
    return format.wFormatTag == WAVE_FORMAT_PCM &&
           (format.nChannels == 1 || format.nChannels == 2) &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
           format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8 &&
           format.nSamplesPerSec >= 100 && format.nSamplesPerSec <= 200000 &&
           format.nAvgBytesPerSec == format.nSamplesPerSec * format.nBlockAlign;
}

void SoundData::SetWholeSize(DWORD total) {
    total_ = end_ = ring_ = WholeFrames(total);
    description_.dwBufferBytes = total_;
    description_.dwFlags = kWholeFlags;
}

void SoundData::SetStreamSize(DWORD total) {
    total_ = end_ = WholeFrames(total);
    // For 44100 Hz 16-bit stereo the ring is 352800 bytes; a shorter sound gets a ring of its own
    // length.
    ring_ = 2 * format_.nAvgBytesPerSec;
    if (total_ < ring_) ring_ = total_;
    description_.dwBufferBytes = ring_;
    description_.dwFlags = kStreamFlags;
}

// With end_ 1000 and position 900, a request for 200 is cut to 100 and gives 1, one for exactly
// 100 also gives 1, and one for 99 gives 0. The first test keeps the unsigned subtraction from
// wrapping.
int SoundData::ClipToEnd(DWORD* count) const {
    // A read position past the end limit (after SetEndMs) reads nothing.
    if (read_position_ >= end_) {
        *count = 0;
        return 1;
    }
    if (end_ - read_position_ <= *count) {
        *count = end_ - read_position_;
        return 1;
    }
    return 0;
}

// Needs pcm_ to hold total_ bytes. The old pointer is overwritten without a Release, so a buffer
// held there must be released beforehand.
int SoundData::CreateStaticBuffer() {
    *buffer_out_ = nullptr;
    if (FAILED(CreateDeviceBuffer(&description_, buffer_out_))) {
        *buffer_out_ = nullptr;
        return 2;
    }
    IDirectSoundBuffer* buffer = *buffer_out_;
    void* region = nullptr;
    DWORD bytes = 0;
    if (FAILED(buffer->Lock(0, total_, &region, &bytes, nullptr, nullptr, 0))) {
        // A lost buffer cannot be locked until it is restored; one retry is made.
        buffer->Restore();
        if (FAILED(buffer->Lock(0, total_, &region, &bytes, nullptr, nullptr, 0))) {
            buffer->Release();
            *buffer_out_ = nullptr;
            return 3;
        }
    }
    std::memcpy(region, pcm_, bytes);
    if (FAILED(buffer->Unlock(region, bytes, nullptr, 0))) {
        buffer->Release();
        *buffer_out_ = nullptr;
        return 4;
    }
    streaming_ = 0;
    return 0;
}

int SoundData::CreateStreamBuffer() {
    if (*buffer_out_) {
        (*buffer_out_)->Release();
        *buffer_out_ = nullptr;
    }
    if (FAILED(CreateDeviceBuffer(&description_, buffer_out_))) {
        *buffer_out_ = nullptr;
        return 2;
    }
    streaming_ = 1;
    return 0;
}

int SoundData::Seek(DWORD position) {
    read_position_ = WholeFrames(position);
    return 0;
}

void SoundData::SetEndMs(int ms) {
    end_ = static_cast<DWORD>(MsToBytes(ms));
}

// Rounds to the nearest: at 176400 bytes a second, 1000 bytes are 5.67 ms and give 6.
int SoundData::BytesToMs(DWORD bytes) const {
    if (!opened_) return -1;
    return MulDiv(bytes, 1000, format_.nAvgBytesPerSec);
}

int SoundData::MsToBytes(int ms) const {
    if (!opened_) return -1;
    return MulDiv(ms, format_.nAvgBytesPerSec, 1000);
}

namespace {

// The buffer slot is set first because both create functions write through it. If the open fails,
// *buffer_out keeps its earlier value; if the creation fails, it is null. The caller owns the
// returned source.
SoundData* OpenSource(const std::string& name, IDirectSoundBuffer** buffer_out, bool stream) {
    SoundData* source = NewDecoder(name);
    if (!source) return nullptr;
    source->SetBufferOut(buffer_out);
    const bool opened = stream ? source->OpenStream(name) == 0 && source->CreateStreamBuffer() == 0
                               : source->OpenWhole(name) == 0 && source->CreateStaticBuffer() == 0;
    if (!opened) {
        delete source;
        return nullptr;
    }
    return source;
}

}  // namespace

SoundData* OpenSoundData(const std::string& name, IDirectSoundBuffer** buffer_out) {
    return OpenSource(name, buffer_out, false);
}

SoundData* OpenSoundDataStream(const std::string& name, IDirectSoundBuffer** buffer_out) {
    return OpenSource(name, buffer_out, true);
}
