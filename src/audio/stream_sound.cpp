#include "audio/stream_sound.h"

#include <cstring>

#include "audio/direct_sound.h"
#include "frame/scoped_lock.h"

namespace {

constexpr DWORD kWaitMs = 20;

}  // namespace

int ReadIntoRegions(SoundData& source, void* region1, DWORD* count1, void* region2, DWORD* count2,
                    DWORD advance) {
    const DWORD size1 = *count1;
    const DWORD size2 = *count2;
    *count2 = 0;
    int r = source.Read(region1, count1);
    // The second region continues the first only when the first was filled: after a short
    // read the ring would hold a gap.
    if (r != 2 && region2 && *count1 == size1 && *count1 < advance) {
        *count2 = advance - *count1 < size2 ? advance - *count1 : size2;
        r = source.Read(region2, count2);
    }
    return r;
}

StreamSound::StreamSound() : thread_(this) {}

StreamSound::~StreamSound() {
    Unload();
}

int StreamSound::Load(const std::string& name) {
    if (name.empty() || SoundReady == 0) return 1;
    Unload();
    ScopedLock guard(&stream_lock_);
    source_.reset(OpenSoundDataStream(name, &buffer_));
    if (!source_) return 2;
    length_ = source_->TotalMs();
    name_ = name;
    loaded_ = 1;
    bytes_per_second_ = source_->Format().nAvgBytesPerSec;
    return 0;
}

void StreamSound::Unload() {
    Stop();
    ScopedLock guard(&stream_lock_);
    if (buffer_) buffer_->Release();
    buffer_ = nullptr;
    source_.reset();
    name_.clear();
    loaded_ = 0;
    bytes_per_second_ = 0;
}

void StreamSound::Restore() {
    if (SoundReady == 0) return;
    const int was_playing = IsPlaying();
    // Joined before the stream lock is taken: the thread needs that lock to finish.
    Stop();
    {
        ScopedLock guard(&stream_lock_);
        if (buffer_) buffer_->Restore();
        if (!name_.empty()) {
            const std::string name = name_;
            Load(name);
        }
    }
    if (was_playing) loop_ ? PlayLoop() : Play();
}

void StreamSound::StartPlaying(bool loop, DWORD loop_start) {
    buffer_->SetCurrentPosition(0);
    DWORD status = 0;
    if (SUCCEEDED(buffer_->GetStatus(&status)) && (status & DSBSTATUS_PLAYING)) {
        buffer_->Stop();
        buffer_->SetCurrentPosition(0);
    }
    loop_ = loop;
    loop_start_ = loop_start;
    // A once-only sound that the ring holds whole plays once and ends by itself: the thread,
    // which sees the cursor every 20 ms, could not tell a short ring's laps apart.
    const bool whole = !loop && source_->RingSize() == source_->Total();
    // Otherwise the ring loops and the thread decides where the sound ends.
    if (buffer_->Play(0, 0, whole ? 0 : DSBPLAY_LOOPING) == DSERR_BUFFERLOST) {
        Restore();
        return;
    }
    if (!whole && thread_.Start() != 0) Stop();
}

void StreamSound::PlayFromStart(bool loop) {
    if (!IsValid()) return;
    Stop();
    if (Prime(0) != 0) {
        Stop();
        return;
    }
    source_->ResetEnd();
    StartPlaying(loop, 0);
}

void StreamSound::Play() {
    PlayFromStart(false);
}

void StreamSound::PlayLoop() {
    PlayFromStart(true);
}

void StreamSound::PlayFrom(int loop_start_ms, int loop_end_ms, int start_ms) {
    if (!IsValid()) return;
    Stop();
    if (Prime(start_ms) != 0) {
        Stop();
        return;
    }
    if (loop_end_ms != 0) {
        source_->SetEndMs(loop_end_ms);
    } else {
        source_->ResetEnd();
    }
    StartPlaying(true, static_cast<DWORD>(source_->MsToBytes(loop_start_ms)));
}

void StreamSound::Stop() {
    // The thread is joined also after the device went away (shut-down deletes every sound).
    thread_.Stop();
    StopInternal();
}

void StreamSound::StopInternal() {
    ScopedLock guard(&stream_lock_);
    if (!buffer_) return;
    buffer_->Stop();
    buffer_->SetCurrentPosition(0);
    if (source_) source_->Seek(0);
}

int StreamSound::IsPlaying() {
    ScopedLock guard(&stream_lock_);
    if (!IsValid()) return 0;
    DWORD status = 0;
    if (FAILED(buffer_->GetStatus(&status))) return 0;
    return (status & DSBSTATUS_PLAYING) ? 1 : 0;
}

void StreamSound::SetVolume(int volume) {
    if (IsValid()) buffer_->SetVolume(volume);
}

int StreamSound::IsValid() {
    return buffer_ && SoundReady == 1 ? 1 : 0;
}

int StreamSound::Prime(int start_ms) {
    ScopedLock guard(&stream_lock_);
    if (name_.empty()) return 1;
    if (!source_ || !source_->IsOpened() || !buffer_) return 2;
    last_write_cursor_ = write_offset_ = pending_ = last_play_cursor_ = 0;
    buffer_->SetCurrentPosition(0);
    source_->Seek(static_cast<DWORD>(source_->MsToBytes(start_ms)));
    const DWORD ring = source_->RingSize();
    void* region = nullptr;
    DWORD bytes = 0;
    HRESULT locked = buffer_->Lock(0, ring, &region, &bytes, nullptr, nullptr, 0);
    // A lost ring is restored here: the play's own restore comes only after a prime.
    if (locked == DSERR_BUFFERLOST && SUCCEEDED(buffer_->Restore())) {
        locked = buffer_->Lock(0, ring, &region, &bytes, nullptr, nullptr, 0);
    }
    if (FAILED(locked)) return 3;
    DWORD count = bytes;
    const int r = source_->Read(region, &count);
    // A source shorter than the ring from the start position leaves silence behind its data.
    if (r != 2 && count < bytes) {
        std::memset(static_cast<std::uint8_t*>(region) + count,
                    source_->Format().wBitsPerSample == 8 ? 0x80 : 0, bytes - count);
    }
    last_delivered_ = count;
    const HRESULT unlocked = buffer_->Unlock(region, bytes, nullptr, 0);
    if (r == 2) return 4;
    if (FAILED(unlocked)) return 5;
    return 0;
}

int StreamSound::Refill() {
    ScopedLock guard(&stream_lock_);
    if (!buffer_ || !source_) return 3;
    const DWORD ring = source_->RingSize();
    DWORD play = 0;
    DWORD write = 0;
    if (FAILED(buffer_->GetCurrentPosition(&play, &write))) return 2;
    DWORD advance = 0;
    if (write != last_write_cursor_) {
        advance = write > last_write_cursor_ ? write - last_write_cursor_
                                             : write + ring - last_write_cursor_;
        advance += pending_;
    }
    // Half a second at a time, or half the ring when the whole file is shorter than a second:
    // a ring that never moves that far would never refill and never see its end.
    const DWORD step = bytes_per_second_ / 2 < ring / 2 ? bytes_per_second_ / 2 : ring / 2;
    if (advance == 0 || advance < step) {
        guard.Unlock();
        thread_.Wait(kWaitMs);
        return 0;
    }
    pending_ = 0;
    // Never pass the play cursor: what lies ahead of it is still to be played.
    if (write_offset_ + advance > ring) {
        if (play > write_offset_) {
            advance = play - write_offset_;
        } else if (write_offset_ + advance - ring > play) {
            advance = ring - write_offset_ + play;
        }
    } else if (write_offset_ < play && play < write_offset_ + advance) {
        advance = play - write_offset_;
    }
    advance &= ~DWORD{3};
    last_write_cursor_ = write;
    if (advance == 0) return 0;
    void* region1 = nullptr;
    void* region2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    if (FAILED(buffer_->Lock(write_offset_, advance, &region1, &bytes1, &region2, &bytes2, 0))) {
        return 2;
    }
    DWORD count1 = bytes1;
    DWORD count2 = bytes2;
    const int r = ReadIntoRegions(*source_, region1, &count1, region2, &count2, advance);
    const HRESULT unlocked = buffer_->Unlock(region1, count1, region2, count2);
    if (r == 2) return 3;
    if (FAILED(unlocked)) return 4;
    const DWORD delivered = count1 + count2;
    last_delivered_ = delivered;
    write_offset_ = (write_offset_ + delivered) % ring;
    if (delivered < advance) pending_ += advance - delivered;
    return r;
}

void StreamSound::ThreadBody() {
    for (;;) {
        if (!thread_.IsRunning()) return;
        {
            ScopedLock guard(&stream_lock_);
            if (buffer_) buffer_->GetCurrentPosition(&last_play_cursor_, nullptr);
        }
        const int r = Refill();
        if (r == 0) continue;
        if (r >= 2) {
            StopInternal();
            return;
        }
        if (loop_) {
            // The shortfall is pending, so the loop start follows the file's last data.
            ScopedLock guard(&stream_lock_);
            source_->Seek(loop_start_);
            continue;
        }
        PlayOutRest();
        return;
    }
}

void StreamSound::WriteSilence(DWORD offset, DWORD bytes, bool* failed) {
    *failed = false;
    if (bytes == 0) return;
    void* region1 = nullptr;
    void* region2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    if (FAILED(buffer_->Lock(offset, bytes, &region1, &bytes1, &region2, &bytes2, 0))) {
        *failed = true;
        return;
    }
    const int silence = source_->Format().wBitsPerSample == 8 ? 0x80 : 0;
    std::memset(region1, silence, bytes1);
    if (region2) std::memset(region2, silence, bytes2);
    *failed = FAILED(buffer_->Unlock(region1, bytes1, region2, bytes2));
}

void StreamSound::PlayOutRest() {
    DWORD remaining = 0;
    {
        ScopedLock guard(&stream_lock_);
        const DWORD ring = source_->RingSize();
        DWORD play = 0;
        bool failed = FAILED(buffer_->GetCurrentPosition(&play, nullptr));
        // Measured from the cursor as it is now, not as the last refill saw it.
        last_play_cursor_ = play;
        remaining = (write_offset_ + ring - play) % ring;
        // The cursor on the end of the data: a ring full of it when the last refill wrote up to
        // the cursor, an empty one when that refill found nothing more to write.
        if (remaining == 0 && last_delivered_ > 0) remaining = ring;
        if (remaining == 0) {
            guard.Unlock();
            StopInternal();
            return;
        }
        if (!failed) WriteSilence(write_offset_, ring - remaining, &failed);
        if (failed) {
            guard.Unlock();
            StopInternal();
            return;
        }
    }
    // Counts the bytes played since, so a cursor seen late can never end the sound early.
    DWORD played = 0;
    for (;;) {
        if (!thread_.IsRunning()) return;
        {
            ScopedLock guard(&stream_lock_);
            const DWORD ring = source_->RingSize();
            DWORD play = 0;
            bool failed = FAILED(buffer_->GetCurrentPosition(&play, nullptr));
            const DWORD just_played = (play + ring - last_play_cursor_) % ring;
            // What was played is silenced too, so a stop that comes late plays nothing stale.
            if (!failed) WriteSilence(last_play_cursor_, just_played, &failed);
            played += just_played;
            last_play_cursor_ = play;
            if (failed || played >= remaining) {
                guard.Unlock();
                StopInternal();
                return;
            }
        }
        thread_.Wait(kWaitMs);
    }
}
