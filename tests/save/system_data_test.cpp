/*
 * Tests the system data store through its API and through the cfg.cfg it writes. The fixture
 * points the host executable folder at a fresh temporary folder, so a test can plant a cfg.cfg,
 * load it, change settings or flags and compare the resulting file with expected records. The
 * store and the flag counts are global state, which is why the fixture resets them around each
 * test. A separate test at the end checks the font face names.
 */
#include "save/system_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/host_seam_files.h"
#include "platform/text_encoding.h"
#include "save/font_face.h"
#include "save/system_flags.h"
#include "script/script_tables.h"
#include "store_image_reader.h"
#include "temp_folder.h"

namespace {

using store_test::Bytes;
using store_test::ImageMismatch;
using store_test::Record;

// The record data of a config value: its four bytes in host order, as they lie behind the pointer
// from GetConfigInt.
Bytes Int(std::int32_t v) {
    Bytes out(4);
    std::memcpy(out.data(), &v, 4);
    return out;
}

class SystemDataTest : public ::testing::Test {
  protected:
    // The folder must be set before LoadSystemData, which looks for cfg.cfg there. Counts of zero
    // keep flag sizes from an earlier test out of this one.
    void SetUp() override {
        platform::SetHostExecutableFolder(folder.Posix());
        SetGameVariableCount(512);
        SetFlagCounts(0, 0);
    }
    // Runs before the folder member is destroyed, so the store is released while its folder still
    // exists.
    void TearDown() override {
        ReleaseSystemData();
        SetFlagCounts(0, 0);
        platform::SetHostExecutableFolder("");
    }

    bool CfgExists() const { return std::filesystem::exists(folder.PosixFile("cfg.cfg")); }
    Bytes Cfg() const { return store_test::ReadFileBytes(folder.PosixFile("cfg.cfg")); }
    void WriteCfg(const std::vector<Record>& records, const std::string& key) {
        store_test::WriteFileBytes(folder.PosixFile("cfg.cfg"),
                                   store_test::UnpackedImage(records, {}, key));
    }
    // Returns a copy, which stays valid when the block later grows. An empty result can mean a
    // missing block as well as one without data.
    Bytes Block(const char* name) {
        const DataChunk* block = SystemStore.FindLooseBlock(name);
        if (block == nullptr || block->GetData() == nullptr) return {};
        return Bytes(block->GetData(), block->GetData() + block->DataSize());
    }

    store_test::TempFolder folder;
};

TEST_F(SystemDataTest, FirstRunStartsFromDefaultsAndWritesCfgAtExit) {
    LoadSystemData();
    EXPECT_EQ(*GetConfigInt("MsgSpeed", 0), 0);
    EXPECT_EQ(*GetConfigInt("MsgSpeed", 5), 0);  // the first request fixed the value
    EXPECT_EQ(*GetConfigInt("SEVolume", 80), 80);
    SetFlagCounts(16, 16);
    EXPECT_EQ(IsReaded(3), 0);
    EXPECT_EQ(IsCGShown(3), 0);
    // Asking for settings and reading flags has written nothing so far; the file appears with the
    // explicit save.
    EXPECT_FALSE(CfgExists());
    EXPECT_EQ(SaveSystemData("cfg.cfg"), kStoreOk);
    EXPECT_TRUE(CfgExists());
}

TEST_F(SystemDataTest, CfgHoldsEveryBlockInTheOrderItWasMade) {
    LoadSystemData();
    *GetConfigInt("BGMVolume", 0) = 70;
    SetFlagCounts(10, 3);
    // Flag 9 is bit 1 of byte 1, hence {0x00, 0x02} below; flag 2 of the other block is bit 2 of
    // byte 0, hence 0x04.
    SetReadedFlag(9, 1);
    SetCGShowFlag(2, 1);
    GetConfigInt("FontStyle", 1);
    // FontStyle is absent here because GetConfigInt made it in memory after the last write. The
    // save below adds it at the end.
    EXPECT_EQ(
        ImageMismatch(
            Cfg(), {{"BGMVolume", Int(70)}, {"ReadedFlags", {0x00, 0x02}}, {"CGShowFlags", {0x04}}},
            {}),
        "");  // written by the last flag change
    ASSERT_EQ(SaveSystemData("cfg.cfg"), kStoreOk);
    EXPECT_EQ(ImageMismatch(Cfg(),
                            {{"BGMVolume", Int(70)},
                             {"ReadedFlags", {0x00, 0x02}},
                             {"CGShowFlags", {0x04}},
                             {"FontStyle", Int(1)}},
                            {}),
              "");
}

TEST_F(SystemDataTest, ReadingKeepsUnknownBlocksInOrder) {
    // The list mixes a known setting with unknown names and a block of no bytes, all of which must
    // survive load and save.
    const std::vector<Record> stored = {
        {"Zeta", {1, 2, 3}}, {"MsgSpeed", Int(4)}, {"Alpha", {}}, {"Custom", Bytes(300, 0x33)}};
    WriteCfg(stored, store_test::ProgramKey());
    LoadSystemData();
    // A stored value wins over the default passed in, so this is 4 and not 9.
    EXPECT_EQ(*GetConfigInt("MsgSpeed", 9), 4);
    EXPECT_EQ(*GetConfigInt("New", 6), 6);
    ASSERT_EQ(SaveSystemData("cfg.cfg"), kStoreOk);
    std::vector<Record> expected = stored;
    // A setting that was not in the file goes after the loaded ones.
    expected.push_back({"New", Int(6)});
    EXPECT_EQ(ImageMismatch(Cfg(), expected, {}), "");
}

TEST_F(SystemDataTest, UnusableCfgIsIgnoredAndReplacedAtExit) {
    std::string otherKey = store_test::ProgramKey();
    // Flips one bit of the first key byte, giving an otherwise well-formed image with a key of the
    // same length.
    otherKey[0] ^= 0x40;
    const Bytes good =
        store_test::UnpackedImage({{"MsgSpeed", Int(4)}}, {}, store_test::ProgramKey());
    Bytes badMagic = good;
    badMagic[0] = 'X';
    // One byte short, so the payload no longer has the size its header gives.
    const Bytes truncated(good.begin(), good.end() - 1);
    const Bytes cases[] = {
        store_test::UnpackedImage({{"MsgSpeed", Int(4)}}, {}, otherKey), badMagic, truncated, {}};
    for (const Bytes& file : cases) {
        store_test::WriteFileBytes(folder.PosixFile("cfg.cfg"), file);
        LoadSystemData();
        // The default of 2 shows that nothing was taken from the file, where the value is 4.
        EXPECT_EQ(*GetConfigInt("MsgSpeed", 2), 2);
        ASSERT_EQ(SaveSystemData("cfg.cfg"), kStoreOk);
        EXPECT_EQ(ImageMismatch(Cfg(), {{"MsgSpeed", Int(2)}}, {}), "");
        // Without this, the 2 made in this round could still be in the store for the next case.
        ReleaseSystemData();
    }
}

TEST_F(SystemDataTest, ShortConfigBlockIsGrownNotOverrun) {
    // Both blocks are shorter than the four bytes of an int. Growing them must keep the old bytes
    // and clear the new ones: 34 12 becomes 34 12 00 00, which reads as 0x1234.
    WriteCfg({{"MsgSpeed", {0x34, 0x12}}, {"ReadedFlags", {0x81}}}, store_test::ProgramKey());
    LoadSystemData();
    std::int32_t* speed = GetConfigInt("MsgSpeed", 0);
    EXPECT_EQ(*speed, 0x1234);
    *speed = 0x7FFFFFFF;
    // Flag blocks and settings share one set of names, so a flag block can be fetched as an int
    // and is grown in the same way.
    std::int32_t* flags = GetConfigInt("ReadedFlags", 0);
    EXPECT_EQ(*flags, 0x81);
    *flags = -1;
    ASSERT_EQ(SaveSystemData("cfg.cfg"), kStoreOk);
    EXPECT_EQ(ImageMismatch(Cfg(), {{"MsgSpeed", Int(0x7FFFFFFF)}, {"ReadedFlags", Int(-1)}}, {}),
              "");
}

TEST_F(SystemDataTest, FlagBitsAndBounds) {
    LoadSystemData();
    SetFlagCounts(10, 3);
    ASSERT_NE(GetReadedFlags(), nullptr);
    // Sizes round up to whole bytes: 10 flags take (10 + 7) / 8 = 2 bytes, and 3 flags take 1.
    EXPECT_EQ(Block("ReadedFlags").size(), 2u);
    EXPECT_EQ(Block("CGShowFlags").size(), 0u);  // made at its first use
    GetCGShowFlags();
    EXPECT_EQ(Block("CGShowFlags").size(), 1u);

    SetReadedFlag(9, 1);
    EXPECT_EQ(Block("ReadedFlags"), (Bytes{0x00, 0x02}));
    EXPECT_EQ(IsReaded(9), 1);
    SetReadedFlag(9, 2);  // only 1 sets
    EXPECT_EQ(IsReaded(9), 0);
    SetReadedFlag(0, 1);

    // 16 is the first index past the two-byte block, and -8 would fall on the byte before it. Such
    // indexes must read as clear and leave the blocks unchanged.
    for (int outside : {-1, -8, 16, 1000, 0x7FFFFFFF}) {
        SetReadedFlag(outside, 1);
        SetCGShowFlag(outside, 1);
        EXPECT_EQ(IsReaded(outside), 0) << outside;
        EXPECT_EQ(IsCGShown(outside), 0) << outside;
    }
    EXPECT_EQ(Block("ReadedFlags"), (Bytes{0x01, 0x00}));
    EXPECT_EQ(Block("CGShowFlags"), (Bytes{0x00}));

    // A larger count grows the block at its next use and keeps its bits.
    SetFlagCounts(40, 3);
    EXPECT_EQ(IsReaded(0), 1);
    SetReadedFlag(39, 1);
    // 40 flags take 5 bytes, and flag 39 is bit 7 of byte 4, hence 0x80.
    EXPECT_EQ(Block("ReadedFlags"), (Bytes{0x01, 0, 0, 0, 0x80}));
}

TEST_F(SystemDataTest, FlagsWithoutSizeReadClear) {
    LoadSystemData();
    // Negative counts act as zero: no bytes, a null block pointer and a set that has no effect.
    SetFlagCounts(-5, -1);
    EXPECT_EQ(ReadedFlagsByteSize(), 0u);
    EXPECT_EQ(CGShowFlagsByteSize(), 0u);
    EXPECT_EQ(GetReadedFlags(), nullptr);
    SetReadedFlag(0, 1);
    EXPECT_EQ(IsReaded(0), 0);
}

// Counts a game cannot use are held at the bound, so a flag change cannot write blocks of
// 256 MB to cfg.cfg; a larger block already in cfg.cfg stays as it is.
TEST_F(SystemDataTest, FlagCountsAreBoundedButStoredBlocksKeepTheirSize) {
    const std::uint32_t bound_bytes = (kMaxFlagCount + 7) / 8;
    const std::uint32_t stored_bytes = bound_bytes + 4;
    Bytes stored(stored_bytes, 0);
    // Sets the topmost bit of the oversized block, index stored_bytes * 8 - 1, which is read back
    // below.
    stored.back() = 0x80;
    WriteCfg({{"CGShowFlags", stored}}, store_test::ProgramKey());
    LoadSystemData();
    // One count is far above the bound and the other just one above it; both must give the same
    // byte size.
    SetFlagCounts(0x7FFFFFFF, kMaxFlagCount + 1);
    EXPECT_EQ(ReadedFlagsByteSize(), bound_bytes);
    EXPECT_EQ(CGShowFlagsByteSize(), bound_bytes);
    SetReadedFlag(kMaxFlagCount - 1, 1);
    SetReadedFlag(kMaxFlagCount, 1);
    EXPECT_EQ(IsReaded(kMaxFlagCount - 1), 1);
    EXPECT_EQ(IsReaded(kMaxFlagCount), 0);
    EXPECT_EQ(Block("ReadedFlags").size(), bound_bytes);
    // This index lies beyond the bounded count, so the read has to go by the size of the stored
    // block.
    EXPECT_EQ(IsCGShown(static_cast<int>(stored_bytes * 8 - 1)), 1);
    EXPECT_EQ(Block("CGShowFlags").size(), stored_bytes);
}

TEST_F(SystemDataTest, EveryFlagChangeRewritesCfg) {
    LoadSystemData();
    SetFlagCounts(8, 8);
    SetReadedFlag(1, 1);
    EXPECT_TRUE(CfgExists());
    // With the file gone, the next flag change has to create it again, holding both flag blocks
    // and not just the changed one.
    std::filesystem::remove(folder.PosixFile("cfg.cfg"));
    SetCGShowFlag(1, 1);
    EXPECT_EQ(ImageMismatch(Cfg(), {{"ReadedFlags", {0x02}}, {"CGShowFlags", {0x02}}}, {}), "");
}

TEST_F(SystemDataTest, ReleaseEmptiesTheStore) {
    WriteCfg({{"MsgSpeed", Int(4)}}, store_test::ProgramKey());
    LoadSystemData();
    EXPECT_EQ(SystemStore.LooseBlockCount(), 1u);
    ReleaseSystemData();
    EXPECT_EQ(SystemStore.LooseBlockCount(), 0u);
    EXPECT_EQ(ImageMismatch(Cfg(), {{"MsgSpeed", Int(4)}}, {}), "");  // the file stays
}

TEST(FontFace, GothicMinchoOrNone) {
    // Checked against the faces' names converted from UTF-8, not against the same escaped bytes.
    std::string gothic, mincho;
    ASSERT_TRUE(platform::Utf8ToCp932("ＭＳ ゴシック", &gothic));
    ASSERT_TRUE(platform::Utf8ToCp932("ＭＳ 明朝", &mincho));
    // The null checks must stop the test first, since comparing a null pointer with a std::string
    // is undefined.
    ASSERT_NE(GetFontFace(0), nullptr);
    ASSERT_NE(GetFontFace(1), nullptr);
    EXPECT_EQ(GetFontFace(0), gothic);
    EXPECT_EQ(GetFontFace(1), mincho);
    EXPECT_EQ(GetFontFace(2), nullptr);
    EXPECT_EQ(GetFontFace(-1), nullptr);
}

}  // namespace
