/*
 * Load has OpenSoundData supply the buffer, and the other methods drive that buffer directly. The
 * playback methods check IsValid first, which needs both a buffer and a ready device, so on an
 * unloaded sound they do nothing.
 */
#include "audio/static_sound.h"

#include <memory>

#include "audio/direct_sound.h"
#include "audio/sound_data.h"

StaticSound::~StaticSound() {
    Unload();
}

int StaticSound::Load(const std::string& name) {
    // Result 1 leaves the current sound as it was; by the time 2 is returned it is already
    // unloaded.
    if (name.empty() || SoundReady == 0) return 1;
    Unload();
    std::unique_ptr<SoundData> source(OpenSoundData(name, &buffer_));
    if (!source) return 2;
    length_ = source->TotalMs();
    name_ = name;
    loaded_ = 1;
    return 0;
}

void StaticSound::Unload() {
    Stop();
    if (buffer_) buffer_->Release();
    buffer_ = nullptr;
    name_.clear();
    loaded_ = 0;
}

void StaticSound::Restore() {
    if (!IsValid()) return;
    buffer_->Restore();
    if (!name_.empty()) {
        // Load takes a reference and unloads first, which clears name_; without the copy it would
        // go on with an empty name.
        const std::string name = name_;
        Load(name);
    }
}

void StaticSound::PlayWith(DWORD flags) {
    if (!IsValid()) return;
    buffer_->SetCurrentPosition(0);
    DWORD status = 0;
    if (SUCCEEDED(buffer_->GetStatus(&status)) && (status & DSBSTATUS_PLAYING)) {
        buffer_->Stop();
        buffer_->SetCurrentPosition(0);
    }
    if (buffer_->Play(0, 0, flags) == DSERR_BUFFERLOST) Restore();
}

void StaticSound::Play() {
    PlayWith(0);
}

void StaticSound::PlayLoop() {
    PlayWith(DSBPLAY_LOOPING);
}

void StaticSound::Stop() {
    if (!IsValid()) return;
    buffer_->Stop();
    // DirectSound keeps the position when a buffer stops, so the rewind is explicit.
    buffer_->SetCurrentPosition(0);
}

int StaticSound::IsPlaying() {
    if (!IsValid()) return 0;
    DWORD status = 0;
    if (FAILED(buffer_->GetStatus(&status))) return 0;
    return (status & DSBSTATUS_PLAYING) ? 1 : 0;
}

void StaticSound::SetVolume(int volume) {
    if (IsValid()) buffer_->SetVolume(volume);
}

int StaticSound::IsValid() {
    return buffer_ && SoundReady == 1 ? 1 : 0;
}
