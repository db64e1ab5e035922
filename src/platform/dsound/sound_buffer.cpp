/*
 * Resamples PCM buffers into an accumulator they share, and works out how far a looping buffer may
 * play before the program that fills it must act. CreateSecondary registers a buffer with the
 * mixer, Play starts it, and MixInto then moves its position forward. Unlock and
 * GetCurrentPosition record what the program has written and seen, and FramesBeforeWriterWait
 * turns those counts into a limit. Calls that can change this limit take the mixer's mutex and
 * notify the mixer after letting it go.
 */
#include "platform/dsound/sound_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "platform/dsound/sound_failures.h"
#include "platform/dsound/sound_mixer.h"
#include "platform/dsound/sound_output.h"

namespace platform::dsound {

namespace {

constexpr DWORD kMinRate = 100;
constexpr DWORD kMaxRate = 200000;
constexpr DWORD kMinBytes = 4;
constexpr DWORD kMaxBytes = 0x0FFFFFFF;
// One source frame per output frame in 32.32 fixed point, the step when both rates are equal.
constexpr std::uint64_t kUnitStep = std::uint64_t{1} << 32;

// Source frames per output frame in 32.32 fixed point, rounded down: 22050 Hz into 44100 Hz gives
// 0x80000000, half a frame. The output rate must not be zero.
std::uint64_t StepFor(DWORD source_rate, DWORD output_rate) {
    return (std::uint64_t{source_rate} << 32) / output_rate;
}

// Volume is in hundredths of a decibel and the result in Q15: 0 gives 32768 and -600 gives 16423,
// about half the amplitude.
std::int32_t GainFor(LONG volume) {
    if (volume <= DSBVOLUME_MIN) return 0;
    return static_cast<std::int32_t>(std::lround(32768.0 * std::pow(10.0, volume / 2000.0)));
}

template <int kBits, int kChannels>
inline void ReadFrame(const std::uint8_t* data, std::uint32_t frame, std::int32_t* left,
                      std::int32_t* right) {
    // 8-bit samples are unsigned around 128, so they are centred and scaled to the 16-bit range: 0
    // becomes -32768 and 255 becomes 32512. Mono goes to both sides.
    if constexpr (kBits == 8) {
        const std::uint8_t* p = data + std::size_t{frame} * kChannels;
        *left = (static_cast<std::int32_t>(p[0]) - 128) * 256;
        *right = kChannels == 2 ? (static_cast<std::int32_t>(p[1]) - 128) * 256 : *left;
    } else {
        std::int16_t s[kChannels];
        // Copying reads the samples without treating the byte storage as an array of 16-bit
        // values.
        std::memcpy(s, data + std::size_t{frame} * 2 * kChannels, sizeof s);
        *left = s[0];
        *right = s[kChannels - 1];
    }
}

// A play position, passed in and handed back. Unlike frame, which wraps in a loop, advanced counts
// every source frame passed, whole laps included.
struct MixCursor {
    std::uint32_t frame;
    std::uint32_t fraction;
    bool ended;
    std::uint64_t advanced;
};

// Adds up to `frames` output frames; stops early at the end of a once-only buffer.
template <int kBits, int kChannels>
MixCursor MixFrames(const std::uint8_t* data, std::uint32_t total, bool looping, MixCursor cursor,
                    std::uint64_t step, std::int32_t gain, std::int32_t* accumulator,
                    std::size_t frames) {
    std::uint32_t frame = cursor.frame;
    std::uint32_t fraction = cursor.fraction;
    std::uint64_t advanced = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        std::int32_t left;
        std::int32_t right;
        ReadFrame<kBits, kChannels>(data, frame, &left, &right);
        if (fraction != 0) {
            std::uint32_t next = frame + 1;
            // On the last frame a loop blends into its first frame, while a once-only buffer
            // blends with itself, so nothing is read past the end.
            if (next >= total) next = looping ? 0 : frame;
            std::int32_t next_left;
            std::int32_t next_right;
            ReadFrame<kBits, kChannels>(data, next, &next_left, &next_right);
            // 15 bits are as many as the product can take: the largest difference, 65535, times
            // 32767 is 2147385345, just within 32 signed bits.
            const std::int32_t weight = static_cast<std::int32_t>(fraction >> 17);  // Q15
            left += ((next_left - left) * weight) >> 15;
            right += ((next_right - right) * weight) >> 15;
        }
        // Adds to what other buffers have left there and does not clip the sum.
        accumulator[2 * i] += (left * gain) >> 15;
        accumulator[2 * i + 1] += (right * gain) >> 15;
        // The upper half of the sum is whole frames and the lower half the new fraction: fraction
        // 0.75 with step 0.5 moves one frame and leaves 0.25.
        const std::uint64_t position = std::uint64_t{fraction} + step;
        const std::uint64_t whole = position >> 32;
        fraction = static_cast<std::uint32_t>(position);
        advanced += whole;
        std::uint64_t next_frame = frame + whole;
        if (next_frame >= total) {
            // The cursor goes back to the start, so the next Play begins at frame 0.
            if (!looping) return {0, 0, true, advanced};
            // A remainder is needed because one step can pass a short loop more than once: with 2
            // frames, frame 1 and a step of 4 give 5, which is frame 1 again.
            next_frame %= total;
        }
        frame = static_cast<std::uint32_t>(next_frame);
    }
    return {frame, fraction, false, advanced};
}

}  // namespace

bool IsMixablePcm(const WAVEFORMATEX& format) {
    return format.wFormatTag == WAVE_FORMAT_PCM &&
           (format.nChannels == 1 || format.nChannels == 2) &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
           format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8 &&
           format.nSamplesPerSec >= kMinRate && format.nSamplesPerSec <= kMaxRate;
}

// The format must have passed IsMixablePcm and the size IsBufferSizeAccepted, as neither is
// checked here. The caller gets the first reference.
SoundBuffer* SoundBuffer::CreateSecondary(const WAVEFORMATEX& format, DWORD bytes, DWORD flags) {
    auto* buffer = new (std::nothrow) SoundBuffer();
    if (!buffer) return nullptr;
    buffer->data_.reset(new (std::nothrow) std::uint8_t[bytes]);
    if (!buffer->data_) {
        delete buffer;
        return nullptr;
    }
    // Silence is the middle value 0x80 for unsigned 8-bit samples and zero for 16-bit ones.
    std::memset(buffer->data_.get(), format.wBitsPerSample == 8 ? 0x80 : 0, bytes);
    buffer->bytes_ = bytes;
    buffer->frames_ = bytes / format.nBlockAlign;
    buffer->format_ = format;
    buffer->format_.cbSize = 0;
    buffer->flags_ = flags;
    // Registering comes last, so the mixer does not meet a buffer whose fields are still unset.
    Mixer::Instance().Register(buffer);
    return buffer;
}

// A primary buffer has no data and zero frames and is not registered, so methods that divide by
// the frame count or block size must turn it away first.
SoundBuffer* SoundBuffer::CreatePrimary() {
    auto* buffer = new (std::nothrow) SoundBuffer();
    if (buffer) buffer->primary_ = true;
    return buffer;
}

// Call it only after IsMixablePcm has accepted the format, since a zero block alignment would
// divide by zero.
bool IsBufferSizeAccepted(DWORD bytes, const WAVEFORMATEX& format) {
    return bytes >= kMinBytes && bytes <= kMaxBytes && bytes % format.nBlockAlign == 0;
}

SoundBuffer::~SoundBuffer() = default;

ULONG SoundBuffer::AddRef() {
    return ++references_;
}

ULONG SoundBuffer::Release() {
    const ULONG left = --references_;
    if (left == 0) {
        // The mixer must drop its pointer before the object goes away.
        if (!primary_) Mixer::Instance().Unregister(this);
        delete this;
    }
    return left;
}

std::uint32_t SoundBuffer::WriteFrame() const {
    // The mixer commits about 10 ms ahead of what it plays.
    const std::uint32_t lead =
        playing_
            ? std::min<std::uint32_t>(std::max<DWORD>(1, format_.nSamplesPerSec / 100), frames_ - 1)
            : 0;
    // At 22050 Hz the lead is 220 frames. Capping it at one less than the buffer keeps a short
    // buffer's write cursor from going a full lap and landing on the play cursor.
    return (frame_ + lead) % frames_;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
    if (primary_) return DSERR_INVALIDCALL;
    if (ShouldFail(SoundCall::kGetPosition)) return DSERR_INVALIDCALL;
    Mixer& mixer = Mixer::Instance();
    {
        std::lock_guard<std::mutex> guard(mixer.Mutex());
        if (play) *play = frame_ * format_.nBlockAlign;
        if (write) *write = WriteFrame() * format_.nBlockAlign;
        // Noting that the caller has seen the cursor moves the limit in FramesBeforeWriterWait
        // forward, and the notification below lets the mixer act on it.
        observed_ = played_;
    }
    mixer.Notify();
    return DS_OK;
}

HRESULT SoundBuffer::GetStatus(DWORD* status) {
    if (!status) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(Mixer::Instance().Mutex());
    *status = (playing_ ? DSBSTATUS_PLAYING : 0) | (playing_ && looping_ ? DSBSTATUS_LOOPING : 0) |
              (lost_ ? DSBSTATUS_BUFFERLOST : 0);
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* volume) {
    if (!volume) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(Mixer::Instance().Mutex());
    *volume = volume_;
    return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1, void** region2,
                          DWORD* bytes2, DWORD flags) {
    if (!region1 || !bytes1) return DSERR_INVALIDPARAM;
    if (primary_) return DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> guard(Mixer::Instance().Mutex());
    if (lost_) return DSERR_BUFFERLOST;
    if (ShouldFail(SoundCall::kLock)) return DSERR_INVALIDCALL;
    // The offset passed in is ignored with this flag. The entire-buffer flag replaces only the
    // length, so such a lock still starts at the offset and may wrap.
    if (flags & DSBLOCK_FROMWRITECURSOR) offset = WriteFrame() * format_.nBlockAlign;
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = bytes_;
    if (offset >= bytes_ || bytes == 0 || bytes > bytes_) return DSERR_INVALIDPARAM;
    // A lock while playing makes this a buffer its writer keeps filled, also when what it then
    // writes is nothing.
    if (playing_) written_while_playing_ = true;
    // A range past the end is split in two: 400 bytes at offset 800 of a 1000-byte buffer give 200
    // bytes at the tail and 200 at the start.
    const DWORD first = std::min(bytes, bytes_ - offset);
    *region1 = data_.get() + offset;
    *bytes1 = first;
    const bool wraps = first < bytes;
    if (wraps && !region2) return DSERR_INVALIDPARAM;
    if (region2) *region2 = wraps ? data_.get() : nullptr;
    if (bytes2) *bytes2 = wraps ? bytes - first : 0;
    return DS_OK;
}

HRESULT SoundBuffer::Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2) {
    if (primary_) return DSERR_INVALIDCALL;
    Mixer& mixer = Mixer::Instance();
    {
        std::lock_guard<std::mutex> guard(mixer.Mutex());
        if (ShouldFail(SoundCall::kUnlock)) return DSERR_INVALIDCALL;
        // A null region passes only with zero bytes. The length is compared with the buffer size
        // first, so the subtraction after it cannot wrap below zero.
        auto inside = [this](const void* region, DWORD bytes) {
            if (!region) return bytes == 0;
            const auto* p = static_cast<const std::uint8_t*>(region);
            return p >= data_.get() && bytes <= bytes_ &&
                   static_cast<DWORD>(p - data_.get()) <= bytes_ - bytes;
        };
        if (!inside(region1, bytes1) || !inside(region2, bytes2)) return DSERR_INVALIDPARAM;
        // The order matters: the second region continues the first, so it extends the fresh data
        // only once the first has been counted.
        MarkWritten(region1, bytes1);
        MarkWritten(region2, bytes2);
    }
    mixer.Notify();
    return DS_OK;
}

void SoundBuffer::MarkWritten(const void* region, DWORD bytes) {
    if (!region || bytes == 0 || !playing_) return;
    const auto offset =
        static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(region) - data_.get()) /
        format_.nBlockAlign;
    // Distance from the play cursor forward to the write, with frames_ added first so the unsigned
    // subtraction stays above zero. In a 1000-frame buffer with frame_ 900 and played_ 2900, a
    // write at frame 100 is 200 ahead and starts at 3100. It counts if written_until_ is at least
    // 3100; at 3000 the gap would hold stale data.
    const std::uint64_t ahead = (offset + frames_ - frame_) % frames_;
    const std::uint64_t start = played_ + ahead;
    // Only a write that continues the fresh data extends it.
    if (start <= written_until_) {
        written_until_ = std::max(written_until_, start + bytes / format_.nBlockAlign);
    }
    written_while_playing_ = true;
}

// Only loops created with the position-notify flag are tracked. The whole buffer counts as fresh
// at the start, so one lap can play before new data is needed.
void SoundBuffer::StartTracking() {
    tracked_ = looping_ && (flags_ & DSBCAPS_CTRLPOSITIONNOTIFY) != 0;
    written_while_playing_ = false;
    played_ = 0;
    observed_ = 0;
    written_until_ = frames_;
}

HRESULT SoundBuffer::Play(DWORD, DWORD, DWORD flags) {
    Mixer& mixer = Mixer::Instance();
    {
        std::lock_guard<std::mutex> guard(mixer.Mutex());
        if (lost_) return DSERR_BUFFERLOST;
        if (ShouldFail(SoundCall::kPlay)) return DSERR_INVALIDCALL;
        if (primary_) return DS_OK;
        const bool was_playing = playing_;
        looping_ = (flags & DSBPLAY_LOOPING) != 0;
        playing_ = true;
        // Play on a running buffer changes only whether it loops and keeps the counts. A stopped
        // one goes on from frame_, as nothing here rewinds it.
        if (!was_playing) StartTracking();
    }
    mixer.Notify();
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD offset) {
    if (primary_) return DSERR_INVALIDCALL;
    Mixer& mixer = Mixer::Instance();
    {
        std::lock_guard<std::mutex> guard(mixer.Mutex());
        if (offset >= bytes_) return DSERR_INVALIDPARAM;
        // An offset inside a frame is rounded down: byte 7 with 4-byte frames is frame 1.
        frame_ = offset / format_.nBlockAlign;
        fraction_ = 0;
        StartTracking();
    }
    mixer.Notify();
    return DS_OK;
}

HRESULT SoundBuffer::SetFormat(const WAVEFORMATEX* format) {
    if (!primary_) return DSERR_INVALIDCALL;
    if (!format || !IsMixablePcm(*format)) return DSERR_BADFORMAT;
    if (ShouldFail(SoundCall::kSetFormat)) return DSERR_BADFORMAT;
    // Only the sample rate is passed on; channels and sample width are checked but not stored.
    SetOutputRate(format->nSamplesPerSec);
    return DS_OK;
}

HRESULT SoundBuffer::SetVolume(LONG volume) {
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(Mixer::Instance().Mutex());
    volume_ = volume;
    // The power is computed once here, so mixing needs only an integer multiplication per sample.
    gain_ = GainFor(volume);
    return DS_OK;
}

HRESULT SoundBuffer::Stop() {
    Mixer& mixer = Mixer::Instance();
    {
        std::lock_guard<std::mutex> guard(mixer.Mutex());
        // The position stays where it is, and a stopped buffer no longer limits how far the mixer
        // may go.
        playing_ = false;
    }
    mixer.Notify();
    return DS_OK;
}

HRESULT SoundBuffer::Restore() {
    std::lock_guard<std::mutex> guard(Mixer::Instance().Mutex());
    // Only a lost buffer is silenced; restoring an intact one leaves its data alone. Playback does
    // not resume until Play is called.
    if (lost_ && data_) std::memset(data_.get(), format_.wBitsPerSample == 8 ? 0x80 : 0, bytes_);
    lost_ = false;
    return DS_OK;
}

// Until Restore, Lock and Play on this buffer answer DSERR_BUFFERLOST.
void SoundBuffer::Lose() {
    lost_ = true;
    playing_ = false;
}

std::uint64_t SoundBuffer::SourceFramesFor(std::size_t frames, DWORD output_rate) const {
    const std::uint64_t step = StepFor(format_.nSamplesPerSec, output_rate);
    const std::uint64_t consumed = (std::uint64_t{fraction_} + step * frames) >> 32;
    // At unequal rates MixFrames may also read the frame after the current one. From 22050 Hz to
    // 44100 Hz, 4 output frames starting at fraction 0 consume 2 source frames and touch a third,
    // so the result is 3.
    return step == kUnitStep ? consumed : consumed + 1;
}

std::size_t SoundBuffer::FramesBeforeWriterWait(DWORD output_rate) const {
    if (!playing_ || !tracked_) return std::numeric_limits<std::size_t>::max();
    // The writer must see the cursor at least every quarter of the buffer: a writer that waits
    // for up to half a buffer of movement before it writes then always writes before the
    // cursor has gone a whole lap, which it could not tell from none. Nothing plays past what
    // it wrote.
    std::uint64_t limit = observed_ + std::max<std::uint32_t>(1, frames_ / 4);
    // A loop that is not refilled while it plays is not held to this limit, which would stop it
    // after its first lap. With 4000 frames, observed_ 1000 and played_ 1500 the room is 500;
    // written_until_ 1800 cuts it to 300.
    if (written_while_playing_) limit = std::min(limit, written_until_);
    // Returning here also keeps the unsigned subtraction below from wrapping.
    if (limit <= played_) return 0;
    const std::uint64_t room = limit - played_;
    // Output frames whose source frames (neighbour included) stay below the limit.
    std::size_t lo = 0;
    // Doubles hi until it no longer fits or reaches 2^20, then halves the gap while lo still fits.
    // At equal rates, fraction 0 and room 5, hi stops at 8 and the search tries 4, 6 and 5 and
    // answers 5. If not even one frame fits, the answer is 0.
    std::size_t hi = 1;
    while (hi < (std::size_t{1} << 20) && SourceFramesFor(hi, output_rate) <= room) hi *= 2;
    while (lo + 1 < hi) {
        const std::size_t mid = (lo + hi) / 2;
        (SourceFramesFor(mid, output_rate) <= room ? lo : hi) = mid;
    }
    return lo;
}

void SoundBuffer::MixInto(std::int32_t* accumulator, std::size_t frames, DWORD output_rate) {
    if (!playing_ || frames_ == 0) return;
    const std::uint64_t step = StepFor(format_.nSamplesPerSec, output_rate);
    const MixCursor cursor{frame_, fraction_, false, 0};
    const std::uint8_t* data = data_.get();
    MixCursor after;
    // Choosing the variant here tests the format once per call instead of once per frame.
    if (format_.wBitsPerSample == 8) {
        after = format_.nChannels == 1 ? MixFrames<8, 1>(data, frames_, looping_, cursor, step,
                                                         gain_, accumulator, frames)
                                       : MixFrames<8, 2>(data, frames_, looping_, cursor, step,
                                                         gain_, accumulator, frames);
    } else {
        after = format_.nChannels == 1 ? MixFrames<16, 1>(data, frames_, looping_, cursor, step,
                                                          gain_, accumulator, frames)
                                       : MixFrames<16, 2>(data, frames_, looping_, cursor, step,
                                                          gain_, accumulator, frames);
    }
    frame_ = after.frame;
    fraction_ = after.fraction;
    // The difference of frame_ would lose whole laps, so the count from the cursor is added.
    played_ += after.advanced;
    if (after.ended) playing_ = false;
}

}  // namespace platform::dsound
