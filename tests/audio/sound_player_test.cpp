// The sound player on the mixer's output: volumes from the configuration integers, the music
// fade frame by frame, voices and the effect list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "audio/sound_fixture.h"
#include "audio/sound_player.h"
#include "audio/sound_table.h"
#include "save/system_data.h"

namespace {

using sound_test::Chunk;
using sound_test::FormatBody;
using sound_test::Riff;

// Checks the player by the samples that come out of the mixer rather than by its internal state. A
// test changes a setting or makes a request, calls Update for one frame, then compares Level with
// the amplitude that Expected works out. The files written by SetUp hold one constant sample
// value, so the level depends on the gain and on how many sounds play, not on the position
// reached. Each call of Level also moves the output on by eight frames.
constexpr std::int16_t kLevel = 16000;

class SoundPlayerTest : public SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        // At 22050 frames a second the music lasts four seconds, the voices 500 and 1000 ms, and
        // the effect about a quarter of a second.
        WriteLevel("music.wav", 4 * 22050);
        WriteLevel("voice.wav", 22050 / 2);
        WriteLevel("voice2.wav", 22050);
        WriteLevel("se.wav", 22050 / 4);
        player_.Init();
        // With every scale at 10, a setting reads as tenths of full amplitude. The third scale is
        // the one for the music.
        player_.SetVolumeScales(10, 10, 10);
        SetSetting("SEVolume", 10);
        SetSetting("VoiceVolume", 10);
        SetSetting("BGMVolume", 10);
    }

    // The sounds are deleted while the device still exists; the base class then shuts it down.
    void TearDown() override {
        DeleteAllSounds();
        SoundFixture::TearDown();
    }

    void WriteLevel(const std::string& name, int frames) {
        WriteFile(name, Riff({Chunk("fmt ", FormatBody(2, 22050, 16)),
                              Chunk("data", sound_test::Samples16(std::vector<std::int16_t>(
                                                2 * static_cast<std::size_t>(frames), kLevel)))}));
    }

    // Writes through the pointer to the stored integer, so the player is not told of the change
    // and has to read the setting itself.
    static void SetSetting(const char* name, int value) { *GetConfigInt(name, 0) = value; }

    // The level of the next few output frames (the left channel of the first).
    static int Level() { return sound_test::MixFrames(8)[0]; }

    // Volumes are hundredths of a decibel, so the amplitude factor is 10^(volume / 2000): -602
    // turns 16000 into 8000. At -10000 or below the result counts as full silence.
    static int Expected(int volume, int level = kLevel) {
        return volume <= -10000 ? 0 : static_cast<int>(level * std::pow(10.0, volume / 2000.0));
    }

    SoundPlayer player_;
};

TEST_F(SoundPlayerTest, AFadeStepsTheGainFrameByFrameAndIsSilentFromItsLastFrame) {
    // The same ratio of setting to full scale, also where setting x frames and full scale x
    // frames pass 32 bits (both come from files: cfg.cfg and the system script).
    struct Case {
        int setting;
        int scale;
    };
    // Both cases are a ratio of 0.8, which is 2000 * log10(0.8) = -193.8, cut to -193. In the
    // second, 1250000000 * 4 frames is 5000000000, beyond 32 bits.
    for (const Case& c : {Case{8, 10}, Case{1000000000, 1250000000}}) {
        SetSetting("BGMVolume", c.setting);
        player_.SetVolumeScales(10, 10, c.scale);
        ASSERT_EQ(player_.LoadBgm("music.wav"), 1);
        player_.PlayBgm();
        player_.Update();
        EXPECT_NEAR(Level(), Expected(-193), 2) << c.setting;
        player_.FadeOutBgm(4);
        // A fade of 4 leaves 3/4, 2/4 and 1/4 of the 0.8 gain: 0.6, 0.4 and 0.2 give -443, -795
        // and -1397. The fourth update reaches zero.
        for (int volume : {-443, -795, -1397}) {
            player_.Update();
            EXPECT_NEAR(Level(), Expected(volume), 2) << c.setting << " " << volume;
        }
        player_.Update();
        EXPECT_EQ(Level(), 0) << c.setting;
        player_.Update();
        EXPECT_EQ(Level(), 0) << c.setting;
    }
}

TEST_F(SoundPlayerTest, APlayDuringAFadeCancelsItAndANonPositiveFadeDoesNothing) {
    ASSERT_EQ(player_.LoadBgm("music.wav"), 1);
    player_.PlayBgm();
    player_.FadeOutBgm(10);
    player_.Update();
    player_.Update();
    // Two of ten fade steps are done, so the gain is 8/10, the same -193 as a setting of 8.
    EXPECT_NEAR(Level(), Expected(-193), 2);
    player_.PlayBgm();
    player_.Update();
    EXPECT_NEAR(Level(), kLevel, 1);
    for (int n : {0, -3}) {
        player_.FadeOutBgm(n);
        for (int i = 0; i < 3; ++i) player_.Update();
        EXPECT_NEAR(Level(), kLevel, 1) << n;
    }
}

TEST_F(SoundPlayerTest, MusicFollowsItsSettingAtTheNextFrame) {
    ASSERT_EQ(player_.LoadBgm("music.wav"), 1);
    player_.PlayBgm();
    SetSetting("BGMVolume", 5);
    // The changed setting is not heard until Update applies it.
    EXPECT_NEAR(Level(), kLevel, 1);
    player_.Update();
    EXPECT_NEAR(Level(), Expected(-602), 2);
    SetSetting("BGMVolume", 0);
    player_.Update();
    EXPECT_EQ(Level(), 0);
    // A music file that cannot be opened leaves no music to play.
    EXPECT_EQ(player_.LoadBgm("missing.ogg"), 0);
    // The setting goes back to full, so the silence below can only come from there being no music.
    player_.PlayBgm();
    SetSetting("BGMVolume", 10);
    player_.Update();
    EXPECT_EQ(Level(), 0);
}

TEST_F(SoundPlayerTest, EffectsPlayAtTheNextUpdateAtTheirSetting) {
    ASSERT_EQ(player_.LoadSe("se.wav"), 0);
    ASSERT_EQ(player_.LoadSe("se.wav"), 1);
    SetSetting("SEVolume", 5);
    // Requests wait for Update. Asking twice for index 1 must not double the level, and 7 and -1
    // name no loaded effect, so they are ignored.
    player_.RequestSe(1);
    player_.RequestSe(1);
    player_.RequestSe(7);
    player_.RequestSe(-1);
    EXPECT_EQ(Level(), 0);
    player_.Update();
    // One play at 5 of 10: half the amplitude, -6.02 dB.
    EXPECT_NEAR(Level(), Expected(-602), 2);
    // Effect 1 is still sounding from the last update. It starts again instead of being added on
    // top, so the sum is two effects and not three.
    player_.RequestSe(0);
    player_.RequestSe(1);
    player_.Update();
    EXPECT_NEAR(Level(), 2 * Expected(-602), 3);
}

TEST_F(SoundPlayerTest, AFailedEffectLoadKeepsItsPlaceSoLaterIndicesStay) {
    WriteLevel("other.wav", 1000);
    EXPECT_EQ(player_.LoadSe("se.wav"), 0);
    EXPECT_EQ(player_.LoadSe("missing.wav"), -1);
    EXPECT_EQ(player_.LoadSe("other.wav"), 2);
    player_.RequestSe(1);
    player_.Update();
    EXPECT_EQ(Level(), 0);
    player_.RequestSe(2);
    player_.Update();
    EXPECT_NEAR(Level(), kLevel, 1);
    // A reload gives 1 only for the index that holds a sound; the place left by the failed load
    // and an index past the end both give 0.
    EXPECT_EQ(player_.ReloadSe(1, "se.wav"), 0);
    EXPECT_EQ(player_.ReloadSe(2, "se.wav"), 1);
    EXPECT_EQ(player_.ReloadSe(9, "se.wav"), 0);
}

TEST_F(SoundPlayerTest, FreedEffectsKeepTheirIndicesAndPlayNoMore) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(player_.LoadSe("se.wav"), i);
    player_.FreeAllSe();
    // Freeing does not shorten the list, so the next load takes index 3 and an old index cannot
    // start a newer sound.
    EXPECT_EQ(player_.LoadSe("se.wav"), 3);
    for (int i = 0; i < 3; ++i) player_.RequestSe(i);
    player_.Update();
    EXPECT_EQ(Level(), 0);
}

TEST_F(SoundPlayerTest, TheVoiceFollowsItsSettingAndStopsAtZero) {
    EXPECT_EQ(player_.LoadVoice("voice.wav"), 1);
    EXPECT_EQ(player_.VoiceLength(), 500);
    player_.PlayVoice();
    EXPECT_NEAR(Level(), kLevel, 1);
    SetSetting("VoiceVolume", 8);
    player_.Update();
    EXPECT_NEAR(Level(), Expected(-193), 2);
    EXPECT_EQ(player_.IsVoicePlaying(), 1);
    SetSetting("VoiceVolume", 0);
    player_.Update();
    EXPECT_EQ(Level(), 0);
    EXPECT_EQ(player_.IsVoicePlaying(), 0);
    // While the setting is 0 even a file that exists is refused.
    EXPECT_EQ(player_.LoadVoice("voice2.wav"), 0);
}

TEST_F(SoundPlayerTest, TheLoadedVoiceIsNotReadAgainAndAFailedLoadForgetsIt) {
    ASSERT_EQ(player_.LoadVoice("voice.wav"), 1);
    // Replaced on disk: the same name is not read again.
    WriteLevel("voice.wav", 22050 * 2);
    EXPECT_EQ(player_.LoadVoice("voice.wav"), 1);
    // Still the 11025 frames of the first file; the replacement would give 2000.
    EXPECT_EQ(player_.VoiceLength(), 500);
    EXPECT_EQ(player_.LoadVoice("voice2.wav"), 1);
    EXPECT_EQ(player_.VoiceLength(), 1000);
    EXPECT_EQ(player_.LoadVoice("missing.wav"), 0);
    EXPECT_EQ(player_.VoiceLength(), 0);
    // The name is no longer remembered, so the file is read again and the replacement's 44100
    // frames are found.
    EXPECT_EQ(player_.LoadVoice("voice.wav"), 1);
    EXPECT_EQ(player_.VoiceLength(), 2000);
    // Played once: the flag drops after the voice ended.
    player_.PlayVoice();
    player_.Update();
    EXPECT_EQ(player_.IsVoicePlaying(), 1);
    // Ten frames more than the voice has, so its end has passed before Update looks.
    sound_test::MixFrames(2 * 22050 + 10);
    player_.Update();
    EXPECT_EQ(player_.IsVoicePlaying(), 0);
}

}  // namespace
