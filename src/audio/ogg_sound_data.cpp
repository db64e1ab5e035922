/*
 * Feeds Ogg Vorbis data to vorbisfile and hands out PCM. A whole source loads the file into
 * image_, which the decoder reads through the four Memory callbacks, and is decoded into
 * pcm_buffer_ in one go; a stream gives the decoder a disk file and decodes on each Read. Both
 * take their format and length through TakeFormat before any size is set, and both decode through
 * Decode. decoder_open_ tells Close whether there is a decoder to clear.
 */
#include "audio/ogg_sound_data.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Holes and decoding errors in a row after which a file is taken to have ended.
constexpr int kMaxDecodeErrors = 64;

}  // namespace

OggSoundData::OggSoundData() = default;

std::size_t OggSoundData::MemoryRead(void* destination, std::size_t size, std::size_t count,
                                     void* source) {
    auto* self = static_cast<OggSoundData*>(source);
    if (!self || size == 0 || !self->image_) return 0;
    const auto image_size = static_cast<long>(self->file_.GetSize());
    if (self->memory_offset_ >= image_size) return 0;
    std::size_t bytes = size * count;
    const auto left = static_cast<std::size_t>(image_size - self->memory_offset_);
    // Items are handed over whole, as fread counts them: with 10 bytes left and items of 4, 8
    // bytes are copied and 2 is returned.
    if (bytes > left) bytes = left - left % size;
    std::memcpy(destination, self->image_ + self->memory_offset_, bytes);
    self->memory_offset_ += static_cast<long>(bytes);
    return bytes / size;
}

// Works like fseek. The end itself is a valid target, since vorbisfile seeks there to learn the
// length; a refused seek leaves the offset as it was.
int OggSoundData::MemorySeek(void* source, ogg_int64_t offset, int origin) {
    auto* self = static_cast<OggSoundData*>(source);
    if (!self) return -1;
    const ogg_int64_t size = self->file_.GetSize();
    ogg_int64_t target = 0;
    switch (origin) {
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = self->memory_offset_ + offset;
            break;
        case SEEK_END:
            target = size + offset;
            break;
        default:
            return -1;
    }
    // Nothing before the start, nothing beyond the end.
    if (target < 0 || target > size) return -1;
    self->memory_offset_ = static_cast<long>(target);
    return 0;
}

// ov_clear calls this, so the image goes away together with the decoder.
int OggSoundData::MemoryClose(void* source) {
    auto* self = static_cast<OggSoundData*>(source);
    if (self) {
        self->file_.FreeData();
        self->image_ = nullptr;
    }
    return -1;
}

long OggSoundData::MemoryTell(void* source) {
    auto* self = static_cast<OggSoundData*>(source);
    return self ? self->memory_offset_ : -1;
}

// Writes *total only on success. The length is seconds times bytes per second: 1.5 s of 44100 Hz
// stereo is 1.5 * 176400 = 264600 bytes. It need not be a whole frame; SetWholeSize and
// SetStreamSize round it down.
bool OggSoundData::TakeFormat(DWORD max_bytes, DWORD* total) {
    const vorbis_info* info = ov_info(&decoder_, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 100 ||
        info->rate > 200000) {
        return false;
    }
    std::memset(&format_, 0, sizeof format_);
    format_.wFormatTag = WAVE_FORMAT_PCM;
    format_.nChannels = static_cast<WORD>(info->channels);
    format_.nSamplesPerSec = static_cast<DWORD>(info->rate);
    format_.nBlockAlign = static_cast<WORD>(info->channels * 2);
    format_.nAvgBytesPerSec = format_.nBlockAlign * format_.nSamplesPerSec;
    format_.wBitsPerSample = 16;
    // A damaged stream can claim a negative or enormous length.
    const double seconds = ov_time_total(&decoder_, -1);
    if (!std::isfinite(seconds) || seconds < 0.0) return false;
    const double bytes = seconds * format_.nAvgBytesPerSec;
    // Compared as a double, so the cast below cannot overflow a DWORD.
    if (bytes > max_bytes) return false;
    *total = static_cast<DWORD>(bytes);
    return true;
}

// ov_read may deliver less than asked, hence the loop. Negative results are holes or errors: 64 in
// a row are skipped, the 65th ends the stream, and good data resets the count. *ended stays false
// when count is filled, even if nothing follows.
DWORD OggSoundData::Decode(std::uint8_t* destination, DWORD count, bool* ended) {
    DWORD done = 0;
    int errors = 0;
    *ended = false;
    while (done < count) {
        const long r = ov_read(&decoder_, reinterpret_cast<char*>(destination + done),
                               static_cast<int>(count - done), 0, 2, 1, nullptr);
        if (r > 0) {
            done += static_cast<DWORD>(r);
            errors = 0;
        } else if (r == 0 || ++errors > kMaxDecodeErrors) {
            *ended = true;
            break;
        }
    }
    return done;
}

int OggSoundData::OpenWhole(const std::string& name) {
    image_ = file_.Load(name);
    if (!image_) return 1;
    memory_offset_ = 0;
    const ov_callbacks callbacks{MemoryRead, MemorySeek, MemoryClose, MemoryTell};
    // The callbacks get this object as their source, so image_ and memory_offset_ must be set
    // before. On failure decoder_open_ is still false, and Close frees the image without ov_clear.
    if (ov_open_callbacks(this, &decoder_, nullptr, 0, callbacks) != 0) {
        Close();
        return 2;
    }
    decoder_open_ = true;
    DWORD total = 0;
    if (!TakeFormat(kMaxWholeBytes, &total)) {
        Close();
        return 2;
    }
    SetWholeSize(total);
    pcm_buffer_.reset(new (std::nothrow) std::uint8_t[total_ == 0 ? 1 : total_]);
    if (!pcm_buffer_) {
        Close();
        return 3;
    }
    bool ended = false;
    const DWORD done = Decode(pcm_buffer_.get(), total_, &ended);
    // The time-based length can run a few samples past the decoded ones.
    std::memset(pcm_buffer_.get() + done, 0, total_ - done);
    // CreateStaticBuffer copies total_ bytes from here.
    pcm_ = pcm_buffer_.get();
    opened_ = 1;
    return 0;
}

int OggSoundData::OpenStream(const std::string& name) {
    if (file_.OpenFile(name, "rb") != 0) return 1;
    // A failed ov_open leaves the file with file_, and Close then closes it.
    if (ov_open(file_.GetFile(), &decoder_, nullptr, 0) != 0) {
        Close();
        return 2;
    }
    // The decoder closes the stream from now on.
    file_.DetachFile();
    decoder_open_ = true;
    DWORD total = 0;
    if (!TakeFormat(kMaxStreamBytes, &total)) {
        Close();
        return 2;
    }
    SetStreamSize(total);
    opened_ = 1;
    return 0;
}

// Returns 1 in two cases: the request reached end_, or the decoder ran dry first. In the second
// the position goes back to 0.
int OggSoundData::Read(void* destination, DWORD* count) {
    if (!streaming_) return 2;
    const int result = ClipToEnd(count);
    bool ended = false;
    const DWORD done = Decode(static_cast<std::uint8_t*>(destination), *count, &ended);
    *count = done;
    if (ended) {
        read_position_ = 0;
        return 1;
    }
    read_position_ += done;
    return result;
}

int OggSoundData::Seek(DWORD position) {
    if (!streaming_) return 1;
    if (position >= end_) return 2;
    // With 4-byte frames, position 1003 becomes 1000, which is sample 250.
    read_position_ = WholeFrames(position);
    // By sample, not by time: a time in seconds can land one sample short.
    return ov_pcm_seek(&decoder_, read_position_ / format_.nBlockAlign) == 0 ? 0 : 3;
}

// The decoder goes first, as clearing it still calls MemoryClose on this object. A repeated call,
// such as the destructor's, finds decoder_open_ false and skips ov_clear.
void OggSoundData::Close() {
    if (decoder_open_) ov_clear(&decoder_);
    std::memset(&decoder_, 0, sizeof decoder_);
    decoder_open_ = false;
    file_.FreeData();
    file_.Close();
    memory_offset_ = 0;
    image_ = nullptr;
    pcm_ = nullptr;
    pcm_buffer_.reset();
}
