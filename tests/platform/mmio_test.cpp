// RIFF walking with the multimedia file functions, over memory and over a file on disk.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win_mmio.h"
#include "support/sound_capture.h"

namespace {

using sound_test::Chunk;

// RIFF "WAVE" holding "odd " (3 bytes and a pad), a LIST "INFO" with one chunk, then "tail".
std::vector<std::uint8_t> Sample() {
    std::vector<std::uint8_t> info = {'I', 'N', 'F', 'O'};
    const std::vector<std::uint8_t> name = Chunk("INAM", {'a', 'b'});
    info.insert(info.end(), name.begin(), name.end());
    std::vector<std::uint8_t> body = {'W', 'A', 'V', 'E'};
    for (const auto& chunk :
         {Chunk("odd ", {1, 2, 3}), Chunk("LIST", info), Chunk("tail", {9, 8, 7, 6})}) {
        body.insert(body.end(), chunk.begin(), chunk.end());
    }
    return Chunk("RIFF", body);
}

HMMIO OpenMemory(std::vector<std::uint8_t>* file) {
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<char*>(file->data());
    info.cchBuffer = static_cast<LONG>(file->size());
    return mmioOpenA(nullptr, &info, MMIO_READ);
}

// Walks the sample; the same on memory and on disk.
void Walk(HMMIO mmio) {
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(mmio, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    EXPECT_EQ(riff.dwDataOffset, 8u);
    EXPECT_EQ(mmioSeek(mmio, 0, SEEK_CUR), 12);

    MMCKINFO chunk{};
    chunk.ckid = mmioFOURCC('t', 'a', 'i', 'l');
    ASSERT_EQ(mmioDescend(mmio, &chunk, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    char bytes[8] = {};
    EXPECT_EQ(mmioRead(mmio, bytes, 8), 4);
    EXPECT_EQ(bytes[0], 9);
    EXPECT_EQ(mmioRead(mmio, bytes, 8), 0);

    // From the start again: the odd chunk's pad byte is stepped over on the way up.
    ASSERT_EQ(mmioSeek(mmio, 12, SEEK_SET), 12);
    MMCKINFO odd{};
    ASSERT_EQ(mmioDescend(mmio, &odd, &riff, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(odd.ckid, mmioFOURCC('o', 'd', 'd', ' '));
    EXPECT_EQ(odd.cksize, 3u);
    ASSERT_EQ(mmioAscend(mmio, &odd, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(mmioSeek(mmio, 0, SEEK_CUR), 12 + 8 + 4);
    MMCKINFO list{};
    list.fccType = mmioFOURCC('I', 'N', 'F', 'O');
    ASSERT_EQ(mmioDescend(mmio, &list, &riff, MMIO_FINDLIST), MMSYSERR_NOERROR);
    MMCKINFO inner{};
    inner.ckid = mmioFOURCC('I', 'N', 'A', 'M');
    ASSERT_EQ(mmioDescend(mmio, &inner, &list, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    // Nothing of that name follows inside the list.
    ASSERT_EQ(mmioAscend(mmio, &inner, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(mmioDescend(mmio, &inner, &list, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);

    // Seeks before the start or past the end fail and leave the position.
    EXPECT_EQ(mmioSeek(mmio, 20, SEEK_SET), 20);
    EXPECT_EQ(mmioSeek(mmio, -21, SEEK_CUR), -1);
    EXPECT_EQ(mmioSeek(mmio, -1, SEEK_SET), -1);
    EXPECT_EQ(mmioSeek(mmio, 1, SEEK_END), -1);
    EXPECT_EQ(mmioSeek(mmio, 0, SEEK_CUR), 20);
    EXPECT_EQ(mmioSeek(mmio, 7, 9), -1);
}

TEST(MmioTest, WalksChunksInMemory) {
    std::vector<std::uint8_t> file = Sample();
    HMMIO mmio = OpenMemory(&file);
    ASSERT_NE(mmio, nullptr);
    Walk(mmio);
    mmioClose(mmio, 0);
}

TEST(MmioTest, WalksChunksOnDisk) {
    char folder[] = "/tmp/velmora_mmio_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/sample.wav";
    const std::vector<std::uint8_t> file = Sample();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    std::string name = path;
    HMMIO mmio = mmioOpenA(name.data(), nullptr, MMIO_READ);
    ASSERT_NE(mmio, nullptr);
    Walk(mmio);
    mmioClose(mmio, 0);
    std::string missing = std::string(folder) + "/none.wav";
    MMIOINFO info{};
    EXPECT_EQ(mmioOpenA(missing.data(), &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
    std::filesystem::remove_all(folder);
}

TEST(MmioTest, ChunkSizesThatRunPastTheFileFindNothing) {
    // A chunk claiming 4 GiB: the search must not wrap around into the file.
    std::vector<std::uint8_t> file = {'R',  'I',  'F',  'F',  0xF8, 0xFF, 0xFF, 0xFF,
                                      'W',  'A',  'V',  'E',  'b',  'i',  'g',  ' ',
                                      0xFF, 0xFF, 0xFF, 0xFF, 'd',  'a',  't',  'a'};
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<char*>(file.data());
    info.cchBuffer = static_cast<LONG>(file.size());
    HMMIO mmio = mmioOpenA(nullptr, &info, MMIO_READ);
    ASSERT_NE(mmio, nullptr);
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(mmio, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    EXPECT_EQ(mmioDescend(mmio, &data, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    mmioClose(mmio, 0);
}

}  // namespace
