// Saving a game in the middle of a story to a file or a memory slot, loading it into the other
// game state and swapping: the story goes on where it was saved. Every failing load leaves the
// running game and the other state as they were.
#include "save/save_context.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "archive/paths.h"
#include "novel/avg_vcp_manager.h"
#include "save/memory_save_slots.h"
#include "save/safe_file_write.h"
#include "save/system_data.h"
#include "save/system_flags.h"
#include "script/novel_file_mgr_info.h"
#include "script/script_tables.h"
#include "script/story_stack_support.h"
#include "store_image_reader.h"
#include "temp_folder.h"

namespace {

using story_test::Bytes;
using story_test::DataOf;
using story_test::RecordOf;
using story_test::RunStory;

// The whole of a game state as bytes: its story stack and its scene.
Bytes StateOf(int i) {
    Bytes b = RecordOf(GameStateNovelFiles[i]);
    const Bytes scene = RecordOf(GameStateScenes[i]);
    b.insert(b.end(), scene.begin(), scene.end());
    return b;
}

void ResetScene(AVGVCPManager& scene) {
    scene.ClearAll();
    scene.Settings() = SceneSettings{};
    scene.ResetCharacters();
}

enum class Via { kFile, kMemory };

int Save(Via via, int n) {
    return via == Via::kFile ? SaveGame(SaveFileName(n)) : SaveMemoryGame(n);
}

int Load(Via via, int n) {
    return via == Via::kFile ? LoadGameIntoOther(SaveFileName(n)) : LoadMemoryGameIntoOther(n);
}

class SaveGames : public ::testing::Test {
  protected:
    void SetUp() override {
        SetGameVariableCount(512);
        LoadSystemData();
        SetFlagCounts(16, 16);
        SetMemorySlotCount(10);
        for (AVGVCPManager& scene : GameStateScenes) ResetScene(scene);
    }
    void TearDown() override {
        SetSafeWriteHook(nullptr);
        for (int i = 0; i < kSaveContextCount; ++i) {
            GameStateNovelFiles[i].Clear();
            ResetScene(GameStateScenes[i]);
        }
        ReleaseSystemData();
        SetFlagCounts(0, 0);
        SetMemorySlotCount(0);
        SetVmGlobalArea(nullptr, 0);
    }

    // A story two files deep, stopped at a line of the called file, with a scene around it.
    void StartStory() {
        folder_.PutScript("main.bin",
                          "MOV G[0], 1\n MOV R3, 4\n '5' \"chapter.bin\"\n MOV G[1], R3\n"
                          " yield 3\n");
        folder_.PutScript("chapter.bin",
                          ".vars 2\n MOV V[4], 55\n MOV R3, 12\n PUSH 9\n yield 7\n"
                          " ADD G[2], 1\n MOV G[3], V[4]\n POP G[4]\n yield 7\n '6'\n");
        ScriptFrame* frame = CurrentNovelFiles().PushFrame();
        ASSERT_EQ(frame->Open("main.bin"), 1);
        RunStory(CurrentNovelFiles());
        ASSERT_EQ(CurrentNovelFiles().FrameCount(), 2u);
        CurrentNovelFiles().GameVariables()[5] = 99;
        AVGVCPManager& scene = CurrentAVGState();
        scene.RecordMedia(kMediaBackground, 0, "bg.bmp");
        scene.RecordMedia(kMediaCharacter, 2, "girl.bmp");
        scene.ShowCharacter(2);
        scene.SetCharacterPos(2, 320, 460);
        scene.SetCharacterDepth(2, 7);
        scene.AddMessage(3, 12, 4);
        scene.SetResumeKind(0);
        SetReadedFlag(3, 1);
    }

    // The running game moves on after the save.
    void PlayOn() {
        CurrentNovelFiles().GameVariables()[5] = 1;
        CurrentAVGState().HideCharacter(2);
        CurrentAVGState().AddMessage(5, -1, 6);
        CurrentAVGState().RecordMedia(kMediaBackground, 0, "night.bmp");
    }

    story_test::GameFolder folder_;
};

class SaveAndLoad : public SaveGames, public ::testing::WithParamInterface<Via> {};

TEST_P(SaveAndLoad, TheStoryGoesOnWhereItWasSaved) {
    StartStory();
    const Bytes saved = StateOf(0);
    ASSERT_EQ(Save(GetParam(), 3), kStoreOk);
    PlayOn();
    const Bytes played = StateOf(0);

    ASSERT_EQ(Load(GetParam(), 3), kStoreOk);
    EXPECT_EQ(CurrentSaveContextIndex, 0);
    EXPECT_EQ(StateOf(0), played);
    EXPECT_EQ(StateOf(1), saved);
    SwapSaveContext();
    EXPECT_EQ(CurrentSaveContextIndex, 1);
    EXPECT_EQ(VmGlobalArea(), GameStateNovelFiles[1].GameVariables());
    EXPECT_EQ(StateOf(1), saved);
    // The state that was current stays as it was at the moment of loading.
    EXPECT_EQ(StateOf(0), played);

    EXPECT_EQ(CurrentNovelFiles().GameVariables()[5], 99);
    const CharacterSlot* girl = CurrentAVGState().Character(2);
    EXPECT_EQ(girl->visible, 1);
    EXPECT_EQ(girl->x, 320);
    EXPECT_EQ(CurrentAVGState().MessageCount(), 1);
    EXPECT_EQ(IsReaded(3), 1);
    // The called file goes on behind its yield with its variable area and value stack, then
    // returns into the caller with the caller's registers.
    RunStory(CurrentNovelFiles());
    const std::int32_t* g = CurrentNovelFiles().GameVariables();
    EXPECT_EQ(g[2], 1);
    EXPECT_EQ(g[3], 55);
    EXPECT_EQ(g[4], 9);
    RunStory(CurrentNovelFiles());
    EXPECT_EQ(CurrentNovelFiles().FrameCount(), 1u);
    EXPECT_EQ(g[1], 4);
    EXPECT_EQ(CurrentAVGState().MessageCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, SaveAndLoad, ::testing::Values(Via::kFile, Via::kMemory));

TEST_F(SaveGames, ASaveFileHoldsBothChunksAndTheHeaderNumbers) {
    StartStory();
    folder_.PutScript("names.bin", "yield 1\n");
    DeclareVariableAlias(40, "MsgSpeed", 3);
    AddHeaderVariable(kVarRefGameVar, 5);
    AddHeaderVariable(kVarRefConfig, 40);
    CurrentSaveContext().SizeHeader();
    // Declared after the block was sized: the block grows to hold it.
    AddHeaderVariable(kVarRefGameVar, 0);
    AddHeaderVariable(7, 0);  // no storage: 0
    ASSERT_EQ(SaveGame(SaveFileName(12)), kStoreOk);

    const Bytes image = store_test::ReadFileBytes(folder_.Root() + "/save_012.sav");
    Bytes info;
    for (std::uint32_t v : {99u, 3u, 1u, 0u}) store_test::AppendU32(&info, v);
    EXPECT_EQ(store_test::ImageMismatch(image,
                                        {{"NovelFileMgrInfo", DataOf(GameStateNovelFiles[0])},
                                         {"AVGVCPManager", DataOf(GameStateScenes[0])}},
                                        info),
              "");

    // A memory save carries the info block as it stands, without capturing the values again.
    CurrentNovelFiles().GameVariables()[5] = 1;
    ASSERT_EQ(SaveMemoryGame(0), kStoreOk);
    ChunkStore header;
    header.SetProgramKey();
    ASSERT_EQ(header.ReadHeader(GlobalMemorySaveSlots.GetData(0), GlobalMemorySaveSlots.GetSize(0)),
              kStoreOk);
    ASSERT_EQ(header.InfoSize(), 16u);
    EXPECT_EQ(Bytes(header.InfoData(), header.InfoData() + 16), info);
    ClearAliases();
}

TEST_F(SaveGames, SaveFilesAreNamedByThreeDigits) {
    struct Case {
        int n;
        const char* name;
    } cases[] = {
        {0, "save_000.sav"}, {7, "save_007.sav"}, {999, "save_999.sav"}, {1234, "save_234.sav"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SaveFileName(c.n), c.name);
        EXPECT_EQ(SaveFilePath(c.n), BaseDirectory + c.name);
    }
    ASSERT_FALSE(BaseDirectory.empty());
    EXPECT_EQ(BaseDirectory.back(), '\\');
    StartStory();
    ASSERT_EQ(SaveGame(SaveFileName(7)), kStoreOk);
    EXPECT_TRUE(std::filesystem::exists(folder_.Root() + "/save_007.sav"));
}

TEST_F(SaveGames, AFailedLoadLeavesBothGameStatesAsTheyWere) {
    StartStory();
    ASSERT_EQ(SaveGame(SaveFileName(1)), kStoreOk);
    const Bytes good = store_test::ReadFileBytes(folder_.Root() + "/save_001.sav");
    // Something loaded already into the other state, which a failed load must not disturb.
    ASSERT_EQ(LoadGameIntoOther(SaveFileName(1)), kStoreOk);
    PlayOn();

    ChunkStore foreign;
    const std::uint8_t otherKey[] = {0x10, 0x20, 0x30};
    foreign.SetKey(3, otherKey);
    ASSERT_EQ(foreign.SaveFile(folder_.Root() + "/save_002.sav"), kStoreOk);
    story_test::GameFolder* f = &folder_;
    auto put = [f](int n, const Bytes& bytes) { f->Put(SaveFileName(n), bytes); };
    put(3, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)));
    Bytes moreRecords = good;
    moreRecords[16] = 3;
    put(4, moreRecords);
    // Well-formed images whose story stack or scene chunk is malformed.
    Bytes stack = DataOf(GameStateNovelFiles[0]);
    Bytes scene = DataOf(GameStateScenes[0]);
    Bytes badStack = stack;
    badStack[0] = 3;  // one frame more than the chunk holds
    Bytes badScene = scene;
    badScene[4] = 7;  // more messages than the chunk holds
    const std::string key = store_test::ProgramKey();
    put(5, store_test::UnpackedImage({{"NovelFileMgrInfo", badStack}, {"AVGVCPManager", scene}}, {},
                                     key));
    put(6, store_test::UnpackedImage({{"NovelFileMgrInfo", stack}, {"AVGVCPManager", badScene}}, {},
                                     key));

    const Bytes current = StateOf(0);
    const Bytes other = StateOf(1);
    struct Case {
        const char* what;
        int (*load)();
    } cases[] = {
        {"a missing file", [] { return LoadGameIntoOther(SaveFileName(9)); }},
        {"a foreign key", [] { return LoadGameIntoOther(SaveFileName(2)); }},
        {"a truncated file", [] { return LoadGameIntoOther(SaveFileName(3)); }},
        {"an altered record count", [] { return LoadGameIntoOther(SaveFileName(4)); }},
        {"an altered story stack", [] { return LoadGameIntoOther(SaveFileName(5)); }},
        {"an altered scene", [] { return LoadGameIntoOther(SaveFileName(6)); }},
        {"an empty memory slot", [] { return LoadMemoryGameIntoOther(4); }},
        {"a memory slot beyond the last", [] { return LoadMemoryGameIntoOther(10); }},
        {"a negative memory slot", [] { return LoadMemoryGameIntoOther(-1); }},
    };
    for (const Case& c : cases) {
        EXPECT_NE(c.load(), kStoreOk) << c.what;
        EXPECT_FALSE(LoadedGamePending()) << c.what;
        SwapSaveContext();
        EXPECT_EQ(CurrentSaveContextIndex, 0) << c.what;
        EXPECT_EQ(VmGlobalArea(), GameStateNovelFiles[0].GameVariables()) << c.what;
        EXPECT_EQ(StateOf(0), current) << c.what;
        EXPECT_EQ(StateOf(1), other) << c.what;
    }
    EXPECT_EQ(SaveMemoryGame(10), kStoreBadImage);
    EXPECT_EQ(SaveMemoryGame(-1), kStoreBadImage);
}

TEST_F(SaveGames, AnInterruptedSaveKeepsThePreviousSaveOfThatSlot) {
    StartStory();
    const Bytes saved = StateOf(0);
    ASSERT_EQ(SaveGame(SaveFileName(4)), kStoreOk);
    const Bytes before = store_test::ReadFileBytes(folder_.Root() + "/save_004.sav");
    PlayOn();
    SetSafeWriteHook(
        [](SafeWriteStep step, std::uint32_t) { return step != SafeWriteStep::kWrote; });
    EXPECT_NE(SaveGame(SaveFileName(4)), kStoreOk);
    SetSafeWriteHook(nullptr);
    EXPECT_EQ(store_test::ReadFileBytes(folder_.Root() + "/save_004.sav"), before);
    ASSERT_EQ(LoadGameIntoOther(SaveFileName(4)), kStoreOk);
    EXPECT_EQ(StateOf(1), saved);
}

TEST_F(SaveGames, TheSecondOfTwoLoadsIsTheOneSwappedIn) {
    StartStory();
    ASSERT_EQ(SaveMemoryGame(1), kStoreOk);
    PlayOn();
    const Bytes played = StateOf(0);
    ASSERT_EQ(SaveMemoryGame(2), kStoreOk);
    ASSERT_EQ(LoadMemoryGameIntoOther(1), kStoreOk);
    ASSERT_EQ(LoadMemoryGameIntoOther(2), kStoreOk);
    // A slot loads again as often as it is asked.
    ASSERT_EQ(LoadMemoryGameIntoOther(2), kStoreOk);
    SwapSaveContext();
    EXPECT_EQ(StateOf(1), played);
}

// A game loaded and swapped in, then saved again, writes the file it came from byte for byte.
TEST_F(SaveGames, ALoadedGameSavesBackTheSameFile) {
    StartStory();
    AddHeaderVariable(kVarRefGameVar, 5);
    CurrentSaveContext().SizeHeader();
    ASSERT_EQ(SaveGame(SaveFileName(1)), kStoreOk);
    ASSERT_EQ(LoadGameIntoOther(SaveFileName(1)), kStoreOk);
    SwapSaveContext();
    ASSERT_EQ(SaveGame(SaveFileName(2)), kStoreOk);
    EXPECT_EQ(store_test::ReadFileBytes(folder_.Root() + "/save_002.sav"),
              store_test::ReadFileBytes(folder_.Root() + "/save_001.sav"));
}

// A save without one of the two chunks loads; that object keeps what the other state held.
TEST_F(SaveGames, AChunkMissingFromASaveLeavesItsObjectAsItWas) {
    StartStory();
    const Bytes stack = DataOf(GameStateNovelFiles[0]);
    const Bytes scene = DataOf(GameStateScenes[0]);
    GameStateScenes[1].AddMessage(8, -1, 9);
    GameStateNovelFiles[1].GameVariables()[7] = 21;
    const Bytes otherStack = RecordOf(GameStateNovelFiles[1]);
    const Bytes otherScene = RecordOf(GameStateScenes[1]);
    const std::string key = store_test::ProgramKey();
    folder_.Put(SaveFileName(5), store_test::UnpackedImage({{"NovelFileMgrInfo", stack}}, {}, key));
    folder_.Put(SaveFileName(6), store_test::UnpackedImage({{"AVGVCPManager", scene}}, {}, key));

    ASSERT_EQ(LoadGameIntoOther(SaveFileName(5)), kStoreOk);
    EXPECT_EQ(RecordOf(GameStateNovelFiles[1]), RecordOf(GameStateNovelFiles[0]));
    EXPECT_EQ(RecordOf(GameStateScenes[1]), otherScene);
    ASSERT_EQ(LoadGameIntoOther(SaveFileName(6)), kStoreOk);
    EXPECT_EQ(RecordOf(GameStateScenes[1]), RecordOf(GameStateScenes[0]));
    EXPECT_EQ(RecordOf(GameStateNovelFiles[1]), RecordOf(GameStateNovelFiles[0]));
    EXPECT_NE(RecordOf(GameStateNovelFiles[1]), otherStack);
}

}  // namespace
