// Streams: the ring refilled by its thread, looping, the end of a once-only stream, and the
// stops, loads and restores that must never deadlock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "audio/sound_fixture.h"
#include "audio/sound_table.h"
#include "audio/stream_sound.h"

namespace {

using sound_test::Chunk;
using sound_test::FormatBody;
using sound_test::Riff;

constexpr std::size_t kFrame = 367;  // about one video frame of output

// 16-bit stereo at 22050 Hz: frame i holds (i & 0x7FFF, i >> 15).
std::vector<std::uint8_t> CounterWave(int frames) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < frames; ++i) {
        samples.push_back(static_cast<std::int16_t>(i & 0x7FFF));
        samples.push_back(static_cast<std::int16_t>(i >> 15));
    }
    return Riff(
        {Chunk("fmt ", FormatBody(2, 22050, 16)), Chunk("data", sound_test::Samples16(samples))});
}

int CounterAt(const std::vector<std::int16_t>& out, std::size_t frame) {
    return out[2 * frame] | (out[2 * frame + 1] << 15);
}

class StreamSoundTest : public SoundFixture {
  protected:
    void TearDown() override {
        DeleteAllSounds();
        SoundFixture::TearDown();
    }

    std::vector<std::int16_t> MixInFrames(std::size_t frames) {
        std::vector<std::int16_t> out;
        for (std::size_t done = 0; done < frames; done += kFrame) {
            std::vector<std::int16_t> part = sound_test::MixFrames(std::min(kFrame, frames - done));
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

    // Where the counter first differs from frame i holding (i - start) mod period; -1 if never.
    static long FirstBreak(const std::vector<std::int16_t>& out, int period, std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) {
            if (CounterAt(out, i) != static_cast<int>(i % period)) return static_cast<long>(i);
        }
        return -1;
    }

    StreamSound* Stream() { return static_cast<StreamSound*>(GetSound(CreateStreamSound())); }
};

TEST_F(StreamSoundTest, ALoopingStreamPlaysWithoutGapRepeatOrDropAcrossRefillsAndItsLoop) {
    const int frames = 10 * 22050;
    WriteFile("ten.wav", CounterWave(frames));
    StreamSound* stream = Stream();
    ASSERT_EQ(stream->Load("ten.wav"), 0);
    EXPECT_EQ(stream->GetLengthMs(), 10000);
    stream->PlayLoop();
    const std::size_t total = 23 * 22050;
    const std::vector<std::int16_t> out = MixInFrames(total);
    EXPECT_EQ(FirstBreak(out, frames, total), -1);
    EXPECT_EQ(stream->IsPlaying(), 1);
}

TEST_F(StreamSoundTest, AStreamShorterThanItsRingLoopsSeamlessly) {
    for (int frames : {22050 + 1234, 22050 / 3}) {
        WriteFile("short.wav", CounterWave(frames));
        StreamSound* stream = Stream();
        ASSERT_EQ(stream->Load("short.wav"), 0);
        stream->PlayLoop();
        const std::size_t total = 5 * 22050;
        EXPECT_EQ(FirstBreak(MixInFrames(total), frames, total), -1) << frames;
        stream->Unload();
    }
}

TEST_F(StreamSoundTest, AOnceOnlyStreamPlaysToItsLastSampleThenSilence) {
    // Ends at different places of the ring; the short ones are held whole by a ring that
    // laps faster than the refill thread looks at it.
    for (int frames : {3 * 22050 + 100, 2 * 22050 + 11025, 5 * 22050, 22050 / 3, 900, 100, 1}) {
        WriteFile("once.wav", CounterWave(frames));
        StreamSound* stream = Stream();
        ASSERT_EQ(stream->Load("once.wav"), 0);
        stream->Play();
        const std::size_t total = static_cast<std::size_t>(frames) + 3 * 22050;
        const std::vector<std::int16_t> out = MixInFrames(total);
        EXPECT_EQ(FirstBreak(out, 1 << 30, frames), -1) << frames;
        for (std::size_t i = frames; i < total; ++i) {
            ASSERT_EQ(out[2 * i], 0) << frames << " at " << i;
            ASSERT_EQ(out[2 * i + 1], 0) << frames << " at " << i;
        }
        // The thread stops the ring once it has seen the end pass.
        for (int tries = 0; stream->IsPlaying() == 1 && tries < 500; ++tries) {
            sound_test::MixFrames(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(stream->IsPlaying(), 0) << frames;
        stream->Unload();
    }
}

TEST_F(StreamSoundTest, TheMainThreadGetsTheStreamWhileTheEndPlaysOut) {
    WriteFile("once.wav", CounterWave(2 * 22050 + 500));
    StreamSound* stream = Stream();
    ASSERT_EQ(stream->Load("once.wav"), 0);
    stream->Play();
    // Mixing on a thread of its own, one frame at a time: the play cursor moves smoothly. The
    // source ends at the first refill, half a second in; from then on the ring plays out.
    std::atomic<bool> mixing{true};
    std::atomic<std::size_t> mixed{0};
    std::thread mixer([&] {
        while (mixing) {
            platform::MixSoundOutput(1);
            ++mixed;
        }
    });
    bool answered_during_play_out = false;
    for (int i = 0; i < 5000 && !answered_during_play_out; ++i) {
        const std::size_t before = mixed;
        if (stream->IsPlaying() == 0) break;
        answered_during_play_out = before > 22050;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    mixing = false;
    mixer.join();
    EXPECT_TRUE(answered_during_play_out);
}

// Every pass of the refill thread either refills (at most every half second of sound) or
// waits 20 ms on its stop event, also while the rest of a once-only stream plays out. So its
// cursor reads (two a pass) and ring locks (one a refill or a pass that silences) stay within
// what 20 ms waits allow in the run's time; a pass that goes round again without waiting reads
// the cursor thousands of times instead.
TEST_F(StreamSoundTest, TheThreadWaitsOnEveryPassWhileTheCursorKeepsMoving) {
    WriteFile("once.wav", CounterWave(2 * 22050 + 500));
    StreamSound* stream = Stream();
    ASSERT_EQ(stream->Load("once.wav"), 0);
    platform::FailSoundCall(platform::SoundCall::kLock, 0);
    platform::FailSoundCall(platform::SoundCall::kGetPosition, 0);
    const auto start = std::chrono::steady_clock::now();
    stream->Play();
    // Mixing on a thread of its own, one output frame at a time: the cursor keeps moving.
    constexpr std::size_t kLimit = 20 * 22050;
    std::atomic<bool> mixing{true};
    std::atomic<std::size_t> mixed{0};
    std::thread mixer([&] {
        while (mixing && mixed < kLimit) {
            platform::MixSoundOutput(1);
            ++mixed;
        }
    });
    while (stream->IsPlaying() == 1 && mixed < kLimit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    mixing = false;
    mixer.join();
    stream->Stop();
    const long elapsed_ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - start)
                                                  .count());
    const long passes = elapsed_ms / 20 + static_cast<long>(mixed / (22050 / 2)) + 4;
    const long locks = platform::SoundCallCount(platform::SoundCall::kLock);
    const long reads = platform::SoundCallCount(platform::SoundCall::kGetPosition);
    EXPECT_LE(locks, 1 + passes) << elapsed_ms << " ms, " << mixed.load() << " frames mixed";
    EXPECT_LE(reads, 2 * passes) << elapsed_ms << " ms, " << mixed.load() << " frames mixed";
}

// A refill whose ring cannot be locked, unlocked or have its cursor read stops and rewinds the
// stream and ends the thread; the next play starts afresh. The prime makes the first lock and
// unlock; the thread reads the cursor once before every refill.
TEST_F(StreamSoundTest, ARefillThatTheRingRefusesStopsTheStream) {
    WriteFile("ten.wav", CounterWave(10 * 22050));
    for (platform::SoundCall call : {platform::SoundCall::kLock, platform::SoundCall::kUnlock,
                                     platform::SoundCall::kGetPosition}) {
        StreamSound* stream = Stream();
        ASSERT_EQ(stream->Load("ten.wav"), 0);
        platform::FailSoundCall(call, 2, 1);
        stream->PlayLoop();
        for (int tries = 0; stream->IsPlaying() == 1 && tries < 500; ++tries) {
            sound_test::MixFrames(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(stream->IsPlaying(), 0) << static_cast<int>(call);
        platform::ClearSoundFailures();
        stream->PlayLoop();
        EXPECT_EQ(FirstBreak(MixInFrames(22050), 10 * 22050, 22050), -1) << static_cast<int>(call);
        stream->Unload();
    }
}

TEST_F(StreamSoundTest, StopsLoadsRestoresAndDeletesWhilePlayingNeverDeadlock) {
    WriteFile("ten.wav", CounterWave(10 * 22050));
    WriteFile("other.wav", CounterWave(3 * 22050));
    const int handle = CreateStreamSound();
    auto* stream = static_cast<StreamSound*>(GetSound(handle));
    ASSERT_EQ(stream->Load("ten.wav"), 0);
    for (int round = 0; round < 5; ++round) {
        stream->PlayLoop();
        MixInFrames(kFrame * (3 + 40 * round));
        stream->Stop();
        EXPECT_EQ(stream->IsPlaying(), 0);
    }
    // Played again after a stop: from the start.
    stream->PlayLoop();
    std::vector<std::int16_t> out = MixInFrames(kFrame * 2);
    EXPECT_EQ(FirstBreak(out, 1 << 30, kFrame * 2), -1);

    // Restored while playing: reloaded and playing again from the start.
    MixInFrames(22050);
    stream->Restore();
    EXPECT_EQ(stream->IsPlaying(), 1);
    out = MixInFrames(kFrame * 4);
    EXPECT_EQ(FirstBreak(out, 1 << 30, kFrame * 4), -1);

    // Another file while playing: the old one stops, the new one waits for its play.
    ASSERT_EQ(stream->Load("other.wav"), 0);
    EXPECT_EQ(stream->IsPlaying(), 0);
    EXPECT_EQ(stream->GetLengthMs(), 3000);
    stream->PlayLoop();
    MixInFrames(kFrame * 10);
    DeleteSound(handle);
    EXPECT_EQ(GetSound(handle), nullptr);
}

TEST_F(StreamSoundTest, ALostRingIsRestoredWhenItIsPrimed) {
    WriteFile("ten.wav", CounterWave(10 * 22050));
    StreamSound* stream = Stream();
    ASSERT_EQ(stream->Load("ten.wav"), 0);
    stream->PlayLoop();
    MixInFrames(kFrame * 5);
    platform::LoseSoundBuffers();
    EXPECT_EQ(stream->IsPlaying(), 0);
    stream->PlayLoop();
    EXPECT_EQ(stream->IsPlaying(), 1);
    EXPECT_EQ(FirstBreak(MixInFrames(kFrame * 3), 1 << 30, kFrame * 3), -1);
}

// A source that delivers what it is asked for, or a set number of bytes less.
class ShortSource : public SoundData {
  public:
    explicit ShortSource(DWORD shortfall) : shortfall_(shortfall) { streaming_ = 1; }
    int Read(void* destination, DWORD* count) override {
        const DWORD give = *count > shortfall_ ? *count - shortfall_ : 0;
        std::memset(destination, 0x11, give);
        shortfall_ = 0;
        *count = give;
        ++reads_;
        return 0;
    }
    int reads_ = 0;

  private:
    DWORD shortfall_;
};

TEST(ReadIntoRegionsTest, TheSecondRegionIsReadOnlyAfterAFullFirstOne) {
    std::uint8_t first[100] = {};
    std::uint8_t second[100] = {};
    struct Case {
        DWORD shortfall;
        DWORD count1;
        DWORD count2;
        int reads;
    } cases[] = {{0, 100, 60, 2}, {8, 92, 0, 1}};
    for (const Case& c : cases) {
        ShortSource source(c.shortfall);
        DWORD count1 = 100;
        DWORD count2 = 100;
        EXPECT_EQ(ReadIntoRegions(source, first, &count1, second, &count2, 160), 0);
        EXPECT_EQ(count1, c.count1);
        EXPECT_EQ(count2, c.count2);
        EXPECT_EQ(source.reads_, c.reads);
    }
    ShortSource source(0);
    DWORD count1 = 100;
    DWORD count2 = 0;
    EXPECT_EQ(ReadIntoRegions(source, first, &count1, nullptr, &count2, 100), 0);
    EXPECT_EQ(source.reads_, 1);
}

}  // namespace
