/*
 * Turns 16-bit PCM clips into complete sound files in memory and writes byte buffers to disk.
 * WaveBytes lays out the RIFF chunks by hand, while OggVorbisBytes drives libvorbis from samples
 * to blocks to packets and lets libogg group the packets into pages. Both return the whole file as
 * a vector, which WriteFile can store, so encoding and disk errors are reported separately.
 */
#include "sound_writer.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gamesound {

namespace {

// Writes the lowest byte first, as RIFF requires: the value 0x1234 in two bytes becomes 34 12.
void PutWord(std::vector<std::uint8_t>* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<std::uint8_t>* out, const char* tag) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(tag[i]));
}

void AppendPages(ogg_stream_state* stream, std::vector<std::uint8_t>* out, bool flush) {
    ogg_page page;
    // With flush, libogg hands out even partly filled pages; without it, a page comes out only
    // once enough data has gathered. The page points into the stream's own memory, so it is copied
    // at once.
    while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) {
        out->insert(out->end(), page.header, page.header + page.header_len);
        out->insert(out->end(), page.body, page.body + page.body_len);
    }
}

}  // namespace

std::vector<std::uint8_t> WaveBytes(const PcmClip& clip, int bits) {
    const std::uint32_t block = static_cast<std::uint32_t>(clip.channels * bits / 8);
    const std::uint32_t data_size = static_cast<std::uint32_t>(clip.Frames()) * block;
    std::vector<std::uint8_t> out;
    PutTag(&out, "RIFF");
    // Counts everything behind this field: "WAVE" (4), the fmt chunk (8 + 16), the data header
    // (8), the samples and a pad byte if their size is odd. For 44100 data bytes that is 44136.
    PutWord(&out, 4 + 8 + 16 + 8 + data_size + (data_size & 1), 4);
    PutTag(&out, "WAVE");
    PutTag(&out, "fmt ");
    PutWord(&out, 16, 4);
    PutWord(&out, 1, 2);
    PutWord(&out, static_cast<std::uint32_t>(clip.channels), 2);
    PutWord(&out, static_cast<std::uint32_t>(clip.rate), 4);
    PutWord(&out, static_cast<std::uint32_t>(clip.rate) * block, 4);
    PutWord(&out, block, 2);
    PutWord(&out, static_cast<std::uint32_t>(bits), 2);
    PutTag(&out, "data");
    PutWord(&out, data_size, 4);
    for (std::size_t i = 0; i < clip.Frames() * clip.channels; ++i) {
        const std::int16_t s = clip.samples[i];
        if (bits == 8) {
            // -32768 becomes 0, silence becomes 128 and 32767 becomes 255.
            out.push_back(static_cast<std::uint8_t>((s >> 8) + 128));
        } else {
            PutWord(&out, static_cast<std::uint16_t>(s), 2);
        }
    }
    // RIFF chunks start at even offsets. The pad byte counts in the RIFF size but not in the data
    // chunk's own size.
    if (data_size & 1) out.push_back(0);
    return out;
}

std::vector<std::uint8_t> OggVorbisBytes(const PcmClip& clip, float quality) {
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, clip.channels, clip.rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    ogg_packet header;
    ogg_packet comments;
    ogg_packet codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    // Vorbis wants the audio to begin on a fresh page, so the three header packets are flushed out
    // before any samples go in.
    AppendPages(&stream, &out, true);

    constexpr std::size_t kStep = 1024;
    const std::size_t frames = clip.Frames();
    std::size_t at = 0;
    for (;;) {
        const std::size_t n = frames - at < kStep ? frames - at : kStep;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) {
                for (int c = 0; c < clip.channels; ++c) {
                    buffer[c][i] = clip.samples[(at + i) * clip.channels + c] / 32768.0f;
                }
            }
        }
        // A write of 0 frames marks the end of the stream.
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        // One write can complete no block or several, so both loops drain whatever is ready before
        // more samples are added.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                AppendPages(&stream, &out, false);
            }
        }
        // Leaves only after the end marker has been written and its last blocks drained; leaving
        // earlier would lose the clip's tail.
        if (n == 0) break;
        at += n;
    }
    AppendPages(&stream, &out, true);

    ogg_stream_clear(&stream);
    // The block refers to the DSP state and that to the info, so they are cleared in reverse order
    // of their set-up.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the condition so that the file is closed even after a short write; a
    // failure to store buffered data shows up here too.
    return std::fclose(file) == 0 && written;
}

}  // namespace gamesound
