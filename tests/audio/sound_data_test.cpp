// WAVE and Ogg Vorbis sources: chunk walking, format checks, decoding and the stream reads.
#include <gtest/gtest.h>

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "audio/ogg_sound_data.h"
#include "audio/sound_data.h"
#include "audio/sound_fixture.h"
#include "audio/wave_sound_data.h"
#include "sound_writer.h"

namespace {

using sound_test::Chunk;
using sound_test::FormatBody;
using sound_test::Riff;

// Adds a way to read a finished DirectSound buffer back, so that tests can compare the decoded
// bytes and not just the sizes.
class SoundDataTest : public SoundFixture {
  protected:
    // The PCM a whole source put into its buffer.
    std::vector<std::uint8_t> BufferBytes(IDirectSoundBuffer* buffer, DWORD bytes) {
        void* region = nullptr;
        DWORD size = 0;
        EXPECT_EQ(buffer->Lock(0, bytes, &region, &size, nullptr, nullptr, 0), DS_OK);
        std::vector<std::uint8_t> out(static_cast<std::uint8_t*>(region),
                                      static_cast<std::uint8_t*>(region) + size);
        // Zero bytes are reported as written because the region was only read.
        buffer->Unlock(region, 0, nullptr, 0);
        return out;
    }
};

// Lets the tables mix character literals and numbers; each value is cut to its low byte.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// Each file is decoded twice, once whole into a static buffer and once through the stream reader,
// and both must give the same PCM. The LIST chunk has an odd size, so a walker that forgets the
// pad byte would look for the next chunk one byte too early.
TEST_F(SoundDataTest, WaveFilesInEveryChunkOrderAndFormatSizeDecodeSampleExact) {
    const std::vector<std::uint8_t> stereo = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
    const std::vector<std::uint8_t> mono8 = Bytes({10, 20, 30, 40, 50});
    const std::vector<std::uint8_t> odd_list = Bytes({'I', 'N', 'F', 'O', 'x'});
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> chunks;
        std::vector<std::uint8_t> pcm;
        WORD channels;
        WORD bits;
        DWORD format_size;
        WORD extra;
    } cases[] = {
        {"plain.wav",
         {Chunk("fmt ", FormatBody(2, 22050, 16)), Chunk("data", stereo)},
         stereo,
         2,
         16,
         16,
         0},
        {"list_first.wav",
         {Chunk("LIST", odd_list), Chunk("fmt ", FormatBody(2, 22050, 16)), Chunk("data", stereo)},
         stereo,
         2,
         16,
         16,
         0},
        {"list_between.WAV",
         {Chunk("fmt ", FormatBody(1, 8000, 8, 18)), Chunk("LIST", odd_list), Chunk("data", mono8)},
         mono8,
         1,
         8,
         18,
         0},
        {"list_after.wav",
         {Chunk("fmt ", FormatBody(2, 44100, 16, 40)), Chunk("data", stereo),
          Chunk("LIST", odd_list)},
         stereo,
         2,
         16,
         40,
         22},
        // An odd data size with its pad byte; the PCM is the whole frames.
        {"odd.wav",
         {Chunk("fmt ", FormatBody(1, 8000, 8)), Chunk("data", mono8)},
         mono8,
         1,
         8,
         16,
         0},
    };
    for (const Case& c : cases) {
        WriteFile(c.name, Riff(c.chunks));
        WaveSoundData whole;
        IDirectSoundBuffer* buffer = nullptr;
        // The buffer is handed back through this pointer, so it must be set before
        // CreateStaticBuffer.
        whole.SetBufferOut(&buffer);
        ASSERT_EQ(whole.OpenWhole(c.name), 0) << c.name;
        EXPECT_EQ(whole.Format().nChannels, c.channels) << c.name;
        EXPECT_EQ(whole.Format().wBitsPerSample, c.bits) << c.name;
        // A 16-byte format chunk has no cbSize field, and 0 is expected for it. The 18-byte chunk
        // carries a 0, and the 40-byte one carries 22.
        EXPECT_EQ(whole.Format().cbSize, c.extra) << c.name;
        EXPECT_EQ(whole.FormatChunkSize(), c.format_size) << c.name;
        // For the odd file this is 5, not 6: the pad byte belongs to the RIFF layout and not to
        // the sound.
        EXPECT_EQ(whole.Total(), c.pcm.size()) << c.name;
        ASSERT_EQ(whole.CreateStaticBuffer(), 0) << c.name;
        EXPECT_EQ(BufferBytes(buffer, whole.Total()), c.pcm) << c.name;
        // The test releases the buffer itself, while the source object is still alive.
        buffer->Release();

        // The same file read as a stream delivers the same bytes.
        IDirectSoundBuffer* ring = nullptr;
        std::unique_ptr<SoundData> stream(OpenSoundDataStream(c.name, &ring));
        ASSERT_NE(stream, nullptr) << c.name;
        // Eight bytes more than the file holds are asked for. Read then returns 1 for the end of
        // the data and lowers count to what it delivered; a read running past the end would show
        // up as a longer result.
        std::vector<std::uint8_t> read(c.pcm.size() + 8, 0xEE);
        DWORD count = static_cast<DWORD>(read.size());
        EXPECT_EQ(stream->Read(read.data(), &count), 1) << c.name;
        read.resize(count);
        EXPECT_EQ(read, c.pcm) << c.name;
        ring->Release();
    }
}

// Whole and stream opening number their early failures differently: a file that is not RIFF gives
// 4 and 3, a missing format chunk 5 and 4. An unusable format gives 5 in both, and data placed
// before the format gives 6 in both.
TEST_F(SoundDataTest, BrokenOrUnusableWaveFilesAreRefusedWithTheirCodes) {
    const std::vector<std::uint8_t> pcm = Bytes({1, 2, 3, 4});
    std::vector<std::uint8_t> bad_block = FormatBody(2, 22050, 16);
    // The true value is 4, two channels of two bytes each.
    bad_block[12] = 2;  // block alignment of a mono file
    std::vector<std::uint8_t> bad_rate = FormatBody(2, 22050, 16);
    // The rate 88200 is 0x15888, so clearing its low byte leaves 88064, which no longer equals
    // 22050 * 4.
    bad_rate[8] = 0;  // bytes per second that do not match
    std::vector<std::uint8_t> truncated = Riff({Chunk("fmt ", FormatBody(2, 22050, 16))});
    // Thirty bytes hold the 12-byte RIFF header, the 8-byte chunk header and only 10 of the 16
    // format bytes.
    truncated.resize(30);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        int whole;
        int stream;
    } cases[] = {
        {"missing.wav", {}, 1, 1},
        {"not_riff.wav", Bytes({'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}), 4, 3},
        {"no_fmt.wav", Riff({Chunk("data", pcm)}), 5, 4},
        {"compressed.wav",
         Riff({Chunk("fmt ", FormatBody(2, 22050, 16, 16, 2)), Chunk("data", pcm)}), 5, 5},
        {"three.wav", Riff({Chunk("fmt ", FormatBody(3, 22050, 16)), Chunk("data", pcm)}), 5, 5},
        {"bits24.wav", Riff({Chunk("fmt ", FormatBody(2, 22050, 24)), Chunk("data", pcm)}), 5, 5},
        {"block.wav", Riff({Chunk("fmt ", bad_block), Chunk("data", pcm)}), 5, 5},
        {"rate.wav", Riff({Chunk("fmt ", bad_rate), Chunk("data", pcm)}), 5, 5},
        {"short_fmt.wav", Riff({Chunk("fmt ", Bytes({1, 0, 2, 0})), Chunk("data", pcm)}), 5, 5},
        {"data_first.wav", Riff({Chunk("data", pcm), Chunk("fmt ", FormatBody(2, 22050, 16))}), 6,
         6},
        {"truncated.wav", truncated, 5, 5},
    };
    for (const Case& c : cases) {
        // The empty entry is not written at all, which makes it the case of a file that does not
        // exist.
        if (!c.file.empty()) WriteFile(c.name, c.file);
        WaveSoundData whole;
        EXPECT_EQ(whole.OpenWhole(c.name), c.whole) << c.name;
        WaveSoundData stream;
        EXPECT_EQ(stream.OpenStream(c.name), c.stream) << c.name;
        IDirectSoundBuffer* buffer = nullptr;
        // A refused file must also leave the caller's buffer pointer null, so there is nothing to
        // release.
        EXPECT_EQ(OpenSoundData(c.name, &buffer), nullptr) << c.name;
        EXPECT_EQ(buffer, nullptr);
    }
}

// The extension decides, not the content. All-lower and all-upper case are accepted, mixed case is
// not, and valid Ogg data under a name without an extension stays closed.
TEST_F(SoundDataTest, OnlyTheExactExtensionsPickADecoder) {
    const std::vector<std::uint8_t> wave =
        Riff({Chunk("fmt ", FormatBody(1, 22050, 16)), Chunk("data", Bytes({1, 2, 3, 4}))});
    gamesound::PcmClip clip;
    clip.channels = 1;
    clip.samples.assign(2205, 1000);
    const std::vector<std::uint8_t> ogg = gamesound::OggVorbisBytes(clip);
    struct Case {
        const char* name;
        bool ogg;
        bool opens;
    } cases[] = {
        {"a.wav", false, true}, {"a.WAV", false, true}, {"a.Wav", false, false},
        {"a.ogg", true, true},  {"a.OGG", true, true},  {"a.Ogg", true, false},
        {"bgm01", true, false}, {"a.", true, false},
    };
    for (const Case& c : cases) {
        WriteFile(c.name, c.ogg ? ogg : wave);
        IDirectSoundBuffer* buffer = nullptr;
        std::unique_ptr<SoundData> source(OpenSoundData(c.name, &buffer));
        EXPECT_EQ(source != nullptr, c.opens) << c.name;
        // Refused names leave the pointer null, so only the opened ones have a buffer to release.
        if (buffer) buffer->Release();
    }
}

TEST_F(SoundDataTest, OggFilesDecodeToWhatVorbisfileGivesInMonoAndStereo) {
    for (int channels : {1, 2}) {
        gamesound::PcmClip clip;
        clip.channels = channels;
        clip.rate = 22050;
        // Samples are interleaved, so the count grows with the channels and the clip lasts one
        // second in both rounds.
        for (int i = 0; i < 22050 * channels; ++i) {
            clip.samples.push_back(static_cast<std::int16_t>(8000 * std::sin(i * 0.05)));
        }
        const std::vector<std::uint8_t> ogg = gamesound::OggVorbisBytes(clip);
        WriteFile("tone.ogg", ogg);

        // The reference: vorbisfile's own loop over the same file.
        OggVorbis_File reference;
        ASSERT_EQ(ov_fopen((folder_ + "/tone.ogg").c_str(), &reference), 0);
        std::vector<std::uint8_t> expected;
        char chunk[4096];
        // The arguments ask for little-endian, 16-bit, signed samples, the layout of the PCM
        // buffer. ov_read returns the bytes it delivered, usually far fewer than asked for, then 0
        // at the end or a negative error, and both of those stop the loop.
        for (long r; (r = ov_read(&reference, chunk, sizeof chunk, 0, 2, 1, nullptr)) > 0;) {
            expected.insert(expected.end(), chunk, chunk + r);
        }
        ov_clear(&reference);

        OggSoundData whole;
        IDirectSoundBuffer* buffer = nullptr;
        whole.SetBufferOut(&buffer);
        ASSERT_EQ(whole.OpenWhole("tone.ogg"), 0);
        EXPECT_EQ(whole.Format().nChannels, channels);
        EXPECT_EQ(whole.Format().nAvgBytesPerSec, 22050u * 2 * channels);
        EXPECT_EQ(whole.Total() % whole.Format().nBlockAlign, 0u);
        EXPECT_EQ(whole.TotalMs(), 1000);
        ASSERT_EQ(whole.CreateStaticBuffer(), 0);
        std::vector<std::uint8_t> decoded = BufferBytes(buffer, whole.Total());
        const std::size_t n = std::min(decoded.size(), expected.size());
        // The source's total may fall short of the reference by up to 8 bytes, which is two stereo
        // frames or four mono ones. The common part must match byte for byte.
        EXPECT_GE(n + 8, expected.size());
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.begin() + n, expected.begin()));
        buffer->Release();

        OggSoundData stream;
        IDirectSoundBuffer* ring = nullptr;
        stream.SetBufferOut(&ring);
        ASSERT_EQ(stream.OpenStream("tone.ogg"), 0);
        ASSERT_EQ(stream.CreateStreamBuffer(), 0);
        // A one-second file gets a ring as long as itself.
        EXPECT_EQ(stream.RingSize(), stream.Total());
        std::vector<std::uint8_t> read(stream.Total());
        DWORD count = stream.Total();
        EXPECT_EQ(stream.Read(read.data(), &count), 1);
        read.resize(count);
        EXPECT_TRUE(std::equal(read.begin(), read.end(), expected.begin()));
        ring->Release();
    }
}

// Forty bytes end inside the first Ogg page, before the Vorbis identification header is complete.
// The text file has no Ogg page at all, and none.ogg is never written.
TEST_F(SoundDataTest, DamagedOggFilesAreRefused) {
    gamesound::PcmClip clip;
    clip.samples.assign(4410 * 2, 500);
    std::vector<std::uint8_t> ogg = gamesound::OggVorbisBytes(clip);
    std::vector<std::uint8_t> cut(ogg.begin(), ogg.begin() + 40);
    WriteFile("cut.ogg", cut);
    WriteFile("text.ogg", Bytes({'h', 'e', 'l', 'l', 'o'}));
    for (const char* name : {"cut.ogg", "text.ogg", "none.ogg"}) {
        OggSoundData whole;
        EXPECT_NE(whole.OpenWhole(name), 0) << name;
        OggSoundData stream;
        EXPECT_NE(stream.OpenStream(name), 0) << name;
    }
}

// The file with its last page claiming a sample position far past any real length.
std::vector<std::uint8_t> WithHugeLength(std::vector<std::uint8_t> ogg) {
    std::size_t last = 0;
    // An Ogg page header has 27 fixed bytes, and the loop bound keeps that much readable after
    // each match. The last match wins because the length is taken from the final page.
    for (std::size_t i = 0; i + 27 <= ogg.size(); ++i) {
        if (std::memcmp(&ogg[i], "OggS", 4) == 0) last = i;
    }
    // Bytes 6 to 13 of the header are the little-endian 64-bit position. Six bytes of 0xFF and two
    // of zero make 2^48 - 1, huge but still positive; a negative position would test something
    // else.
    for (int b = 0; b < 8; ++b) ogg[last + 6 + b] = b < 6 ? 0xFF : 0x00;
    ogg_page page;
    page.header = &ogg[last];
    // Byte 26 is the number of segments, and the table of their sizes, one byte each, still
    // belongs to the header. The body is all that follows.
    page.header_len = 27 + ogg[last + 26];
    page.body = &ogg[last + page.header_len];
    page.body_len = static_cast<long>(ogg.size() - last - page.header_len);
    // The checksum covers the position just changed. Without a new one libogg would drop the page
    // as damaged, and the huge length would never be seen.
    ogg_page_checksum_set(&page);
    return ogg;
}

TEST_F(SoundDataTest, OggLengthsOutOfBoundsAreRefusedAndSizesAreWholeFrames) {
    // Long enough for several pages: the length is the last page's position less the first's.
    gamesound::PcmClip clip;
    for (int i = 0; i < 3 * 22050 * 2; ++i) {
        // The tone rises steadily. The square is computed in double because i reaches 132299,
        // whose square is far beyond the range of int.
        clip.samples.push_back(
            static_cast<std::int16_t>(9000 * std::sin(static_cast<double>(i) * i * 1e-7)));
    }
    WriteFile("fine.ogg", gamesound::OggVorbisBytes(clip));
    WriteFile("huge.ogg", WithHugeLength(gamesound::OggVorbisBytes(clip)));
    OggSoundData fine;
    EXPECT_EQ(fine.OpenStream("fine.ogg"), 0);
    OggSoundData whole;
    // The same clip opens normally as fine.ogg, so code 2 comes from the claimed length alone.
    EXPECT_EQ(whole.OpenWhole("huge.ogg"), 2);
    OggSoundData huge_stream;
    EXPECT_EQ(huge_stream.OpenStream("huge.ogg"), 2);

    // Lengths whose time in seconds does not come out in whole frames.
    for (int frames : {12345, 7, 22051, 30001}) {
        for (int channels : {1, 2}) {
            clip.channels = channels;
            clip.samples.assign(static_cast<std::size_t>(frames) * channels, 300);
            WriteFile("odd.ogg", gamesound::OggVorbisBytes(clip));
            OggSoundData source;
            ASSERT_EQ(source.OpenStream("odd.ogg"), 0) << frames;
            EXPECT_EQ(source.Total() % source.Format().nBlockAlign, 0u) << frames;
            EXPECT_EQ(source.RingSize() % source.Format().nBlockAlign, 0u) << frames;
            // Rounding to whole frames may cost or add one frame, but no more.
            EXPECT_NEAR(source.Total() / source.Format().nBlockAlign, frames, 1) << frames;
        }
    }
}

// A 16-bit stereo stream of `seconds` at 22050 Hz whose frames count up from 0.
std::vector<std::uint8_t> CounterWave(double seconds) {
    std::vector<std::int16_t> samples;
    const int frames = static_cast<int>(seconds * 22050);
    for (int i = 0; i < frames; ++i) {
        // The frame number is split so that both samples stay non-negative: the low 15 bits go
        // left, the rest right. Frame 220499, the last of ten seconds, becomes 23891 and 6.
        samples.push_back(static_cast<std::int16_t>(i & 0x7FFF));
        samples.push_back(static_cast<std::int16_t>(i >> 15));
    }
    return Riff(
        {Chunk("fmt ", FormatBody(2, 22050, 16)), Chunk("data", sound_test::Samples16(samples))});
}

TEST_F(SoundDataTest, StreamReadsStopAtTheEndLimitAndSeeksPastItAreRefused) {
    WriteFile("ten.wav", CounterWave(10.0));
    WaveSoundData stream;
    IDirectSoundBuffer* ring = nullptr;
    stream.SetBufferOut(&ring);
    ASSERT_EQ(stream.OpenStream("ten.wav"), 0);
    ASSERT_EQ(stream.CreateStreamBuffer(), 0);
    // One second is 22050 frames of 4 bytes, or 88200 bytes. A long file gets a ring of two
    // seconds, unlike the one-second Ogg file above, whose ring is its own length.
    EXPECT_EQ(stream.RingSize(), 2u * 88200);
    EXPECT_EQ(stream.Total(), 10u * 88200);
    EXPECT_EQ(stream.BytesToMs(88200), 1000);
    EXPECT_EQ(stream.MsToBytes(1000), 88200);

    std::vector<std::uint8_t> buffer(4000);
    stream.SetEndMs(1000);
    // Puts the read position 400 bytes, or 100 frames, before the limit at 1000 ms, so the
    // 4000-byte read below can only be filled in part.
    ASSERT_EQ(stream.Seek(88200 - 400), 0);
    DWORD count = 4000;
    EXPECT_EQ(stream.Read(buffer.data(), &count), 1);
    EXPECT_EQ(count, 400u);
    // Read overwrites count with the bytes it delivered, so it has to be set again before each
    // call.
    count = 4000;
    EXPECT_EQ(stream.Read(buffer.data(), &count), 1);
    EXPECT_EQ(count, 0u);
    // The limit itself is already out of range, and a refused seek leaves the position where it
    // was.
    EXPECT_EQ(stream.Seek(88200), 2);
    EXPECT_EQ(stream.GetPos(), 88200u);

    // An end limit moved below the read position reads nothing.
    stream.ResetEnd();
    // The limit has to be lifted first, since a seek to five seconds would be refused under the
    // old one.
    ASSERT_EQ(stream.Seek(5 * 88200), 0);
    // The limit is now at 176400 and the position at 441000. Subtracting these as unsigned numbers
    // would wrap to a huge remainder, so the read must handle a limit behind it and deliver
    // nothing.
    stream.SetEndMs(2000);
    count = 4000;
    EXPECT_EQ(stream.Read(buffer.data(), &count), 1);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(stream.GetPos(), 5u * 88200);

    // Seeks land on whole frames.
    stream.ResetEnd();
    // 4003 is rounded down to 4000, a multiple of the 4-byte frame.
    ASSERT_EQ(stream.Seek(4 * 1000 + 3), 0);
    EXPECT_EQ(stream.GetPos(), 4000u);
    count = 4;
    // A read that is filled completely returns 0, while the short ones above returned 1.
    ASSERT_EQ(stream.Read(buffer.data(), &count), 0);
    std::int16_t frame[2];
    std::memcpy(frame, buffer.data(), 4);
    // Byte 4000 is the start of frame 1000, and the counter proves that the data moved along with
    // the reported position.
    EXPECT_EQ(frame[0], 1000);
    ring->Release();

    // Without an opened file there is no format to convert with, so both conversions give -1, and
    // Read and Seek report their own error codes.
    WaveSoundData never;
    EXPECT_EQ(never.BytesToMs(88200), -1);
    EXPECT_EQ(never.MsToBytes(1000), -1);
    count = 4;
    EXPECT_EQ(never.Read(buffer.data(), &count), 2);
    EXPECT_EQ(never.Seek(0), 1);
}

}  // namespace
