// Skeletal animation files made by the test's writer: loading, the hierarchy, frames, blends,
// the palette, and refusal of files damaged at any field.
#include "scene3d/skin_anime.h"

#include <gtest/gtest.h>

#include <cmath>

#include "anime_file_writer.h"
#include "scene3d_test_folder.h"

namespace {

using scene3d_test::AnimeContents;
using scene3d_test::AnimeWriter;
using scene3d_test::NodeContents;
using scene3d_test::PutI32;

// Builds small animation files in memory, writes them to a test folder and loads them through the
// fixture's one SkinAnime, then checks poses mostly by sending points through the resulting
// matrices. The pose tests share a sequence: load, pick a pose with SetFrame or BlendFrames, call
// BuildBoneMatrices, then read the track and palette matrices. The damage tests alter a field or
// the length of a sound file and check the refusal and what remains loaded. The world and view for
// skinning are static in SkinAnime, so they outlive a test and are put back after it.
constexpr float kHalf = 0.70710678f;  // cos and sin of 45 degrees

D3DXMATRIX Translation(float x, float y, float z) {
    D3DXMATRIX m;
    return *D3DXMatrixTranslation(&m, x, y, z);
}

D3DXMATRIX Identity() {
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
}

AnimeKey Key(D3DXQUATERNION r, D3DXVECTOR3 s, D3DXVECTOR3 t) {
    AnimeKey k;
    k.rotation = r;
    k.scale = s;
    k.translation = t;
    return k;
}

AnimeKey Moved(float x, float y, float z) {
    return Key({0, 0, 0, 1}, {1, 1, 1}, {x, y, z});
}

// The point is a row vector with w = 1, so the last row of the matrix moves it. The resulting w is
// dropped, which suits the affine matrices used here.
D3DXVECTOR3 Apply(const D3DXMATRIX& m, float x, float y, float z) {
    const D3DXVECTOR3 p(x, y, z);
    D3DXVECTOR4 r;
    D3DXVec3Transform(&r, &p, &m);
    return D3DXVECTOR3(r.x, r.y, r.z);
}

// The tolerance is ten times that of ExpectMatrix: some points lie beyond 100, where neighbouring
// floats are about 8e-6 apart and 1e-5 would leave hardly any room for rounding.
void ExpectPoint(const D3DXVECTOR3& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
    EXPECT_NEAR(p.z, z, 1e-4f);
}

void ExpectMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a(i, j), b(i, j), 1e-5f) << i << "," << j;
    }
}

// One track feeding palette entry 0: frame 0 at rest, frame 1 turned 90 degrees about z,
// stretched three times along x and moved.
AnimeContents OneBone() {
    AnimeContents contents;
    // The offset takes (1, 0, 0) to the origin, so the track's turn and stretch leave that point
    // alone and only its translation shows.
    contents.offsets = {Translation(-1, 0, 0)};
    contents.root.name = "root";
    contents.frames = {{Key({0, 0, 0, 1}, {1, 1, 1}, {0, 0, 0})},
                       {Key({0, 0, kHalf, kHalf}, {3, 1, 1}, {10, 20, 30})}};
    return contents;
}

// A root without a palette entry (it carries a matrix) and two skinned children; the first
// child's name field holds a zero byte.
AnimeContents ThreeNodes() {
    AnimeContents contents;
    contents.offsets = {Translation(0, 0, 3), Translation(0, 0, 5)};
    contents.root.bone = -1;
    contents.root.name = "hips";
    contents.root.local = Translation(7, 8, 9);
    NodeContents arm;
    arm.track = 1;
    arm.bone = 0;
    // The explicit length keeps the zero byte and the four characters from it on; without it the
    // string would end at "arm".
    arm.name = std::string("arm\0pad", 7);
    NodeContents leg;
    leg.track = 2;
    leg.bone = 1;
    leg.name = "leg";
    contents.root.children = {arm, leg};
    // The outer list is the frames and the inner one the tracks: root, arm, leg. Each frame needs
    // one key per track.
    contents.frames = {{Moved(1, 0, 0), Moved(0, 2, 0), Moved(0, -2, 0)},
                       {Moved(2, 0, 0), Moved(0, 4, 0), Moved(0, -4, 0)}};
    return contents;
}

class SkinAnimeTest : public testing::Test {
  protected:
    // Without this, the shift by 100 and the mirrored view of the blend test would enter the
    // palettes of whichever test runs next.
    void TearDown() override {
        SkinAnime::SetSkinWorld(Identity());
        SkinAnime::SetSkinView(Identity());
    }
    // Each call loads into the same anime_, so a test can load twice and see what a refused file
    // does to the earlier contents.
    int Load(const std::vector<std::uint8_t>& bytes) {
        folder_.Put("anime.bin", bytes);
        return anime_.Load("anime.bin");
    }
    int Load(const AnimeContents& contents) { return Load(AnimeWriter(contents).Bytes()); }

    scene3d_test::TestFolder folder_;
    SkinAnime anime_;
};

TEST_F(SkinAnimeTest, BlendsHalfwayAndBuildsThePaletteUnderWorldAndView) {
    AnimeContents contents = OneBone();
    // An arbitrary value that has to come back unchanged through SpareCount.
    contents.spare = 77;
    ASSERT_EQ(Load(contents), 1);
    EXPECT_EQ(anime_.FrameCount(), 2);
    EXPECT_EQ(anime_.TrackCount(), 1);
    EXPECT_EQ(anime_.PaletteCount(), 1);
    EXPECT_EQ(anime_.SpareCount(), 77u);

    anime_.BlendFrames(0, 1, 0.5f);
    const AnimeKey& k = anime_.CurrentKey(0);
    // Halfway along the arc: 45 degrees about z.
    EXPECT_NEAR(k.rotation.z, std::sin(3.14159265f / 8), 1e-5f);
    EXPECT_NEAR(k.rotation.w, std::cos(3.14159265f / 8), 1e-5f);
    // Scale and translation blend linearly: (1 + 3) / 2 = 2 along x, and half of (10, 20, 30).
    ExpectPoint(k.scale, 2, 1, 1);
    ExpectPoint(k.translation, 5, 10, 15);

    D3DXMATRIX view;
    D3DXMatrixScaling(&view, 1, -1, 1);
    SkinAnime::SetSkinWorld(Translation(100, 0, 0));
    SkinAnime::SetSkinView(view);
    // World and view must be set before this call, which works them into the palette. The track
    // matrix stays free of them: its last row below is (5, 10, 15) without the 100.
    anime_.BuildBoneMatrices();
    // Scale 2 along x, then 45 degrees about z, then moved.
    ExpectMatrix(anime_.TrackMatrix(0), D3DXMATRIX(2 * kHalf, 2 * kHalf, 0, 0,  //
                                                   -kHalf, kHalf, 0, 0,         //
                                                   0, 0, 1, 0,                  //
                                                   5, 10, 15, 1));
    // Offset, track, world, view in that order: (2, 0, 0) goes to (1, 0, 0), (2, 0, 0),
    // (1.414, 1.414, 0), (6.414, 11.414, 15), (106.414, 11.414, 15), (106.414, -11.414, 15).
    ExpectPoint(Apply(anime_.Palette(0), 1, 0, 0), 105, -10, 15);
    ExpectPoint(Apply(anime_.Palette(0), 2, 0, 0), 106.41421f, -11.41421f, 15);
}

TEST_F(SkinAnimeTest, FramesAtTheEndsOfABlendAndFramesThatDoNotExist) {
    ASSERT_EQ(Load(OneBone()), 1);
    // Frame 1 set directly is the reference. A blend with weight 0 must equal its first frame and
    // one with weight 1 its second, so both blends below have to reproduce it.
    anime_.SetFrame(1);
    anime_.BuildBoneMatrices();
    const D3DXMATRIX frame1 = anime_.TrackMatrix(0);
    anime_.BlendFrames(1, 0, 0.0f);
    anime_.BuildBoneMatrices();
    ExpectMatrix(anime_.TrackMatrix(0), frame1);
    anime_.BlendFrames(0, 1, 1.0f);
    anime_.BuildBoneMatrices();
    ExpectMatrix(anime_.TrackMatrix(0), frame1);

    // Frames outside the file leave the pose as it was.
    for (int bad : {-1, 2, 1000}) {
        anime_.SetFrame(bad);
        anime_.BlendFrames(0, bad, 0.5f);
        anime_.BlendFrames(bad, 0, 0.5f);
    }
    // The matrices are rebuilt so that a key changed by one of the refused calls would show; the
    // old matrices alone would hide it.
    anime_.BuildBoneMatrices();
    ExpectMatrix(anime_.TrackMatrix(0), frame1);
}

TEST_F(SkinAnimeTest, HierarchyNamesMatricesAndChainedTracks) {
    ASSERT_EQ(Load(ThreeNodes()), 1);
    const BoneNode& root = anime_.Root();
    EXPECT_EQ(root.Name(), "hips");
    EXPECT_EQ(root.Bone(), -1);
    ExpectMatrix(root.Local(), Translation(7, 8, 9));
    ExpectMatrix(root.InverseLocal(), Translation(-7, -8, -9));
    ASSERT_EQ(root.ChildCount(), 2);
    // The name stops at its zero byte, but the record still takes all seven bytes.
    EXPECT_EQ(root.Child(0).Name(), "arm");
    EXPECT_EQ(root.Child(1).Name(), "leg");
    EXPECT_EQ(root.Child(1).Depth(), 1);
    EXPECT_EQ(root.FindByName("leg"), &root.Child(1));
    // The stored name is just "arm", so a search with all seven bytes finds nothing.
    EXPECT_EQ(root.FindByName(std::string("arm\0pad", 7)), nullptr);
    // Id 1 is the arm, whose track is 1 and whose palette entry is 0. A lookup by palette entry
    // would have returned the leg.
    EXPECT_EQ(root.FindById(1), &root.Child(0));
    EXPECT_EQ(root.FindById(5), nullptr);

    // In frame 1 the root is at (2, 0, 0) and the arm at (0, 4, 0), so the arm's origin goes to
    // (0, 0, 3), (0, 4, 3), then (2, 4, 3). The root's own local matrix, a move by (7, 8, 9),
    // takes no part.
    anime_.SetFrame(1);
    anime_.BuildBoneMatrices();
    // A child's palette entry is its offset, its track, then its parent's track.
    ExpectPoint(Apply(anime_.Palette(0), 0, 0, 0), 2, 4, 3);
    ExpectPoint(Apply(anime_.Palette(1), 0, 0, 0), 2, -4, 5);
}

TEST_F(SkinAnimeTest, AdjustmentsApplyOnTopOfThePose) {
    ASSERT_EQ(Load(OneBone()), 1);
    // Frame 0 is at rest, so the track matrix shows the adjustment alone.
    anime_.SetFrame(0);
    anime_.SetAdjustment(0, Key({0, 0, kHalf, kHalf}, {2, 3, 1}, {1, 0, 0}),
                         kAdjustRotation | kAdjustScale | kAdjustTranslation);
    anime_.BuildBoneMatrices();
    // (1, 1, 0) scaled to (2, 3, 0), turned to (-3, 2, 0), moved by 1 along x.
    ExpectPoint(Apply(anime_.TrackMatrix(0), 1, 1, 0), -2, 2, 0);
    // The key is the same, but with only the translation flag its turn and scale are ignored: (1,
    // 1, 0) just moves to (2, 1, 0). The new flags replace the earlier ones.
    anime_.SetAdjustment(0, Key({0, 0, kHalf, kHalf}, {2, 3, 1}, {1, 0, 0}), kAdjustTranslation);
    anime_.BuildBoneMatrices();
    ExpectPoint(Apply(anime_.TrackMatrix(0), 1, 1, 0), 2, 1, 0);
}

TEST_F(SkinAnimeTest, EveryTruncationIsRefused) {
    const std::vector<std::uint8_t> whole = AnimeWriter(ThreeNodes()).Bytes();
    for (std::size_t n = 0; n < whole.size(); ++n) {
        EXPECT_EQ(Load(std::vector<std::uint8_t>(whole.begin(), whole.begin() + n)), 0) << n;
        EXPECT_EQ(anime_.TrackCount(), 0) << n;
    }
    // The full file loads, so the prefixes were refused for their length alone.
    EXPECT_EQ(Load(whole), 1);
}

TEST_F(SkinAnimeTest, DamagedCountsLengthsAndIndicesAreRefused) {
    const AnimeWriter writer(ThreeNodes());
    const auto& nodes = writer.Nodes();  // root, arm, leg
    const struct {
        const char* what;
        // Byte position in the file. The frame, track and palette counts sit at 16, 20 and 24;
        // positions inside nodes come from the writer, because names of different lengths shift
        // the records.
        std::size_t at;
        // Written as four bytes, so -1 becomes 0xFFFFFFFF, the largest value for a count read as
        // unsigned.
        std::int32_t value;
    } cases[] = {
        {"one frame more than the keys", 16, 3},
        {"frame count at its largest", 16, -1},
        {"no tracks", 20, 0},
        {"a track more than the nodes", 20, 4},
        {"a track fewer than the nodes", 20, 2},
        {"track count at its largest", 20, -1},
        {"an offset more than written", 24, 3},
        {"palette count past the file", 24, 0x7FFFFFFF},
        {"root track past the tracks", nodes[0].track, 3},
        {"negative track", nodes[1].track, -1},
        {"bone past the palette", nodes[1].bone, 2},
        {"bone below -1", nodes[2].bone, -2},
        {"more children than nodes", nodes[0].children, 3},
        {"negative child count", nodes[0].children, -1},
        {"child count at its largest", nodes[0].children, 0x7FFFFFFF},
        {"children under a leaf", nodes[2].children, 1},
        {"negative name length", nodes[1].name_length, -1},
        {"name past the file", nodes[2].name_length, 100000},
        {"name length at its largest", nodes[0].name_length, 0x7FFFFFFF},
    };
    for (const auto& c : cases) {
        // A sound file is loaded before each case, so the zero counts below prove that the refused
        // load emptied the animation.
        ASSERT_EQ(Load(ThreeNodes()), 1);
        // A fresh copy each time keeps the damage to one field per case.
        std::vector<std::uint8_t> bytes = writer.Bytes();
        PutI32(bytes, c.at, c.value);
        EXPECT_EQ(Load(bytes), 0) << c.what;
        EXPECT_EQ(anime_.FrameCount(), 0) << c.what;
        EXPECT_EQ(anime_.TrackCount(), 0) << c.what;
        EXPECT_EQ(anime_.PaletteCount(), 0) << c.what;
        // An emptied animation still takes every call.
        anime_.SetFrame(0);
        anime_.BlendFrames(0, 1, 0.5f);
        anime_.BuildBoneMatrices();
    }
}

TEST_F(SkinAnimeTest, HierarchiesDeeperThanTheLimitAreRefused) {
    auto chain = [](int nodes) {
        AnimeContents contents;
        contents.offsets = {Identity()};
        // One frame with a key for each node, so the track count agrees with the node count and
        // depth is what differs between the chains.
        contents.frames = {std::vector<AnimeKey>(static_cast<std::size_t>(nodes))};
        NodeContents* n = &contents.root;
        for (int i = 1; i < nodes; ++i) {
            // The list is resized before the address of its element is taken and not again
            // afterwards, so n stays valid on its way down.
            n->children.resize(1);
            n = &n->children[0];
            n->track = i;
        }
        return contents;
    };
    // The root has depth 0, so kMaxDepth + 1 nodes put the last one exactly at the limit, and one
    // more node goes past it.
    EXPECT_EQ(Load(chain(BoneNode::kMaxDepth + 1)), 1);
    EXPECT_EQ(Load(chain(BoneNode::kMaxDepth + 2)), 0);
    EXPECT_EQ(Load(chain(5000)), 0);
}

TEST_F(SkinAnimeTest, AMissingFileOrAWrongMagicChangesNothing) {
    ASSERT_EQ(Load(OneBone()), 1);
    EXPECT_EQ(anime_.Load("absent.bin"), 0);
    std::vector<std::uint8_t> bytes = AnimeWriter(ThreeNodes()).Bytes();
    // One flipped bit in the fourth byte; the rest of the file is sound. Unlike damage further in,
    // this leaves the loaded animation in place.
    bytes[3] ^= 0x20;
    EXPECT_EQ(Load(bytes), 0);
    EXPECT_EQ(anime_.FrameCount(), 2);
    // Both files have two frames, so it is the track count, 1 against 3, and the root's name that
    // show which one is still loaded.
    EXPECT_EQ(anime_.TrackCount(), 1);
    EXPECT_EQ(anime_.Root().Name(), "root");
    anime_.Release();
    EXPECT_EQ(anime_.TrackCount(), 0);
    EXPECT_EQ(anime_.Root().ChildCount(), 0);
}

}  // namespace
