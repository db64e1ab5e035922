// The software DirectSound: buffers mixed by hand and the output compared sample for sample.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/dsound8.h"
#include "platform/dsound8_hooks.h"
#include "platform/host_seam.h"
#include "support/sound_capture.h"

namespace {

// Fills in the two derived fields as well: Pcm(2, 22050, 16) gets a block of 2 * 16 / 8 = 4 bytes
// and 22050 * 4 = 88200 bytes a second. The value initialisation leaves the remaining fields zero.
WAVEFORMATEX Pcm(int channels, int rate, int bits) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = static_cast<WORD>(bits);
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return format;
}

// Each test gets a fresh device whose output is 22050 Hz, 16-bit stereo, and pulls frames itself
// through sound_test::MixFrames. A buffer of that same format needs no resampling, which is why
// expected output can be written down as exact numbers.
class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The drive is switched before the device exists and switched back only after the device
        // is released, so the whole life of the device is spent under the manual one.
        platform::SetSoundDrive(platform::SoundDrive::kManual);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &device_, nullptr), DS_OK);
        DSBUFFERDESC primary{};
        primary.dwSize = sizeof primary;
        primary.dwFlags = DSBCAPS_PRIMARYBUFFER;
        ASSERT_EQ(device_->CreateSoundBuffer(&primary, &primary_, nullptr), DS_OK);
        WAVEFORMATEX format = Pcm(2, 22050, 16);
        ASSERT_EQ(primary_->SetFormat(&format), DS_OK);
    }

    void TearDown() override {
        // Releases in the reverse of creation: the buffers collected by Make, then the primary,
        // then the device that created them.
        for (IDirectSoundBuffer* buffer : buffers_) buffer->Release();
        primary_->Release();
        device_->Release();
        platform::ClearSoundFailures();
        platform::SetSoundDrive(platform::SoundDrive::kAuto);
    }

    // Creates a secondary buffer, fills it with the given bytes and records it in buffers_, so
    // TearDown releases it and tests must not. Returns null, and records nothing, if creation
    // fails. The buffer starts out stopped; the caller plays it.
    IDirectSoundBuffer* Make(const WAVEFORMATEX& format, const void* data, DWORD bytes,
                             DWORD flags = DSBCAPS_CTRLVOLUME) {
        // DSBUFFERDESC holds a pointer to a non-const format, so the caller's const one is copied
        // to a local that outlives the create call.
        WAVEFORMATEX copy = format;
        DSBUFFERDESC description{};
        description.dwSize = sizeof description;
        description.dwFlags = flags;
        description.dwBufferBytes = bytes;
        description.lpwfxFormat = &copy;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device_->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
        if (!buffer) return nullptr;
        void* region = nullptr;
        DWORD size = 0;
        // A lock from offset 0 over the full length cannot wrap, so there is no second region to
        // ask for.
        EXPECT_EQ(buffer->Lock(0, bytes, &region, &size, nullptr, nullptr, 0), DS_OK);
        std::memcpy(region, data, size);
        EXPECT_EQ(buffer->Unlock(region, size, nullptr, 0), DS_OK);
        buffers_.push_back(buffer);
        return buffer;
    }

    IDirectSound8* device_ = nullptr;
    IDirectSoundBuffer* primary_ = nullptr;
    std::vector<IDirectSoundBuffer*> buffers_;
};

// Samples are interleaved left, right, so a test asks for 2 * frames of them. Ramp(8, 100, 100)
// gives 100, 200 to 800, four stereo frames. The sum is made in int and then narrowed, so callers
// choose values that fit 16 bits: the longest ramp here ends at -30000 + 5999 * 7 = 11993.
std::vector<std::int16_t> Ramp(std::size_t samples, int start, int step) {
    std::vector<std::int16_t> out(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        out[i] = static_cast<std::int16_t>(start + static_cast<int>(i) * step);
    }
    return out;
}

TEST_F(MixerTest, OneStereoBufferAtTheOutputRateAndFullVolumeComesOutBitForBit) {
    std::vector<std::int16_t> samples = Ramp(2 * 3000, -30000, 7);
    // Both extremes go into frame 5, left and right. A mixer that scaled by slightly less than
    // one, or clipped one step early, would change them.
    samples[10] = 32767;
    samples[11] = -32768;
    IDirectSoundBuffer* buffer =
        Make(Pcm(2, 22050, 16), samples.data(), static_cast<DWORD>(samples.size() * 2));
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(sound_test::MixFrames(3000), samples);
}

TEST_F(MixerTest, EightBitAndMonoBecomeSixteenBitStereo) {
    // Eight-bit samples are unsigned with 128 as silence, so each becomes (value - 128) * 256: 0
    // gives -32768, 255 gives 32512 and 64 gives -16384. Each mono value then appears twice, once
    // per side. The fifth frame lies past the four samples and is silent.
    const std::uint8_t eight[] = {0, 128, 255, 64};
    IDirectSoundBuffer* buffer = Make(Pcm(1, 22050, 8), eight, sizeof eight);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    const std::vector<std::int16_t> expected = {-32768, -32768, 0,      0, 32512,
                                                32512,  -16384, -16384, 0, 0};
    EXPECT_EQ(sound_test::MixFrames(5), expected);
}

TEST_F(MixerTest, OtherRatesAreResampledToTheOutputRate) {
    // 11025 Hz mono: every sample lasts two output frames, the second between it and the next.
    const std::vector<std::int16_t> samples = {0, 1000, 2000, 3000};
    IDirectSoundBuffer* buffer = Make(Pcm(1, 11025, 16), samples.data(), 8);
    // Looping matters for the last frame: 3000 is followed by the first sample again, so the
    // halfway value is (3000 + 0) / 2 = 1500.
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const std::vector<std::int16_t> out = sound_test::MixFrames(8);
    const std::vector<std::int16_t> expected = {0,    0,    500,  500,  1000, 1000, 1500, 1500,
                                                2000, 2000, 2500, 2500, 3000, 3000, 1500, 1500};
    EXPECT_EQ(out, expected);
    // 44100 Hz: every other sample.
    buffer->Stop();
    // The first buffer was looping and would otherwise be added to this one. Eight frames at twice
    // the output rate last four output frames.
    const std::vector<std::int16_t> fast = Ramp(2 * 8, 0, 100);
    IDirectSoundBuffer* quick = Make(Pcm(2, 44100, 16), fast.data(), 32);
    ASSERT_EQ(quick->Play(0, 0, 0), DS_OK);
    // The ramp's frames are (0, 100), (200, 300), (400, 500) and so on; taking frames 0, 2, 4 and
    // 6 leaves these pairs, with no averaging of the skipped ones.
    const std::vector<std::int16_t> halved = {0, 100, 400, 500, 800, 900, 1200, 1300};
    EXPECT_EQ(sound_test::MixFrames(4), halved);
}

TEST_F(MixerTest, VolumesGiveTheGainsOfTheirDecibels) {
    const std::vector<std::int16_t> samples(2 * 64, 20000);
    // Volumes are hundredths of a decibel, at or below zero. -602 is a gain of 10^(-0.301), about
    // one half, so 20000 comes out near 10000; -2000 is a tenth, or 2000. The lowest value,
    // -10000, means silence rather than a very small gain.
    struct Case {
        LONG volume;
    } cases[] = {{0}, {-100}, {-602}, {-2000}, {-6000}, {-9999}, {-10000}};
    for (const Case& c : cases) {
        IDirectSoundBuffer* buffer =
            Make(Pcm(2, 22050, 16), samples.data(), static_cast<DWORD>(samples.size() * 2));
        ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
        // Starts at a value none of the cases uses, so a GetVolume that wrote nothing would be
        // noticed.
        LONG read_back = 1;
        ASSERT_EQ(buffer->GetVolume(&read_back), DS_OK);
        EXPECT_EQ(read_back, c.volume);
        ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
        const std::vector<std::int16_t> out = sound_test::MixFrames(4);
        const double gain = c.volume <= -10000 ? 0.0 : std::pow(10.0, c.volume / 2000.0);
        // The tolerance leaves room for a rounded gain and a rounded product. At -9999 the exact
        // result is about 0.2, so 0 and 1 both pass.
        for (std::int16_t s : out) EXPECT_NEAR(s, 20000 * gain, 1.5) << c.volume;
        // Only 4 of the 64 frames have been played; left running, the buffer would be added to the
        // next case's output.
        buffer->Stop();
    }
    IDirectSoundBuffer* buffer = buffers_.front();
    // One step outside either end of the range is refused, not clamped.
    EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetVolume(-10001), DSERR_INVALIDPARAM);
}

TEST_F(MixerTest, PlayingBuffersSumAndClip) {
    const std::vector<std::int16_t> a = {20000, -20000, 1000, -1000};
    const std::vector<std::int16_t> b = {20000, -20000, 2000, 3000};
    Make(Pcm(2, 22050, 16), a.data(), 8)->Play(0, 0, 0);
    Make(Pcm(2, 22050, 16), b.data(), 8)->Play(0, 0, 0);
    // The sum is made in a wider type and clipped at the end: 20000 + 20000 = 40000 becomes 32767,
    // and -40000 becomes -32768. The second frame fits and stays exact, 1000 + 2000 and -1000 +
    // 3000. The third frame is past both buffers.
    const std::vector<std::int16_t> expected = {32767, -32768, 3000, 2000, 0, 0};
    EXPECT_EQ(sound_test::MixFrames(3), expected);
}

TEST_F(MixerTest, AOnceOnlyBufferStopsAtItsEndAndALoopingOneGoesOn) {
    const std::vector<std::int16_t> samples = Ramp(2 * 4, 100, 100);
    IDirectSoundBuffer* once = Make(Pcm(2, 22050, 16), samples.data(), 16);
    IDirectSoundBuffer* looping = Make(Pcm(2, 22050, 16), samples.data(), 16);
    ASSERT_EQ(once->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(looping->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD status = 0;
    ASSERT_EQ(looping->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // Six frames are two more than either buffer holds. out[7] is the right side of frame 3, 800
    // from each buffer, and out[8] is the left side of frame 4, where only the looping one's first
    // sample, 100, remains.
    const std::vector<std::int16_t> out = sound_test::MixFrames(6);
    // Frames 0-3 hold both, 4 and 5 the looping one from its start again.
    EXPECT_EQ(out[0], 200);
    EXPECT_EQ(out[7], 1600);
    EXPECT_EQ(out[8], 100);
    EXPECT_EQ(out[11], 400);
    ASSERT_EQ(once->GetStatus(&status), DS_OK);
    // Reaching the end during mixing clears the playing flag without a call to Stop.
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(looping->GetStatus(&status), DS_OK);
    EXPECT_EQ(status & DSBSTATUS_PLAYING, DSBSTATUS_PLAYING);
}

TEST_F(MixerTest, CursorsMoveWithTheSamplesMixedAndLockWrapsIntoTwoRegions) {
    const std::vector<std::int16_t> samples(2 * 1000, 0);
    IDirectSoundBuffer* buffer = Make(Pcm(2, 22050, 16), samples.data(), 4000);
    // Both start nonzero so that the zeros below are known to have been written by the call.
    DWORD play = 1;
    DWORD write = 1;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    sound_test::MixFrames(900);
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    // Positions are in bytes: 900 frames of 4 bytes.
    EXPECT_EQ(play, 3600u);
    // A little ahead of the play cursor, wrapping at the end.
    EXPECT_EQ(write, (3600u + 4 * 220) % 4000);

    void* region1 = nullptr;
    void* region2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    // 3000 + 2000 runs 1000 bytes past the end of a 4000-byte buffer. The first region covers 3000
    // to 3999 and the second starts again at byte 0, which puts the two pointers 3000 bytes apart.
    ASSERT_EQ(buffer->Lock(3000, 2000, &region1, &bytes1, &region2, &bytes2, 0), DS_OK);
    EXPECT_EQ(bytes1, 1000u);
    EXPECT_EQ(bytes2, 1000u);
    EXPECT_NE(region2, nullptr);
    EXPECT_EQ(static_cast<std::uint8_t*>(region1) - static_cast<std::uint8_t*>(region2), 3000);
    EXPECT_EQ(buffer->Unlock(region1, bytes1, region2, bytes2), DS_OK);
    // A lock of exactly the full size does not wrap. region2 still holds the pointer from the lock
    // before, so the check also shows that the call sets it to null.
    ASSERT_EQ(buffer->Lock(0, 4000, &region1, &bytes1, &region2, &bytes2, 0), DS_OK);
    EXPECT_EQ(bytes1, 4000u);
    EXPECT_EQ(region2, nullptr);
    EXPECT_EQ(buffer->Unlock(region1, bytes1, region2, bytes2), DS_OK);
    // An offset equal to the size, an empty range and a length one frame over the size are the
    // three nearest misses.
    struct Bad {
        DWORD offset;
        DWORD bytes;
    } bad[] = {{4000, 4}, {0, 0}, {0, 4004}};
    for (const Bad& b : bad) {
        EXPECT_EQ(buffer->Lock(b.offset, b.bytes, &region1, &bytes1, &region2, &bytes2, 0),
                  DSERR_INVALIDPARAM);
    }
    // A region that is not the buffer's is refused.
    std::uint8_t elsewhere[4];
    EXPECT_EQ(buffer->Unlock(elsewhere, 4, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(MixerTest, ALostBufferRefusesLockAndPlayUntilRestored) {
    const std::vector<std::int16_t> samples(2 * 16, 5000);
    IDirectSoundBuffer* buffer = Make(Pcm(2, 22050, 16), samples.data(), 64);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    platform::LoseSoundBuffers();
    DWORD status = 0;
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    // Equality, not a mask: losing the buffer also ends the playing and looping states set by
    // Play.
    EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);
    void* region = nullptr;
    DWORD bytes = 0;
    EXPECT_EQ(buffer->Lock(0, 64, &region, &bytes, nullptr, nullptr, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(sound_test::MixFrames(4), std::vector<std::int16_t>(8, 0));
    // Restore brings back the memory but does not resume playing, so Play is called again. Were
    // the old contents kept, the frames would read 5000.
    ASSERT_EQ(buffer->Restore(), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // Restored silent: its contents must be written again.
    EXPECT_EQ(sound_test::MixFrames(4), std::vector<std::int16_t>(8, 0));
}

TEST_F(MixerTest, BuffersOfFormatsOrSizesTheMixerCannotPlayAreRefused) {
    // The first three sizes are whole numbers of frames (60 divides by 6 and by 4), so only the
    // format can be the cause of the refusal. The last two have a good format but a size of less
    // than one 4-byte frame, or of 15 and a half frames.
    struct Case {
        WAVEFORMATEX format;
        DWORD bytes;
        HRESULT result;
    } cases[] = {
        {Pcm(3, 22050, 16), 60, DSERR_BADFORMAT},    {Pcm(2, 22050, 24), 60, DSERR_BADFORMAT},
        {Pcm(2, 50, 16), 60, DSERR_BADFORMAT},       {Pcm(2, 22050, 16), 2, DSERR_INVALIDPARAM},
        {Pcm(2, 22050, 16), 62, DSERR_INVALIDPARAM},
    };
    cases[0].format.nBlockAlign = 6;
    for (Case& c : cases) {
        DSBUFFERDESC description{};
        description.dwSize = sizeof description;
        description.dwBufferBytes = c.bytes;
        description.lpwfxFormat = &c.format;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device_->CreateSoundBuffer(&description, &buffer, nullptr), c.result);
        // A refused creation must leave no pointer that a caller might release.
        EXPECT_EQ(buffer, nullptr);
    }
    WAVEFORMATEX compressed = Pcm(2, 22050, 16);
    compressed.wFormatTag = 2;
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    // 64 bytes is a valid size for this block, so the format tag alone is what gets refused.
    description.dwBufferBytes = 64;
    description.lpwfxFormat = &compressed;
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(&description, &buffer, nullptr), DSERR_BADFORMAT);
}

TEST_F(MixerTest, TheOutputRateFollowsThePrimaryFormat) {
    WAVEFORMATEX format = Pcm(2, 44100, 16);
    // With the output now at 44100 Hz, a buffer of that rate comes out unchanged; at the fixture's
    // 22050 Hz every other frame would be dropped.
    ASSERT_EQ(primary_->SetFormat(&format), DS_OK);
    EXPECT_EQ(platform::SoundOutputRate(), 44100u);
    const std::vector<std::int16_t> samples = Ramp(2 * 4, 10, 10);
    Make(Pcm(2, 44100, 16), samples.data(), 16)->Play(0, 0, 0);
    EXPECT_EQ(sound_test::MixFrames(4), samples);
    WAVEFORMATEX bad = Pcm(2, 44100, 12);
    EXPECT_EQ(primary_->SetFormat(&bad), DSERR_BADFORMAT);
}

}  // namespace

namespace {

// The drives that pull the mixer by themselves: SDL's dummy card, and the clock thread that
// stands in when no card opens at all. A once-only buffer of a tenth of a second plays out.
TEST(SoundDriveTest, BuffersPlayOutWithAnyCardOrNone) {
    platform::host::UseRealClock();
    for (const char* driver : {"dummy", "no-such-driver"}) {
        // Set before the device is created, so that opening the sound output sees it.
        setenv("SDL_AUDIODRIVER", driver, 1);
        IDirectSound8* device = nullptr;
        ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK) << driver;
        WAVEFORMATEX format = Pcm(2, 22050, 16);
        DSBUFFERDESC description{};
        description.dwSize = sizeof description;
        // 2205 frames at 22050 Hz last a tenth of a second; a frame is 4 bytes.
        description.dwBufferBytes = 2205 * 4;
        description.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        ASSERT_EQ(device->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
        DWORD status = DSBSTATUS_PLAYING;
        // Polls every 10 ms for at least 5 seconds before giving up, far longer than the sound, so
        // a slow machine does not fail the test. Playback ends early in the normal case and so
        // does the loop.
        for (int i = 0; i < 500 && (status & DSBSTATUS_PLAYING); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            buffer->GetStatus(&status);
        }
        EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u) << driver;
        buffer->Release();
        device->Release();
    }
    // Leaves the dummy driver selected for whatever runs later in the same process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
