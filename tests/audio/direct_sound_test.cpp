// Set-up and shut-down of the DirectSound device, and the volume conversion.
#include <gtest/gtest.h>

#include <string>

#include "audio/direct_sound.h"
#include "audio/sound.h"
#include "audio/sound_table.h"
#include "platform/dsound8_hooks.h"
#include "platform/host_seam.h"
#include "platform/text_encoding.h"

namespace {

// Test literals are UTF-8, while GetSoundError is compared as code page 932 bytes, so the expected
// text goes through this conversion first.
std::string Sjis(const char* utf8) {
    std::string out;
    platform::Utf8ToCp932(utf8, &out);
    return out;
}

class DirectSoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::host::UseVirtualClock();
        platform::SetSoundDrive(platform::SoundDrive::kManual);
        platform::ClearSoundFailures();
    }
    // Runs after every test, including those that already shut the device down themselves, so
    // ShutdownDirectSound has to accept a second call in a row. The drive and clock are put back
    // only after the device is gone.
    void TearDown() override {
        ShutdownDirectSound();
        platform::ClearSoundFailures();
        platform::SetSoundDrive(platform::SoundDrive::kAuto);
        platform::host::UseRealClock();
    }
};

TEST_F(DirectSoundTest, EachFailingStepGivesItsTextAndLeavesNothingBehind) {
    struct Case {
        platform::SoundCall call;
        unsigned nth;
        const char* text;
    } cases[] = {
        {platform::SoundCall::kCreateDevice, 1, "DirectSoundオブジェクトの生成に失敗しました"},
        {platform::SoundCall::kNormalLevel, 1, "DirectSound強調レベルの設定に失敗しました"},
        {platform::SoundCall::kCreatePrimary, 1, "DirectSoundPrimaryBufferの生成に失敗しました。"},
        {platform::SoundCall::kSetFormat, 1, "サウンドの出力フォーマットの設定が出来ません。"},
        {platform::SoundCall::kCreateSecondary, 1, "DirectSoundの初期化に失敗しました。Error01"},
        {platform::SoundCall::kLock, 1, "DirectSoundの初期化に失敗しました。Error02"},
        {platform::SoundCall::kUnlock, 1, "DirectSoundの初期化に失敗しました。Error03"},
        {platform::SoundCall::kPlay, 1, "DirectSoundの初期化に失敗しました。Error04"},
    };
    for (const Case& c : cases) {
        platform::ClearSoundFailures();
        // The normal level is only asked for once the priority level has been refused. Both calls
        // must therefore fail to reach this error text; failing the normal level alone would let
        // the set-up succeed.
        if (c.call == platform::SoundCall::kNormalLevel) {
            platform::FailSoundCall(platform::SoundCall::kPriorityLevel, 1);
        }
        platform::FailSoundCall(c.call, c.nth);
        EXPECT_EQ(InitDirectSound(nullptr), 0) << c.text;
        EXPECT_EQ(GetSoundError(), Sjis(c.text));
        // The same four globals are checked whichever step failed. A failure at Play comes after
        // the device and both buffers exist, so that case needs everything undone.
        EXPECT_EQ(SoundReady, 0);
        EXPECT_EQ(SoundDevice, nullptr);
        EXPECT_EQ(PrimaryBuffer, nullptr);
        EXPECT_EQ(KeepAliveBuffer, nullptr);
    }
    // The device was released each time: a new one can be made.
    platform::ClearSoundFailures();
    EXPECT_EQ(InitDirectSound(nullptr), 1);
}

// Only the first priority request is refused, so the set-up has to carry on and still finish with
// the 22050 Hz output and a looping keep-alive buffer.
TEST_F(DirectSoundTest, APriorityLevelRefusalFallsBackToTheNormalLevel) {
    platform::FailSoundCall(platform::SoundCall::kPriorityLevel, 1);
    ASSERT_EQ(InitDirectSound(nullptr), 1);
    EXPECT_EQ(SoundReady, 1);
    EXPECT_EQ(platform::SoundOutputRate(), 22050u);
    DWORD status = 0;
    ASSERT_EQ(KeepAliveBuffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

// Records what the device looked like when the shut-down deleted it.
class ReadyProbe : public Sound {
  public:
    explicit ReadyProbe(int* seen) : seen_(seen) {}
    // Writes through the caller's pointer during deletion, so the int must outlive the sound.
    ~ReadyProbe() override { *seen_ = SoundReady; }
    void Unload() override {}
    void Restore() override {}
    void Play() override {}
    void PlayLoop() override {}
    void PlayFrom(int, int, int) override {}
    void Stop() override {}
    int IsPlaying() override { return 0; }
    void SetVolume(int) override {}
    int IsValid() override { return 0; }

  private:
    int* seen_;
};

TEST_F(DirectSoundTest, ShutDownMarksTheDeviceGoneBeforeItDeletesTheSounds) {
    ASSERT_EQ(InitDirectSound(nullptr), 1);
    // Starting at -1 separates the outcomes: -1 means the probe was never deleted, 1 means it was
    // deleted while the device still counted as ready, and 0 is the required order.
    int seen = -1;
    AddSound(new ReadyProbe(&seen));
    ShutdownDirectSound();
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(SoundDevice, nullptr);
    EXPECT_EQ(KeepAliveBuffer, nullptr);
    EXPECT_EQ(CreateStaticSound(), 0);
}

// The expected values follow 2000 * log10(v / max), cut toward zero: 8 of 10 gives -193.8, hence
// -193. Results stop at -10000, which 1 of 1000000 (-12000) would pass. A v of zero or less is
// silence even when max is 0 or negative, and a v at or above max gives 0.
TEST(VolumeToDsVolumeTest, ConvertsSettingsToHundredthsOfADecibel) {
    struct Case {
        int v;
        int max;
        int volume;
    } cases[] = {
        {1, 10, -2000},   {5, 10, -602},     {8, 10, -193},        {50, 100, -602},
        {0, 0, -10000},   {5, 0, 0},         {10, 10, 0},          {11, 10, 0},
        {-1, 10, -10000}, {-5, -10, -10000}, {1, 1000000, -10000}, {1, 99999, -9999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VolumeToDsVolume(c.v, c.max), c.volume) << c.v << "/" << c.max;
    }
}

}  // namespace
