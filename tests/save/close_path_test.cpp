// The real program's close path writes cfg.cfg: velmora-replay runs the game headless from a
// fixture folder for a few frames and then closes it the orderly way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "save/chunk_store.h"
#include "store_image_reader.h"
#include "temp_folder.h"

namespace {

using store_test::Bytes;
using store_test::Record;

class ClosePathTest : public ::testing::Test {
  protected:
    // A game folder needs an archive, or start-up ends before cfg.cfg is read.
    void AddArchive() {
        store_test::WriteFileBytes(folder.PosixFile("note.txt"), {'h', 'i'});
        const std::string pack = std::string("cd '") + folder.Posix() + "' && '" + VELMORA_BIN_DIR +
                                 "/adfpack' pack data.adf note.txt >/dev/null";
        ASSERT_EQ(std::system(pack.c_str()), 0);
    }
    void RunGame() {
        const std::string run =
            std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TZ=UTC '") + VELMORA_BIN_DIR +
            "/velmora-replay' --frames 5 --game '" + folder.Posix() + "' >/dev/null 2>&1";
        std::system(run.c_str());
    }
    Bytes Cfg() const { return store_test::ReadFileBytes(folder.PosixFile("cfg.cfg")); }
    void WriteCfg(const std::vector<Record>& records, const std::string& key) {
        store_test::WriteFileBytes(folder.PosixFile("cfg.cfg"),
                                   store_test::UnpackedImage(records, {}, key));
    }
    std::vector<Record> Blocks() const {
        const Bytes image = Cfg();
        ChunkStore store;
        store.SetProgramKey();
        EXPECT_EQ(store.Parse(image.data(), static_cast<std::uint32_t>(image.size())), kStoreOk);
        std::vector<Record> out;
        for (std::size_t i = 0; i < store.LooseBlockCount(); ++i) {
            const DataChunk& block = store.LooseBlock(i);
            const std::uint8_t* data = block.GetData();
            out.push_back({block.GetName(), data ? Bytes(data, data + block.DataSize()) : Bytes{}});
        }
        return out;
    }

    store_test::TempFolder folder;
};

TEST_F(ClosePathTest, FirstRunCreatesCfgAtExit) {
    AddArchive();
    RunGame();
    ASSERT_TRUE(std::filesystem::exists(folder.PosixFile("cfg.cfg")));
    Blocks();  // a whole image with the program's key
}

TEST_F(ClosePathTest, ExitKeepsTheStoredBlocksInOrder) {
    AddArchive();
    const std::vector<Record> stored = {
        {"MsgSpeed", {3, 0, 0, 0}}, {"Unknown", {1, 2, 3}}, {"ReadedFlags", {0x05}}};
    WriteCfg(stored, store_test::ProgramKey());
    RunGame();
    const std::vector<Record> blocks = Blocks();
    ASSERT_GE(blocks.size(), stored.size());
    // Settings first asked for during the run may follow the stored ones.
    EXPECT_EQ(std::vector<Record>(blocks.begin(), blocks.begin() + 3), stored);
}

TEST_F(ClosePathTest, ForeignCfgIsReplacedAtExit) {
    AddArchive();
    WriteCfg({{"MsgSpeed", {3, 0, 0, 0}}}, "another key!");
    RunGame();
    for (const Record& block : Blocks()) EXPECT_NE(block.name, "MsgSpeed");
}

TEST_F(ClosePathTest, FailedStartUpLeavesCfgAsItWas) {
    // No archive: start-up ends before cfg.cfg is read, and the close path writes nothing.
    WriteCfg({{"MsgSpeed", {3, 0, 0, 0}}}, "another key!");
    const Bytes before = Cfg();
    RunGame();
    EXPECT_EQ(Cfg(), before);
}

}  // namespace
