/*
 * Turns flags, counters and settings into sound calls. RequestSe, PlayVoice, PlayBgm and
 * FadeOutBgm leave marks that the next Update reads together with the volume settings. Sounds are
 * held as handles and looked up at every use, so a handle without a sound gives null and its sound
 * calls are skipped. Init has to come first, since it supplies the voice and music handles.
 */
#include "audio/sound_player.h"

#include "audio/direct_sound.h"
#include "audio/sound_table.h"
#include "frame/singleton_holder.h"
#include "save/system_data.h"

namespace {

SingletonHolder<SoundPlayer> holder;

constexpr char kSeVolume[] = "SEVolume";
constexpr char kVoiceVolume[] = "VoiceVolume";
constexpr char kBgmVolume[] = "BGMVolume";

int Setting(const char* name) {
    // A missing setting counts as volume 0.
    const std::int32_t* value = GetConfigInt(name, 0);
    return value ? *value : 0;
}

}  // namespace

SoundPlayer* SoundPlayer::Instance() {
    return holder.Get();
}

void SoundPlayer::Init() {
    voice_handle_ = CreateStaticSound();
    bgm_handle_ = CreateStreamSound();
}

void SoundPlayer::SetVolumeScales(int se, int voice, int bgm) {
    se_scale_ = se;
    voice_scale_ = voice;
    bgm_scale_ = bgm;
}

void SoundPlayer::Update() {
    for (std::size_t i = 0; i < se_handles_.size(); ++i) {
        if (se_requests_[i] == 0) continue;
        Sound* sound = GetSound(se_handles_[i]);
        if (sound && sound->IsValid() == 1) {
            sound->SetVolume(VolumeToDsVolume(Setting(kSeVolume), se_scale_));
            sound->Play();
        }
        // Cleared even when nothing could be played, so an effect that failed to load or was freed
        // does not stay pending.
        se_requests_[i] = 0;
    }
    if (Sound* voice = GetSound(voice_handle_); voice && voice_playing_ == 1) {
        const int v = Setting(kVoiceVolume);
        if (v == 0) {
            StopVoice();
        } else {
            voice->SetVolume(VolumeToDsVolume(v, voice_scale_));
        }
        // PlayVoice sets the mark without knowing whether anything started; here it takes the
        // sound's real state, so a voice that ended or was just stopped for volume 0 drops to 0.
        voice_playing_ = voice->IsPlaying();
    }
    if (bgm_active_ != 1) return;
    const int c = Setting(kBgmVolume);
    Sound* bgm = GetSound(bgm_handle_);
    if (fade_counter_ <= 0) {
        if (bgm) bgm->SetVolume(VolumeToDsVolume(c, bgm_scale_));
        return;
    }
    // After FadeOutBgm(4) the calls see k = 3, 2, 1 and 0: three steps at 3/4, 2/4 and 1/4 of the
    // setting, then the stop.
    const int k = fade_counter_ - 1;
    if (k == 0) {
        StopBgm();
        fade_counter_ = 0;
        return;
    }
    // Both products may pass 32 bits: the setting and the full scale come from files.
    if (bgm) {
        bgm->SetVolume(
            VolumeToDsVolume(std::int64_t{c} * k, std::int64_t{bgm_scale_} * fade_length_));
    }
    fade_counter_ = k;
}

int SoundPlayer::LoadBgm(const std::string& name) {
    Sound* bgm = GetSound(bgm_handle_);
    return bgm && bgm->Load(name) == 0 ? 1 : 0;
}

void SoundPlayer::PlayBgm() {
    Sound* bgm = GetSound(bgm_handle_);
    if (!bgm || bgm->IsValid() != 1) return;
    // A fade still counting down would otherwise go on and stop the music started here.
    fade_counter_ = 0;
    fade_length_ = 0;
    bgm_active_ = 1;
    bgm->PlayLoop();
    bgm->SetVolume(VolumeToDsVolume(Setting(kBgmVolume), bgm_scale_));
}

void SoundPlayer::StopBgm() {
    Sound* bgm = GetSound(bgm_handle_);
    if (bgm && bgm->IsValid() == 1) bgm->Stop();
}

void SoundPlayer::FadeOutBgm(int n) {
    fade_counter_ = n;
    fade_length_ = n;
}

int SoundPlayer::LoadVoice(const std::string& name) {
    if (Setting(kVoiceVolume) == 0) return 0;
    // The same name keeps its buffer and length. The failure path below clears the name, so the
    // next call tries the file again.
    if (name == voice_name_) return 1;
    Sound* voice = GetSound(voice_handle_);
    if (voice && voice->Load(name) == 0) {
        voice_name_ = name;
        voice_length_ = voice->GetLengthMs();
        return 1;
    }
    voice_length_ = 0;
    voice_name_.clear();
    return 0;
}

void SoundPlayer::PlayVoice() {
    if (Sound* voice = GetSound(voice_handle_)) {
        voice->SetVolume(VolumeToDsVolume(Setting(kVoiceVolume), voice_scale_));
        voice->Play();
    }
    voice_playing_ = 1;
}

void SoundPlayer::StopVoice() {
    if (Sound* voice = GetSound(voice_handle_)) voice->Stop();
}

int SoundPlayer::LoadSe(const std::string& name) {
    const int handle = CreateStaticSound();
    Sound* sound = GetSound(handle);
    const bool loaded = sound && sound->Load(name) == 0;
    if (!loaded) DeleteSound(handle);
    // The deleted handle can be given to the next sound created, so the entry must hold -1 and not
    // the old number. If the second of three files fails, the third still gets index 2.
    se_handles_.push_back(loaded ? handle : -1);
    se_requests_.push_back(0);
    return loaded ? static_cast<int>(se_handles_.size()) - 1 : -1;
}

int SoundPlayer::ReloadSe(int i, const std::string& name) {
    if (!IsSeIndex(i)) return 0;
    Sound* sound = GetSound(se_handles_[i]);
    return sound && sound->Load(name) == 0 ? 1 : 0;
}

void SoundPlayer::FreeAllSe() {
    for (int& handle : se_handles_) {
        DeleteSound(handle);
        handle = -1;
    }
}

void SoundPlayer::RequestSe(int i) {
    // A flag, not a count: two requests before the same Update play the effect once.
    if (IsSeIndex(i)) se_requests_[i] = 1;
}
