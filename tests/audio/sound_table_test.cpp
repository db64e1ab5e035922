// The sound table's handles and the whole-file sounds played through the mixer.
#include <gtest/gtest.h>

#include "audio/sound_fixture.h"
#include "audio/sound_table.h"
#include "audio/static_sound.h"

namespace {

using sound_test::Chunk;
using sound_test::FormatBody;
using sound_test::Riff;

// Covers two layers: the table that hands out integer handles, and the sounds those handles lead
// to. The tests create a handle, fetch its Sound with GetSound, load a file from the fixture's
// folder and compare mixed samples with the ones written. The table outlives a single test, so
// TearDown empties it before the device is shut down, and handles start from 0 again in the next
// test.
class SoundTableTest : public SoundFixture {
  protected:
    void TearDown() override {
        DeleteAllSounds();
        SoundFixture::TearDown();
    }

    // A stereo file of `frames` frames, every sample `value`.
    void WriteLevel(const std::string& name, int frames, std::int16_t value) {
        WriteFile(name, Riff({Chunk("fmt ", FormatBody(2, 22050, 16)),
                              Chunk("data", sound_test::Samples16(std::vector<std::int16_t>(
                                                2 * static_cast<std::size_t>(frames), value)))}));
    }
};

TEST_F(SoundTableTest, FreedHandlesAreReusedLastFreedFirst) {
    EXPECT_EQ(CreateStaticSound(), 0);
    EXPECT_EQ(CreateStaticSound(), 1);
    EXPECT_EQ(CreateStreamSound(), 2);
    DeleteSound(1);
    DeleteSound(0);
    // A second delete must not list 0 as free twice, or two of the creates below would share it.
    // Handles out of range are ignored too. The free ones come back as 0, then 1, and only then
    // does the table grow to 3.
    DeleteSound(0);
    DeleteSound(-1);
    DeleteSound(3);
    EXPECT_EQ(GetSound(0), nullptr);
    EXPECT_EQ(GetSound(-1), nullptr);
    EXPECT_EQ(GetSound(3), nullptr);
    EXPECT_NE(GetSound(2), nullptr);
    EXPECT_EQ(CreateStaticSound(), 0);
    EXPECT_EQ(CreateStaticSound(), 1);
    EXPECT_EQ(CreateStaticSound(), 3);
    DeleteAllSounds();
    EXPECT_EQ(GetSound(0), nullptr);
    EXPECT_EQ(CreateStaticSound(), 0);
}

TEST_F(SoundTableTest, LoadsKeepOrDropWhatWasLoaded) {
    WriteLevel("a.wav", 2205, 1000);
    Sound* sound = GetSound(CreateStaticSound());
    EXPECT_EQ(sound->Load("a.wav"), 0);
    // 2205 frames at 22050 a second are 100 ms.
    EXPECT_EQ(sound->GetLengthMs(), 100);
    EXPECT_EQ(sound->IsValid(), 1);
    // An empty name keeps the file; a missing one leaves nothing loaded.
    EXPECT_EQ(sound->Load(""), 1);
    EXPECT_EQ(sound->IsLoaded(), 1);
    EXPECT_EQ(sound->Load("missing.wav"), 2);
    EXPECT_EQ(sound->IsLoaded(), 0);
    EXPECT_EQ(sound->IsValid(), 0);
    // Playing with nothing loaded is allowed and starts nothing.
    sound->Play();
    EXPECT_EQ(sound->IsPlaying(), 0);
}

TEST_F(SoundTableTest, APlayRestartsFromTheStartAndAOnceOnlyPlayEnds) {
    std::vector<std::int16_t> ramp;
    // Left holds i and right holds -i, so a sample tells both its frame and its channel.
    for (int i = 0; i < 100; ++i) {
        ramp.push_back(static_cast<std::int16_t>(i));
        ramp.push_back(static_cast<std::int16_t>(-i));
    }
    WriteFile("ramp.wav", Riff({Chunk("fmt ", FormatBody(2, 22050, 16)),
                                Chunk("data", sound_test::Samples16(ramp))}));
    Sound* sound = GetSound(CreateStaticSound());
    ASSERT_EQ(sound->Load("ramp.wav"), 0);
    sound->Play();
    EXPECT_EQ(sound->IsPlaying(), 1);
    std::vector<std::int16_t> out = sound_test::MixFrames(30);
    // Output is interleaved, so frame n has its left sample at 2 * n and its right at 2 * n + 1.
    EXPECT_EQ(out[2 * 29], 29);
    sound->Play();
    out = sound_test::MixFrames(120);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2 * 99 + 1], -99);
    // Frame 100 is the first one past the end of the ramp.
    EXPECT_EQ(out[2 * 100], 0);
    EXPECT_EQ(sound->IsPlaying(), 0);
    // Looping goes round.
    sound->PlayLoop();
    out = sound_test::MixFrames(150);
    // Frame 120 is frame 20 of the second round.
    EXPECT_EQ(out[2 * 120], 20);
    EXPECT_EQ(sound->IsPlaying(), 1);
    sound->Stop();
    EXPECT_EQ(sound->IsPlaying(), 0);
}

TEST_F(SoundTableTest, ALostBufferIsRestoredAndReloadedAndThatPlayIsDropped) {
    WriteLevel("level.wav", 1000, 3000);
    Sound* sound = GetSound(CreateStaticSound());
    ASSERT_EQ(sound->Load("level.wav"), 0);
    platform::LoseSoundBuffers();
    // This play finds the buffer lost and only brings its contents back; the caller has to play
    // again to hear it.
    sound->Play();
    EXPECT_EQ(sound->IsPlaying(), 0);
    EXPECT_EQ(sound_test::MixFrames(4), std::vector<std::int16_t>(8, 0));
    sound->Play();
    EXPECT_EQ(sound_test::MixFrames(4), std::vector<std::int16_t>(8, 3000));
}

TEST_F(SoundTableTest, WithoutADeviceNothingLoadsOrPlays) {
    WriteLevel("level.wav", 1000, 3000);
    ShutdownDirectSound();
    // Makes the device creation in the next InitDirectSound fail.
    platform::FailSoundCall(platform::SoundCall::kCreateDevice, 1);
    ASSERT_EQ(InitDirectSound(nullptr), 0);
    Sound* sound = GetSound(CreateStaticSound());
    // The file exists, so the result is 1 and not the 2 of a missing file.
    EXPECT_EQ(sound->Load("level.wav"), 1);
    sound->Play();
    EXPECT_EQ(sound->IsPlaying(), 0);
    EXPECT_EQ(sound->IsValid(), 0);
    platform::ClearSoundFailures();
    // Leaves a working device for TearDown to shut down.
    ASSERT_EQ(InitDirectSound(nullptr), 1);
}

}  // namespace
