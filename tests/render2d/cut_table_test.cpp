// Cuts of the sheets: SetCut's limits, appending and texture coordinates, cut files whole,
// damaged and truncated, and the getters' untouched out-parameters.
#include "render2d/cut_table.h"

#include "render_fixture.h"

namespace {

using render_test::Bmp24;
using render_test::CutFile;
using render_test::CutRecord;

// The cases run in order against one table and the accepted ones all write index 0, so the checks
// after the loop see what the third case left behind. A rejected case that still wrote or appended
// something would change the count or x.
TEST(CutTable, SetRejectsStartsPastTheLimitAndNegativeSizesOrIndices) {
    CutTable t;
    t.SetLimitSize(100, 50);
    // The texture size differs from the limit size, so mixing up the two would show: the limit
    // bounds where a cut may start, the texture size divides its coordinates.
    t.SetTextureSize(128, 64);
    struct Case {
        std::int32_t index, x, y, w, h;
        int want;
    } cases[] = {
        {0, 0, 0, 10, 10, 1},     {0, 100, 50, 10, 10, 1},  // may start exactly at the limit
        {0, 90, 40, 500, 500, 1},                           // and run past it
        {0, 101, 0, 1, 1, 0},     {0, 0, 51, 1, 1, 0},     {0, 0, 0, -1, 1, 0},
        {0, 0, 0, 1, -1, 0},      {-1, 0, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.Set(c.index, c.x, c.y, c.w, c.h, 0, 0), c.want) << c.x << "," << c.y;
    }
    EXPECT_EQ(t.Count(), 1);
    const Cut* cut = t.Get(0);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->x, 90);
    // Coordinates lie half a texel in from the pixel position: left is (90 + 0.5) / 128 and right
    // is (90 + 500 + 0.5) / 128, about 4.6. They are not clamped to 1 when the cut runs past the
    // texture.
    EXPECT_FLOAT_EQ(cut->u_left, 90.5f / 128);
    EXPECT_FLOAT_EQ(cut->u_right, 590.5f / 128);
    EXPECT_FLOAT_EQ(cut->v_top, 40.5f / 64);
    EXPECT_FLOAT_EQ(cut->v_bottom, 540.5f / 64);
}

TEST(CutTable, AnIndexPastTheCountAppendsOneCut) {
    CutTable t;
    t.SetLimitSize(100, 100);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(t.Set(i, i, 0, 1, 1, 0, 0), 1);
    // The table holds three cuts, so index 7 becomes cut 3, the next free one. No gap is filled,
    // which is why Get(7) stays null.
    ASSERT_EQ(t.Set(7, 50, 60, 5, 6, 1, 2), 1);
    EXPECT_EQ(t.Count(), 4);
    EXPECT_EQ(t.Get(3)->x, 50);
    EXPECT_EQ(t.Get(7), nullptr);
    // An index below the count overwrites that cut in place.
    ASSERT_EQ(t.Set(1, 9, 9, 9, 9, 0, 0), 1);
    EXPECT_EQ(t.Count(), 4);
    EXPECT_EQ(t.Get(1)->x, 9);
}

TEST(CutTable, NoTextureSizeYetGivesTextureCoordinatesZero) {
    CutTable t;
    ASSERT_EQ(t.Set(0, 0, 0, 16, 16, 0, 0), 1);
    const Cut* cut = t.Get(0);
    // With a known width the left edge would be 0.5 / width, so an exact zero shows that the usual
    // formula was not applied.
    EXPECT_EQ(cut->u_left, 0.0f);
    EXPECT_EQ(cut->u_right, 0.0f);
    EXPECT_EQ(cut->v_top, 0.0f);
    EXPECT_EQ(cut->v_bottom, 0.0f);
}

// Every file is applied to a fresh table of five cuts, so the final count tells how far loading
// got: 5 means the old cuts were left alone, 0 that they were cleared, and a number between is the
// records taken before the failure.
TEST(CutTable, CutFiles) {
    // A record is x, y, width, height, origin x and origin y. The third one starts at x 200, past
    // the limit of 100 set below, so a load fails there and keeps the two before it.
    const std::vector<CutRecord> three = {
        {0, 0, 10, 10, -5, -5}, {10, 0, 20, 10, 3, 4}, {200, 0, 1, 1, 0, 0}};
    struct Case {
        const char* what;
        render_test::Bytes file;
        int want;
        std::int32_t count;  // cuts afterwards; the table starts with 5
    } cases[] = {
        {"whole", CutFile(2, {three[0], three[1]}), 1, 2},
        {"count 0 clears", CutFile(0, {}), 1, 0},
        {"negative count clears", CutFile(-3, {three[0]}), 1, 0},
        {"third record past the image", CutFile(3, three), 0, 2},
        {"count beyond the records", CutFile(1000000, {three[0], three[1]}), 0, 2},
        {"half a record",
         [&] {
             auto b = CutFile(2, {three[0], three[1]});
             b.resize(b.size() - 5);
             return b;
         }(),
         0, 1},
        {"no count", render_test::Bytes(kTexCutMagic, kTexCutMagic + 18), 0, 0},
        {"wrong magic",
         [&] {
             auto b = CutFile(1, {three[0]});
             // Everything after the first byte is still valid, so the magic alone decides here. It
             // is checked before the old cuts are cleared.
             b[0] = 'X';
             return b;
         }(),
         0, 5},
        {"shorter than the magic", render_test::Bytes(kTexCutMagic, kTexCutMagic + 10), 0, 5},
    };
    for (const Case& c : cases) {
        CutTable t;
        t.SetLimitSize(100, 100);
        for (int i = 0; i < 5; ++i) t.Set(i, 0, 0, 1, 1, 0, 0);
        EXPECT_EQ(ApplyTexCutFile(t, c.file.data(), static_cast<std::uint32_t>(c.file.size())),
                  c.want)
            << c.what;
        EXPECT_EQ(t.Count(), c.count) << c.what;
        if (c.count >= 2 && c.want == 1) {
            EXPECT_EQ(t.Get(0)->origin_x, -5) << c.what;
            EXPECT_EQ(t.Get(1)->w, 20) << c.what;
            EXPECT_EQ(t.Get(1)->origin_y, 4) << c.what;
        }
    }
}

TEST_F(RenderTest, SheetsTakeTheirSizesFromPicturesAndCutFilesAfterThem) {
    Put("pic.bmp", Bmp24(300, 100, [](int, int) { return 0x123456u; }));
    // The second cut starts at x 300, exactly the picture's width, so it is accepted only at the
    // very edge of the limit. The picture has to be loaded first to set that limit.
    Put("pic.cut", CutFile(2, {{0, 0, 300, 100, 0, 0}, {300, 0, 4, 4, 0, 0}}));
    ASSERT_EQ(queue_->LoadPicture(2, "pic.bmp"), 1);
    ASSERT_EQ(queue_->LoadTexCut(2, "pic.cut"), 1);
    std::int32_t w = -1, h = -1;
    queue_->GetSheetSize(2, w, h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 100);
    const CutTable* cuts = queue_->GetCutTable(2);
    int tw = 0, th = 0;
    queue_->GetPicture(2)->Size(&tw, &th);
    // The texture may be larger than the 300 x 100 picture, so coordinates divide by the texture's
    // width, not the sheet's.
    EXPECT_EQ(cuts->TextureWidth(), tw);
    EXPECT_FLOAT_EQ(cuts->Get(1)->u_left, 300.5f / tw);

    // The value -7 marks the outputs: a getter asked for a missing cut or sheet must leave them as
    // they are, not zero them.
    std::int32_t x = -7, y = -7;
    queue_->GetCutSize(2, 2, x, y);  // cut number equal to the count
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -7);
    queue_->GetCutPos(-1, 0, x, y);
    queue_->GetCutOrigin(16, 0, x, y);
    EXPECT_EQ(x, -7);

    // A missing file, a sheet outside 0-15 and a file that is not a picture.
    EXPECT_EQ(queue_->LoadTexCut(2, "none.cut"), 0);
    // A missing file leaves the cuts in place, unlike a file with the right magic and bad
    // contents, which clears them first.
    EXPECT_EQ(cuts->Count(), 2);
    EXPECT_EQ(queue_->LoadTexCut(16, "pic.cut"), 0);
    EXPECT_EQ(queue_->LoadPicture(-1, "pic.bmp"), 0);
    EXPECT_EQ(queue_->SetCut(16, 0, 0, 0, 1, 1, 0, 0), 0);
    EXPECT_EQ(queue_->LoadPicture(2, "none.bmp"), 0);
    EXPECT_EQ(queue_->GetPicture(2)->Tiles().size(), 1u);  // a missing file keeps the picture
    // This file exists but holds no picture, so the old picture is dropped, whereas a missing file
    // kept it.
    EXPECT_EQ(queue_->LoadPicture(2, "pic.cut"), 0);
    EXPECT_TRUE(queue_->GetPicture(2)->Tiles().empty());
}

TEST_F(RenderTest, CanvasSheetsAre512AndTextBoxesAreCentredCuts) {
    for (int c = 0; c < 2; ++c) {
        std::int32_t w = 0, h = 0;
        queue_->GetSheetSize(c, w, h);
        EXPECT_EQ(w, 512);
        EXPECT_EQ(h, 512);
        EXPECT_GE(queue_->SheetTexture(c), 0);
    }
    queue_->ClearCanvas(0);
    EXPECT_EQ(queue_->AddTextBox(0, 0, 0, 100, 51, 24, "face"), 0);
    EXPECT_EQ(queue_->AddTextBox(0, 0, 100, 30, 30, 24, "face"), 1);
    std::int32_t ox = 0, oy = 0;
    queue_->GetCutOrigin(0, 0, ox, oy);
    // The origin is minus half the box size with the half truncated: 100 x 51 gives -50 and -25.
    EXPECT_EQ(ox, -50);
    EXPECT_EQ(oy, -25);
    EXPECT_EQ(queue_->AddTextBox(2, 0, 0, 10, 10, 24, "face"), -1);
    // Clearing drops both the cuts and the boxes, so numbering starts at 0 again.
    queue_->ClearCanvas(0);
    EXPECT_EQ(queue_->GetCutTable(0)->Count(), 0);
    EXPECT_EQ(queue_->Canvas(0)->BoxCount(), 0);
    EXPECT_EQ(queue_->AddTextBox(0, 0, 0, 10, 10, 24, "face"), 0);
    queue_->ClearCanvas(0);
}

}  // namespace
