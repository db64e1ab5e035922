// The game's one sound controller: one music stream (BGM), one voice and a list of effects (SE)
// addressed by index, at the volumes of the configuration integers "SEVolume", "VoiceVolume" and
// "BGMVolume" (read whenever they are needed) against full scales the system script supplies.
// Update runs once per frame after the tasks: it plays the effects requested during the frame,
// follows the volume settings and steps a music fade. Main thread only.
#pragma once

#include <string>
#include <vector>

class SoundPlayer {
  public:
    SoundPlayer() = default;
    virtual ~SoundPlayer() = default;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Created on first use; null only when memory ran out.
    static SoundPlayer* Instance();

    // Makes the voice and music sounds; before any other call.
    void Init();
    void SetVolumeScales(int se, int voice, int bgm);
    void Update();

    // 1 when the file loaded. A non-empty name replaces the music, also when it fails to load.
    int LoadBgm(const std::string& name);
    // Looping from the start at the "BGMVolume" setting; cancels a fade.
    void PlayBgm();
    void StopBgm();
    // Fades the music out over n frames, stopping it on the n-th Update; n <= 0 does nothing.
    void FadeOutBgm(int n);

    // 1 when the voice is loaded (already loaded under this name counts); 0 when it failed or
    // "VoiceVolume" is 0.
    int LoadVoice(const std::string& name);
    // Once, from the start.
    void PlayVoice();
    void StopVoice();
    // Of the loaded voice, in milliseconds.
    int VoiceLength() const { return voice_length_; }
    int IsVoicePlaying() const { return voice_playing_; }

    // The new effect's index, or -1 when it failed to load. A failed load keeps its index, so
    // later effects are numbered as the script counts them; its entry names no sound.
    int LoadSe(const std::string& name);
    // 1 when the effect at i loaded the file.
    int ReloadSe(int i, const std::string& name);
    // Every effect is deleted; the indices stay taken.
    void FreeAllSe();
    // Plays effect i at the next Update; indices outside the list are ignored.
    void RequestSe(int i);

  private:
    bool IsSeIndex(int i) const {
        return i >= 0 && static_cast<std::size_t>(i) < se_handles_.size();
    }

    std::vector<int> se_handles_;
    std::vector<int> se_requests_;
    int se_scale_ = 0;
    int voice_handle_ = 0;
    std::string voice_name_;
    int voice_scale_ = 0;
    int voice_playing_ = 0;
    int voice_length_ = 0;
    int bgm_handle_ = 0;
    int bgm_active_ = 0;
    int bgm_scale_ = 0;
    int fade_counter_ = 0;
    int fade_length_ = 0;
};
