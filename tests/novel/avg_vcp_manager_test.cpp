// The scene state: its chunk "AVGVCPManager" as bytes, reading it back and refusing malformed
// chunks, the media records and their replay on the sheets, and the characters on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "archive/data_keys.h"
#include "novel/avg_vcp_manager.h"
#include "render2d/render_fixture.h"
#include "save/data_chunk.h"
#include "save/save_context.h"
#include "script/novel_file_mgr_info.h"
#include "script/script_tables.h"
#include "script/vcp_globals.h"
#include "support/chunk_bytes.h"

namespace {

using render_test::Bmp24;
using test_support::Bytes;
using test_support::DataOf;
using test_support::PutU32;
using test_support::RecordOf;
using test_support::SetU32;

constexpr char kChunkName[] = "AVGVCPManager";

// Writes the characters alone; a length, where the layout has one, is written by the caller first.
void PutText(Bytes* b, const std::string& s) {
    b->insert(b->end(), s.begin(), s.end());
}

std::unique_ptr<DataChunk> BlockOf(const Bytes& data) {
    return test_support::BlockOf(kChunkName, data);
}

// A code file holding only a string pool, as a story script names its pictures.
Bytes StringsFile(const std::vector<std::string>& strings) {
    Bytes pool;
    for (const std::string& s : strings) {
        // Each character is stored with the key added, wrapping at 8 bits, and the closing zero
        // therefore becomes the key itself. SetUp passes the same key to SetVCPStringKey; with
        // another one the names would not read back.
        for (char c : s) pool.push_back(static_cast<std::uint8_t>(c + data_keys::kScriptStringKey));
        pool.push_back(data_keys::kScriptStringKey);
    }
    // The header is a 16-character mark and four numbers, the second being the length of the pool
    // in bytes. The pool follows directly.
    Bytes file;
    PutText(&file, "ZQ_VCP_CODE_FILE");
    PutU32(&file, 4);
    PutU32(&file, static_cast<std::uint32_t>(pool.size()));
    PutU32(&file, 0);
    PutU32(&file, 0);
    file.insert(file.end(), pool.begin(), pool.end());
    return file;
}

std::uint32_t Solid(std::uint32_t colour) {
    return colour;
}

// String indices of the story file below.
enum : std::int32_t { kBg, kOverlay0, kOverlay1, kCharacter0, kCharacter3, kMissing, kMap };

// Sets up a story file, its pictures and two scenes, one to be saved and one to be loaded. Tests
// that go through string indices use CurrentAVGState() instead of scene_; that state is shared, so
// they clear it themselves.
class SceneState : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        SetVCPStringKey(data_keys::kScriptStringKey);
        SetGameVariableCount(512);
        // Index 0 matches GameStateNovelFiles[0], where the story file is opened below, so the
        // current scene finds its strings there.
        CurrentSaveContextIndex = 0;
        scene_.SetName(kChunkName);
        loaded_.SetName(kChunkName);
        // The order must match the enum of string indices above. No picture is written for
        // missing.bmp, which gives the tests a name that exists but cannot be loaded.
        Put("story.bin", StringsFile({"bg.bmp", "ov0.bmp", "ov1.bmp", "ch0.bmp", "ch3.bmp",
                                      "missing.bmp", "map.atb"}));
        // Each picture has a size of its own, so a sheet's size tells which one it holds.
        Put("bg.bmp", Bmp24(64, 48, [](int, int) { return 0x102030u; }));
        Put("ov0.bmp", Bmp24(10, 10, [](int, int) { return 0x111111u; }));
        Put("ov1.bmp", Bmp24(12, 12, [](int, int) { return 0x222222u; }));
        Put("ch0.bmp", Bmp24(30, 50, [](int, int) { return 0x333333u; }));
        Put("ch3.bmp", Bmp24(40, 60, [](int, int) { return 0x444444u; }));
        Put("table.bmp", Bmp24(70, 20, [](int, int) { return 0x555555u; }));
        Put("blank.bmp", Bmp24(2, 2, [](int, int) { return 0u; }));
        ScriptFrame* frame = GameStateNovelFiles[0].PushFrame();
        ASSERT_EQ(frame->Open("story.bin"), 1);
        ClearNamedStrings();
        // Entry 3 is what SetBackgroundFromTable(3, ...) looks up. Entry 8 stays unset for the
        // test of an unknown id.
        SetNamedString(3, "table.bmp");
    }
    void TearDown() override {
        // The script frames and named strings are globals that outlive the fixture, so they would
        // leak into the next test.
        GameStateNovelFiles[0].Clear();
        ClearNamedStrings();
        RenderTest::TearDown();
    }

    std::pair<int, int> SheetSize(int sheet) const {
        std::int32_t w = 0, h = 0;
        queue_->GetSheetSize(sheet, w, h);
        return {w, h};
    }
    void BlankSheets() {
        // Sheet 6 holds the background, 7 to 10 the characters 0 to 3, and 11 and 12 the two
        // overlays. Afterwards a size of 2 x 2 means that nothing was loaded again.
        for (int sheet = 6; sheet <= 12; ++sheet) queue_->LoadPicture(sheet, "blank.bmp");
    }
    // The scene saved and read back into an empty one.
    void SaveAndLoad(AVGVCPManager& from, AVGVCPManager& into) {
        ASSERT_EQ(into.ReadData(*BlockOf(DataOf(from))), 0);
    }

    AVGVCPManager scene_;
    AVGVCPManager loaded_;
};

TEST_F(SceneState, WritesTheChunkInItsLayout) {
    scene_.RecordMedia(kMediaBackground, 0, "bg.bmp");
    scene_.RecordMedia(kMediaMusic, 0, "music.ogg");
    scene_.AddMessage(10, -1, 11);
    scene_.AddMessage(12, 4, 13);
    scene_.AddMessage(14, 5, -1);
    scene_.ShowCharacter(1);
    scene_.SetCharacterPos(1, 320, 460);
    scene_.SetCharacterFade(1, 128, 2);
    scene_.SetCharacterDepth(1, 5);
    scene_.SetVoicePrefix(4);
    scene_.SetButtonRect(15, 1, 2, 3, 4);
    scene_.SetScreenOffset(1.5f, -2.0f);
    scene_.AddChoice(7, 0x40);
    scene_.AddImageChoice(0x80, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);

    Bytes data;
    // The chunk opens with its three counts: media groups, messages and choices.
    for (std::uint32_t n : {2u, 3u, 2u}) PutU32(&data, n);
    // A group is its type and item count; an item is its slot, the length of its name and the name
    // without a closing zero.
    for (std::uint32_t n : {2u, 1u, 0u, 6u}) PutU32(&data, n);
    PutText(&data, "bg.bmp");
    for (std::uint32_t n : {3u, 1u, 0u, 9u}) PutU32(&data, n);
    PutText(&data, "music.ogg");
    // A message is stored as text, voice and name, the order of the arguments, with -1 for a part
    // that is absent.
    for (std::int32_t n : {10, -1, 11, 12, 4, 13, 14, 5, -1})
        PutU32(&data, static_cast<std::uint32_t>(n));
    // All four characters are written, hidden ones too, as seven numbers each, so this block is
    // always 4 * 28 = 112 bytes.
    for (int k = 0; k < 4; ++k) {
        const std::int32_t hidden[7] = {};
        // Alpha is kept with 16 fraction bits, so 128 becomes 128 << 16. The step 2 is already in
        // that unit and is stored as given; depth comes last.
        const std::int32_t shown[7] = {1, 320, 460, 0, 128 << 16, 2, 5};
        for (std::int32_t n : k == 1 ? shown : hidden) PutU32(&data, static_cast<std::uint32_t>(n));
    }
    Bytes settings(432, 0);
    SetU32(&settings, 20, 4);
    // The rectangles are stored as four arrays of 16 numbers, one array per coordinate, and not
    // button by button. Entry 15 lies 15 * 4 = 60 bytes into each, and the arrays start 64 bytes
    // apart.
    SetU32(&settings, 68 + 60, 1);
    SetU32(&settings, 132 + 60, 2);
    SetU32(&settings, 196 + 60, 3);
    SetU32(&settings, 260 + 60, 4);
    std::uint32_t x = 0, y = 0;
    const float ox = 1.5f, oy = -2.0f;
    // The offsets are stored as the bit patterns of the floats, not converted to integers.
    std::memcpy(&x, &ox, 4);
    std::memcpy(&y, &oy, 4);
    SetU32(&settings, 348, x);
    SetU32(&settings, 352, y);
    SetU32(&settings, 384, 0xFFFFFFFF);  // no background from the table
    data.insert(data.end(), settings.begin(), settings.end());
    // A choice takes 12 numbers, 48 bytes. The kind (0 for text, 1 for image) and the target come
    // before the data, although AddChoice takes the target last.
    for (std::int32_t n : {0, 0x40, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        PutU32(&data, static_cast<std::uint32_t>(n));
    // Of the ten numbers after the target, the fifth and sixth are stored last, hence 7 to 10
    // before 5 and 6.
    for (std::int32_t n : {1, 0x80, 1, 2, 3, 4, 7, 8, 9, 10, 5, 6})
        PutU32(&data, static_cast<std::uint32_t>(n));

    EXPECT_EQ(DataOf(scene_), data);
    // 544 is 112 bytes of characters plus 432 of settings, and 96 is two choices. The sum is 735.
    EXPECT_EQ(scene_.DataSize(), 12u + (8 + 8 + 6) + (8 + 8 + 9) + 36 + 544 + 96);
    const Bytes record = RecordOf(scene_);
    // The record puts the name length and the data length, both 32-bit, before the name. The data
    // is shorter than 65536 bytes, so the upper two bytes of its length are zero.
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 8 + 13),
              (Bytes{13,
                     0,
                     0,
                     0,
                     static_cast<std::uint8_t>(data.size()),
                     static_cast<std::uint8_t>(data.size() >> 8),
                     0,
                     0,
                     'A',
                     'V',
                     'G',
                     'V',
                     'C',
                     'P',
                     'M',
                     'a',
                     'n',
                     'a',
                     'g',
                     'e',
                     'r'}));

    SaveAndLoad(scene_, loaded_);
    // Writing the loaded scene again and comparing the bytes covers the fields that have no check
    // of their own below.
    EXPECT_EQ(DataOf(loaded_), data);
    std::int32_t text = 0, voice = 0, name = 0;
    loaded_.GetMessage(1, text, voice, name);
    EXPECT_EQ(text, 12);
    EXPECT_EQ(voice, 4);
    EXPECT_EQ(loaded_.GetChoiceTarget(1), 0x80);
    EXPECT_EQ(loaded_.Character(1)->y, 460);
}

TEST_F(SceneState, AMalformedChunkIsRefusedWithTheSceneUntouched) {
    scene_.RecordMedia(kMediaOverlay, 1, "ov1.bmp");
    scene_.RecordMedia(kMediaCharacter, 3, "ch3.bmp");
    scene_.AddMessage(1, 2, 3);
    scene_.AddChoice(7, 0x40);
    const Bytes good = DataOf(scene_);
    // Offsets of the fields altered below.
    const std::size_t group0 = 12, item0 = group0 + 8, group1 = item0 + 8 + 7;
    const std::size_t item1 = group1 + 8, history = item1 + 8 + 7;
    // One message of 12 bytes and the four characters with 112 lie between, so the settings start
    // at 182.
    const std::size_t settings = history + 12 + 112;

    // The target already holds other content, so a reader that changes fields before it has
    // checked the whole chunk would be caught by the comparison.
    loaded_.RecordMedia(kMediaBackground, 0, "bg.bmp");
    loaded_.AddMessage(9, 9, 9);
    loaded_.ShowCharacter(2);
    const Bytes untouched = RecordOf(loaded_);
    auto expectRefused = [&](const Bytes& data, const std::string& what) {
        EXPECT_NE(loaded_.ReadData(*BlockOf(data)), 0) << what;
        EXPECT_EQ(RecordOf(loaded_), untouched) << what;
    };
    // Cuts the chunk at each length from 1 up. Zero is left out because a chunk without data is
    // not an error, as the next test shows.
    for (std::size_t n = 1; n < good.size(); ++n) {
        expectRefused(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)),
                      "cut to " + std::to_string(n));
    }
    Bytes longer = good;
    longer.push_back(0);
    expectRefused(longer, "a byte behind the last choice");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::uint32_t nanBits = 0, infBits = 0;
    std::memcpy(&nanBits, &nan, 4);
    std::memcpy(&infBits, &inf, 4);
    // Each entry overwrites one 32-bit field of a good chunk. The large values aim at size
    // arithmetic: 0x40000000 messages of 12 bytes are 3 * 2^32 bytes, which wraps to 0 in 32 bits.
    // A name length of 12 swallows 5 bytes of the next group, so what follows is read from the
    // wrong place.
    struct Alteration {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } alterations[] = {
        {"one group more", 0, 3},
        {"a huge group count", 0, 0xFFFFFFFF},
        {"one message more", 4, 2},
        {"a huge message count", 4, 0x40000000},
        {"one choice more", 8, 2},
        {"one choice less", 8, 0},
        {"a huge choice count", 8, 0xFFFFFFFF},
        {"an unknown media type", group0, 5},
        {"a negative media type", group0, 0xFFFFFFFF},
        {"a huge item count", group0 + 4, 0x7FFFFFFF},
        {"an overlay slot beyond 1", item0, 2},
        {"a negative overlay slot", item0, 0xFFFFFFFF},
        {"a character slot beyond 3", item1, 4},
        {"a name longer than the chunk", item0 + 4, 0xFFFFFFF0},
        {"a name running into the next group", item0 + 4, 12},
        {"a background in slot 1", group1, kMediaBackground},
        {"a screen offset that is not a number", settings + 348, nanBits},
        {"an endless shake amplitude", settings + 360, infBits},
    };
    for (const Alteration& a : alterations) {
        // A fresh copy each time, so that only one field is wrong.
        Bytes data = good;
        SetU32(&data, a.at, a.value);
        expectRefused(data, a.what);
    }
    // After all the refusals the same object still takes the good chunk, which replaces its
    // earlier background, message and character.
    EXPECT_EQ(loaded_.ReadData(*BlockOf(good)), 0);
    EXPECT_EQ(DataOf(loaded_), good);
}

TEST_F(SceneState, ABlockWithoutDataChangesNothing) {
    scene_.AddMessage(1, 2, 3);
    const Bytes untouched = RecordOf(scene_);
    // An empty chunk counts as success, so the return value alone does not tell that a scene was
    // read.
    EXPECT_EQ(scene_.ReadData(DataChunk()), 0);
    EXPECT_EQ(RecordOf(scene_), untouched);
}

TEST_F(SceneState, AMediumIsRecordedOncePerSlotInTheOrderFirstRecorded) {
    AVGVCPManager& scene = CurrentAVGState();
    // The current state is shared between tests, so it is cleared here and again at the end.
    scene.ClearAll();
    EXPECT_EQ(scene.SetMediaAndRecord(kMediaOverlay, 0, kOverlay0), 1);
    EXPECT_EQ(scene.SetMediaAndRecord(kMediaOverlay, 1, kOverlay1), 1);
    // Slot 0 already has an entry, so its name is replaced where it stands. The list keeps two
    // items in the order of first use.
    EXPECT_EQ(scene.SetMediaAndRecord(kMediaOverlay, 0, kOverlay1), 1);
    // A failed load, an index the story file does not hold and slots outside their type's
    // range record nothing.
    EXPECT_EQ(scene.SetMediaAndRecord(kMediaOverlay, 1, kMissing), 0);
    EXPECT_EQ(scene.SetMediaAndRecord(kMediaOverlay, 1, 99), 0);
    EXPECT_EQ(scene.SetMediaAndRecord(kMediaOverlay, 2, kOverlay0), 0);
    EXPECT_EQ(scene.SetMediaAndRecord(kMediaCharacter, 4, kCharacter0), 0);
    EXPECT_EQ(scene.SetMediaAndRecord(kMediaCharacter, -1, kCharacter0), 0);
    EXPECT_EQ(scene.SetMediaAndRecord(7, 0, kBg), 0);
    // RecordMedia checks the slot itself, without a load to fail first; the single group found
    // below shows that nothing was added.
    scene.RecordMedia(kMediaCharacter, 4, "ch0.bmp");
    // Overlay 2 would fall on sheet 13, right behind the two overlay sheets, so an empty sheet
    // shows that the refused slot did not load there.
    EXPECT_EQ(SheetSize(13), std::make_pair(0, 0));

    ASSERT_EQ(scene.MediaGroups().size(), 1u);
    const MediaGroup& overlays = scene.MediaGroups()[0];
    ASSERT_EQ(overlays.items.size(), 2u);
    EXPECT_EQ(overlays.items[0].slot, 0);
    EXPECT_EQ(overlays.items[0].name, "ov1.bmp");
    EXPECT_EQ(overlays.items[1].slot, 1);
    EXPECT_EQ(overlays.items[1].name, "ov1.bmp");

    GameStateNovelFiles[0].Clear();
    // Without an open story file even a valid index finds no name, and the call reports failure.
    EXPECT_EQ(scene.SetMediaAndRecord(kMediaOverlay, 0, kOverlay0), 0);
    scene.ClearAll();
}

TEST_F(SceneState, ApplyReplaysEveryMediumOnItsSheet) {
    AVGVCPManager& scene = CurrentAVGState();
    scene.ClearAll();
    scene.ResetCharacters();
    // The types are mixed and the slots are out of order, so the replay cannot depend on a tidy
    // sequence.
    for (auto [type, slot, string] : {std::tuple{kMediaCharacter, 3, kCharacter3},
                                      {kMediaBackground, 0, kBg},
                                      {kMediaOverlay, 1, kOverlay1},
                                      {kMediaCharacter, 0, kCharacter0},
                                      {kMediaOverlay, 0, kOverlay0}}) {
        ASSERT_EQ(scene.SetMediaAndRecord(type, slot, string), 1);
    }
    // Two characters overlapping, the nearer one half faded in.
    scene.SetCharacterPos(0, 100, 200);
    scene.SetCharacterPos(3, 110, 210);
    scene.SetCharacterDepth(0, 3);
    scene.SetCharacterFade(0, 128, 0);
    scene.SetCharacterFade(3, 255, 0);
    scene.ShowCharacter(0);
    scene.ShowCharacter(3);
    scene.DrawCharacters(0, 0);
    DrawFrame();
    // The finished frame is kept as the reference for the loaded scene.
    const std::vector<std::uint32_t> shown = frame_;

    SaveAndLoad(scene, loaded_);
    // The sheets are overwritten between loading and Apply, so a matching frame can come only from
    // pictures that Apply loaded itself.
    BlankSheets();
    loaded_.Apply();
    loaded_.DrawCharacters(0, 0);
    DrawFrame();
    EXPECT_TRUE(frame_ == shown);
    // Character 0 is 30 wide and covers x 85 to 114; character 3 covers x 90 to 129. The first
    // point is therefore a blend of both, the second character 3 alone.
    EXPECT_NE(At(100, 190), At(115, 190));  // both characters are on screen
    EXPECT_EQ(SheetSize(6), std::make_pair(64, 48));
    EXPECT_EQ(SheetSize(7), std::make_pair(30, 50));
    EXPECT_EQ(SheetSize(10), std::make_pair(40, 60));
    EXPECT_EQ(SheetSize(11), std::make_pair(10, 10));
    EXPECT_EQ(SheetSize(12), std::make_pair(12, 12));
    // Sheet 8 belongs to character 1, which was never recorded, so Apply leaves the blank picture
    // there.
    EXPECT_EQ(SheetSize(8), std::make_pair(2, 2));
    scene.ClearAll();
}

// The background shown last comes back: a picture from the pair table ('L') and a recorded
// background ('M') in both orders, and the table's picture again after a recorded one.
TEST_F(SceneState, TheBackgroundShownLastIsTheOneReplayed) {
    struct Case {
        const char* steps;
        std::pair<int, int> shown;
    } cases[] = {
        {"LM", {64, 48}},
        {"ML", {70, 20}},
        {"LML", {70, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        AVGVCPManager& scene = CurrentAVGState();
        scene.ClearAll();
        scene.ResetCharacters();
        for (const char* step = c.steps; *step; ++step) {
            if (*step == 'L') {
                // In LML the second call has the same id as the first. The recorded background in
                // between must make the table's picture load again, although an unchanged id
                // otherwise loads nothing.
                scene.SetBackgroundFromTable(3, 21);
            } else {
                ASSERT_EQ(scene.SetMediaAndRecord(kMediaBackground, 0, kBg), 1);
            }
        }
        EXPECT_EQ(SheetSize(6), c.shown);
        // The value is kept apart from the picture, so a recorded background shown later does not
        // change it.
        EXPECT_EQ(scene.Settings().last_table_value, 21);
        SaveAndLoad(scene, loaded_);
        // Blanking first makes the size below prove which of the two sources Apply used.
        BlankSheets();
        loaded_.Apply();
        EXPECT_EQ(SheetSize(6), c.shown);
    }
    CurrentAVGState().ClearAll();
}

TEST_F(SceneState, ATableBackgroundIsLoadedOnlyWhenItChanges) {
    scene_.SetBackgroundFromTable(3, 1);
    EXPECT_EQ(scene_.Settings().background_id, 3);
    BlankSheets();
    // The id is the same, so only the value is stored. The blank 2 x 2 picture staying on the
    // sheet shows that no load took place.
    scene_.SetBackgroundFromTable(3, 2);
    EXPECT_EQ(SheetSize(6), std::make_pair(2, 2));
    EXPECT_EQ(scene_.Settings().last_table_value, 2);
    // An id without a named string loads nothing and keeps the id shown.
    scene_.SetBackgroundFromTable(8, 3);
    EXPECT_EQ(scene_.Settings().background_id, 3);
}

// A 300 x 500 picture with its bottom centre at (320, 460) covers x 170 to 469 and y -39 to 460.
TEST_F(SceneState, CharactersStandOnTheirBottomCentreInDepthOrder) {
    Put("red.bmp", Bmp24(300, 500, [](int, int) { return Solid(0xFF0000); }));
    Put("green.bmp", Bmp24(100, 100, [](int, int) { return Solid(0x00FF00); }));
    ASSERT_EQ(scene_.SetMedia(kMediaCharacter, 0, "red.bmp"), 1);
    ASSERT_EQ(scene_.SetMedia(kMediaCharacter, 2, "green.bmp"), 1);
    scene_.SetCharacterPos(0, 320, 460);
    scene_.SetCharacterPos(2, 200, 300);
    for (int k : {0, 2}) {
        scene_.ShowCharacter(k);
        // Alpha 255 with step 0 shows the picture fully opaque from the first draw, so colours can
        // be compared exactly.
        scene_.SetCharacterFade(k, 255, 0);
    }
    struct Case {
        std::int32_t red_depth, green_depth;
        std::uint32_t overlap;
    } cases[] = {{10, 5, 0xFF0000}, {5, 10, 0x00FF00}};
    // The character with the larger depth is drawn over the other, whatever their slots; the two
    // cases swap the depths to show it.
    for (const Case& c : cases) {
        scene_.SetCharacterDepth(0, c.red_depth);
        scene_.SetCharacterDepth(2, c.green_depth);
        scene_.DrawCharacters(0.0f, 0.0f);
        DrawFrame();
        EXPECT_EQ(At(170, 0), 0xFF0000u);
        EXPECT_EQ(At(469, 460), 0xFF0000u);
        EXPECT_EQ(At(169, 150), 0u);
        EXPECT_EQ(At(470, 300), 0u);
        EXPECT_EQ(At(320, 461), 0u);
        EXPECT_EQ(At(200, 250), c.overlap);  // inside both pictures
        EXPECT_EQ(At(151, 250), 0x00FF00u);  // green alone: x 150 to 249, y 201 to 300
    }
    // The offset is added before the truncation.
    scene_.HideCharacter(2);
    // The left edge is 170 + 10.7 = 180.7, cut to 180. The negative top edge tells truncation from
    // rounding down, which would give -45 and a bottom row of 454.
    scene_.DrawCharacters(10.7f, -5.2f);
    DrawFrame();
    EXPECT_EQ(At(179, 300), 0u);
    EXPECT_EQ(At(180, 300), 0xFF0000u);
    EXPECT_EQ(At(479, 455), 0xFF0000u);  // trunc(-39 - 5.2) = -44, so the bottom row is 455
    EXPECT_EQ(At(479, 456), 0u);
}

TEST_F(SceneState, ACharacterFadeStopsAtItsEnds) {
    scene_.ShowCharacter(1);
    // The start value is a plain 0 to 255 number, while the step is in 1/65536 units: 0x500000 is
    // 80 per draw.
    scene_.SetCharacterFade(1, 0, 0x500000);
    const std::int32_t rising[] = {0x500000, 0xA00000, 0xF00000, 0xFF0000, 0xFF0000};
    for (std::int32_t alpha : rising) {
        // The fade advances inside DrawCharacters, one step per call, so its speed follows the
        // number of draws. 0xF00000 + 0x500000 would pass the end and is held at 0xFF0000, where
        // the step also becomes 0.
        scene_.DrawCharacters(0, 0);
        EXPECT_EQ(scene_.Character(1)->alpha, alpha);
    }
    EXPECT_EQ(scene_.Character(1)->alpha_step, 0);
    // 1 is stored as 0x10000, and one step of -0x20000 would go below zero, so alpha stops at 0.
    scene_.SetCharacterFade(1, 1, -0x20000);
    scene_.DrawCharacters(0, 0);
    EXPECT_EQ(scene_.Character(1)->alpha, 0);
    EXPECT_EQ(scene_.Character(1)->alpha_step, 0);
    // Hidden characters do not fade.
    scene_.SetCharacterFade(1, 0, 0x10000);
    scene_.HideCharacter(1);
    scene_.DrawCharacters(0, 0);
    EXPECT_EQ(scene_.Character(1)->alpha, 0);
    // The extreme step of a saved scene does not overflow.
    scene_.ShowCharacter(1);
    // 0xFF0000 + INT32_MAX does not fit in a signed 32-bit number, so the limit has to be applied
    // without forming that sum in 32 bits.
    scene_.SetCharacterFade(1, 255, INT32_MAX);
    scene_.DrawCharacters(0, 0);
    EXPECT_EQ(scene_.Character(1)->alpha, 0xFF0000);
}

TEST_F(SceneState, IndicesOutsideTheirListsGiveTheAnswersForNone) {
    scene_.AddMessage(1, 2, 3);
    std::int32_t text = 0, voice = 0, name = 0;
    // There is one message, so index 1 is the first one past the end.
    for (std::int32_t i : {-1, 1, INT32_MAX}) {
        scene_.GetMessage(i, text, voice, name);
        EXPECT_EQ(text, -1);
        EXPECT_EQ(voice, -1);
        EXPECT_EQ(name, -1);
    }
    scene_.AddChoice(5, 100);
    scene_.AddChoice(5, 200);
    // Two choices share the number 5, and the one added first wins.
    EXPECT_EQ(scene_.FindChoiceTarget(5), 100);
    EXPECT_EQ(scene_.FindChoiceTarget(6), -1);
    std::int32_t x = 7, y = 8;
    for (std::int32_t i : {-1, 2}) {
        EXPECT_EQ(scene_.GetChoiceType(i), -1);
        EXPECT_EQ(scene_.GetChoiceTarget(i), -1);
        EXPECT_EQ(scene_.GetChoiceData(i), nullptr);
        // Unlike the calls above, this one has no answer for a bad index and leaves x and y alone.
        scene_.GetChoiceDrawOffset(i, x, y);
    }
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(*scene_.GetChoiceData(1), 5);

    // The comparison by saved bytes covers the whole written state, so a write into a neighbouring
    // field would show too.
    const Bytes before = RecordOf(scene_);
    for (std::int32_t k : {-1, 4}) {
        scene_.ShowCharacter(k);
        scene_.SetCharacterPos(k, 1, 2);
        scene_.SetCharacterDepth(k, 3);
        scene_.SetCharacterFade(k, 4, 5);
        EXPECT_EQ(scene_.Character(k), nullptr);
    }
    scene_.SetButtonRect(16, 1, 2, 3, 4);
    scene_.SetButtonRect(-1, 1, 2, 3, 4);
    EXPECT_EQ(RecordOf(scene_), before);
    std::int32_t a = 9, b = 9, c = 9, d = 9;
    scene_.GetButtonRect(16, a, b, c, d);
    // The four nines are untouched.
    EXPECT_EQ(a + b + c + d, 36);
}

TEST_F(SceneState, SettingsThatCombineFields) {
    // The first argument is a mask: 0x5 sets two bits at once, and clearing 0x4 leaves 0x1.
    scene_.SetButtonOutBit(0x5, 1);
    scene_.SetButtonOutBit(0x4, 0);
    EXPECT_EQ(scene_.GetButtonOutBits(), 0x1u);
    struct Case {
        // Right click needs allowed to be exactly 1 and the lowest flag bit clear. Flag 2 does not
        // block it, and an allowed value of 2 does not count as yes.
        std::int32_t allowed, flags, expected;
    } cases[] = {{1, 0, 1}, {1, 1, 0}, {1, 2, 1}, {0, 0, 0}, {2, 0, 0}};
    for (const Case& c : cases) {
        scene_.SetRightClickAllowed(c.allowed);
        scene_.SetWindowFlags(c.flags);
        EXPECT_EQ(scene_.IsRightClickAllowed(), c.expected) << c.allowed << " " << c.flags;
    }
}

TEST_F(SceneState, TheMapIsReadAtTheCellUnderAScreenPosition) {
    Bytes map;
    PutText(&map, "QUARLEN_MAP_ATB_");
    // After the 16-character mark come the width, the height and a third number, then one byte per
    // cell, row by row.
    for (std::uint32_t n : {40u, 30u, 1u}) PutU32(&map, n);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x)
            map.push_back(static_cast<std::uint8_t>(x == 39 && y == 29 ? 200 : x + y));
    }
    Put("map.atb", map);
    ASSERT_EQ(CurrentAVGState().SetMediaAndRecord(kMediaMap, 0, kMap), 1);
    AVGVCPManager& scene = CurrentAVGState();
    // A cell is 16 pixels each way: 639 / 16 = 39 and 479 / 16 = 29, the last cell. One pixel
    // further, 640 / 16 = 40 is outside the map and gives -1.
    EXPECT_EQ(scene.MapAttributeAt(639, 479), 200);
    EXPECT_EQ(scene.MapAttributeAt(16, 0), 1);
    EXPECT_EQ(scene.MapAttributeAt(15, 15), 0);
    EXPECT_EQ(scene.MapAttributeAt(-5, 10), 0);  // toward zero: cell (0, 0)
    EXPECT_EQ(scene.MapAttributeAt(640, 0), -1);
    // -16 / 16 is -1, the first row above the map, whereas -1 to -15 still fall into row 0.
    EXPECT_EQ(scene.MapAttributeAt(0, -16), -1);
    scene.ClearAll();
}

}  // namespace
