// Sound costs: the mixer per second of output for 1, 4 and 16 playing buffers against a plain
// loop summing as many buffers with a gain and clipping; Ogg decoding through the stream source
// against vorbisfile's own ov_read loop; and one streamed Ogg track (refill thread and mixing)
// as a share of one core, against decoding and summing the same second by hand.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/paths.h"
#include "audio/direct_sound.h"
#include "audio/ogg_sound_data.h"
#include "audio/sound_table.h"
#include "audio/stream_sound.h"
#include "platform/dsound8_hooks.h"
#include "platform/host_seam.h"
#include "reference_ratio.h"
#include "sound_writer.h"

namespace {

// Times the sound code against hand-written loops that do the same work. The benchmarks share one
// device and one scratch track, made by the first call of Bench(), so each calls it before
// creating a buffer or stream. Nothing here plays by itself: output advances when a benchmark
// calls MixSoundOutput with a number of frames. The mixing and decoding benchmarks go through
// CompareWithReference and report its ratio; the streamed one keeps its own totals from
// ProcessSeconds, because part of its work runs on another thread.
constexpr int kRate = 22050;
// 10^(-600/2000) is about 0.5012, and times 32768 that is 16422.9, cut to 16422. LoopingBuffer
// sets the same -600 on the device buffers, so change both together.
constexpr int kGainQ15 = 16422;  // -600 hundredths of a decibel

// A ready device driven by hand, in a scratch folder that holds one 10-second stereo Ogg track.
class SoundBench {
  public:
    // The drive mode and BaseDirectory are set before the device is made and before a benchmark
    // opens the track by its bare name.
    SoundBench() {
        platform::host::UseVirtualClock();
        platform::SetSoundDrive(platform::SoundDrive::kManual);
        char folder[] = "/tmp/velmora_bench_sound_XXXXXX";
        folder_ = mkdtemp(folder) ? folder : "/tmp";
        BaseDirectory = folder_ + "/";
        InitDirectSound(nullptr);
        gamesound::PcmClip clip;
        clip.rate = 44100;
        // 441000 frames, left sample then right. The steps 0.031 and 0.017 give tones of about 218
        // Hz and 119 Hz, so the two channels differ.
        for (int i = 0; i < 10 * 44100; ++i) {
            clip.samples.push_back(static_cast<std::int16_t>(9000 * std::sin(i * 0.031)));
            clip.samples.push_back(static_cast<std::int16_t>(7000 * std::sin(i * 0.017)));
        }
        gamesound::WriteFile(folder_ + "/track.ogg", gamesound::OggVorbisBytes(clip));
    }
    ~SoundBench() {
        ShutdownDirectSound();
        std::filesystem::remove_all(folder_);
    }
    std::string Track() const { return folder_ + "/track.ogg"; }

  private:
    std::string folder_;
};

// The static is built on the first call and destroyed at process exit, so later benchmarks reuse
// the device and the encoded track.
SoundBench& Bench() {
    static SoundBench bench;
    return bench;
}

// Processor time summed over all threads of the process; time spent asleep does not count.
double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// Copies the samples into a new 16-bit stereo buffer and starts it looping. The caller owns the
// returned reference and must Release it.
IDirectSoundBuffer* LoopingBuffer(const std::vector<std::int16_t>& samples) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = kRate * 4;
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    // DirectSound accepts SetVolume only on a buffer created with this flag.
    description.dwFlags = DSBCAPS_CTRLVOLUME;
    description.dwBufferBytes = static_cast<DWORD>(samples.size() * 2);
    description.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(CreateDeviceBuffer(&description, &buffer))) return nullptr;
    void* region = nullptr;
    DWORD bytes = 0;
    // Locking the whole buffer from offset 0 cannot wrap, so the second region is not asked for.
    buffer->Lock(0, description.dwBufferBytes, &region, &bytes, nullptr, nullptr, 0);
    std::memcpy(region, samples.data(), bytes);
    buffer->Unlock(region, bytes, nullptr, 0);
    buffer->SetVolume(-600);
    // Looping keeps the buffer sounding for however many seconds the benchmark ends up mixing.
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    return buffer;
}

// One second of output from n playing buffers.
void BM_MixPlayingBuffers(benchmark::State& state) {
    // Called only for its side effect: the device must exist before LoopingBuffer runs.
    Bench();
    const int n = static_cast<int>(state.range(0));
    std::vector<std::vector<std::int16_t>> sources;
    std::vector<IDirectSoundBuffer*> buffers;
    for (int b = 0; b < n; ++b) {
        // One second of stereo, 44100 samples, so each mix of kRate frames goes through every
        // buffer once.
        std::vector<std::int16_t> samples(2 * kRate);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // A sawtooth from -15000 to 14999 whose slope depends on b. The subtraction wraps in
            // unsigned arithmetic, and the cast brings the sign back: b = 0, i = 1 gives 111 -
            // 15000 = -14889.
            samples[i] = static_cast<std::int16_t>((i * (b + 3) * 37) % 30000 - 15000);
        }
        buffers.push_back(LoopingBuffer(samples));
        sources.push_back(std::move(samples));
    }
    std::vector<std::int32_t> sum(2 * kRate);
    std::vector<std::int16_t> out(2 * kRate);
    bench::CompareWithReference(
        state, [] { platform::MixSoundOutput(kRate); },
        [&] {
            std::fill(sum.begin(), sum.end(), 0);
            for (const auto& source : sources) {
                for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += (source[i] * kGainQ15) >> 15;
            }
            // Clipping waits until all sources are summed. A sample of -15000 scales to -7518, so
            // four sources reach at most -30072 and still fit, while sixteen can reach -120288 and
            // need the 32-bit sum.
            for (std::size_t i = 0; i < sum.size(); ++i) {
                out[i] = static_cast<std::int16_t>(std::clamp(sum[i], -32768, 32767));
            }
            benchmark::DoNotOptimize(out.data());
        });
    // Buffers left looping would add to the mix of the runs that follow on the same device.
    for (IDirectSoundBuffer* buffer : buffers) buffer->Release();
}
BENCHMARK(BM_MixPlayingBuffers)->Arg(1)->Arg(4)->Arg(16)->UseManualTime();

// The whole 10-second track decoded in ring-sized reads, against ov_read into one buffer.
void BM_DecodeOgg(benchmark::State& state) {
    const std::string track = Bench().Track();
    OggSoundData source;
    IDirectSoundBuffer* ring = nullptr;
    // The ring pointer is delivered through this address, so it has to be set before
    // CreateStreamBuffer; the reference is released at the end.
    source.SetBufferOut(&ring);
    if (source.OpenStream("track.ogg") != 0 || source.CreateStreamBuffer() != 0) {
        state.SkipWithError("the track does not open");
        return;
    }
    OggVorbis_File reference;
    if (ov_fopen(track.c_str(), &reference) != 0) {
        state.SkipWithError("vorbisfile cannot open the track");
        return;
    }
    std::vector<std::uint8_t> buffer(source.RingSize());
    bench::CompareWithReference(
        state,
        [&] {
            // The previous round left the decoder at the end of the track, so each round rewinds
            // first, as the reference does with ov_pcm_seek.
            source.Seek(0);
            for (;;) {
                // Read takes the count by pointer, so it is set afresh to the full buffer before
                // each call.
                DWORD count = static_cast<DWORD>(buffer.size());
                if (source.Read(buffer.data(), &count) != 0) break;
            }
        },
        [&] {
            ov_pcm_seek(&reference, 0);
            // Asks for little-endian, 2-byte, signed samples. ov_read may return fewer bytes than
            // requested; 0 at the end, or a negative error, stops the loop.
            while (ov_read(&reference, reinterpret_cast<char*>(buffer.data()),
                           static_cast<int>(buffer.size()), 0, 2, 1, nullptr) > 0) {
            }
        });
    ov_clear(&reference);
    ring->Release();
}
BENCHMARK(BM_DecodeOgg)->UseManualTime()->Unit(benchmark::kMillisecond);

// One second of a looping streamed track, in frame-sized mixes, in processor time of the whole
// process (the refill thread included); the reference decodes and sums that second by hand.
void BM_StreamedTrack(benchmark::State& state) {
    const std::string track = Bench().Track();
    const int handle = CreateStreamSound();
    Sound* stream = GetSound(handle);
    if (stream->Load("track.ogg") != 0) {
        state.SkipWithError("the track does not load");
        return;
    }
    stream->PlayLoop();
    OggVorbis_File reference;
    ov_fopen(track.c_str(), &reference);
    // One second of the track as decoded: 44100 frames of 4 bytes, twice the frame rate of out.
    std::vector<char> pcm(44100 * 4);
    std::vector<std::int16_t> out(2 * kRate);
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        double start = ProcessSeconds();
        // 22050 / 60 is 367 in integers, so the sixty mixes come to 22020 frames.
        for (int frame = 0; frame < 60; ++frame) platform::MixSoundOutput(kRate / 60);
        ours += ProcessSeconds() - start;
        start = ProcessSeconds();
        std::size_t got = 0;
        while (got < pcm.size()) {
            const long r = ov_read(&reference, pcm.data() + got, static_cast<int>(pcm.size() - got),
                                   0, 2, 1, nullptr);
            // The end of the track rewinds and goes on filling, so the reference loops as PlayLoop
            // does; its position carries over between iterations.
            if (r <= 0) {
                ov_pcm_seek(&reference, 0);
                continue;
            }
            got += static_cast<std::size_t>(r);
        }
        const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.data());
        for (std::size_t i = 0; i < out.size(); i += 2) {
            // Halves the rate by averaging two neighbouring frames per channel: i = 0 takes
            // samples 0 and 2 for the left, 1 and 3 for the right. The last pass, i = 44098, reads
            // up to index 88199, the final sample of pcm.
            out[i] = static_cast<std::int16_t>((samples[2 * i] + samples[2 * i + 2]) / 2);
            out[i + 1] = static_cast<std::int16_t>((samples[2 * i + 1] + samples[2 * i + 3]) / 2);
        }
        benchmark::DoNotOptimize(out.data());
        theirs += ProcessSeconds() - start;
    }
    const double seconds = static_cast<double>(state.iterations());
    // Each iteration stands for one second of sound, so 0.2 s of processor time over 20 iterations
    // reads as 1 percent.
    state.counters["core_percent"] = 100.0 * ours / seconds;
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
    ov_clear(&reference);
    DeleteSound(handle);
}
BENCHMARK(BM_StreamedTrack)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
