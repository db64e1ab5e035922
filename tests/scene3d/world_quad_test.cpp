// World quads through the render queue and the software device: a textured quad in
// perspective against a rendering computed here by casting a ray through every pixel, and
// the depth order of overlapping quads.
#include "scene3d/world_quad_command.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/texture.h"
#include "graphics/texture_table.h"
#include "scene3d_render_fixture.h"

namespace {

constexpr int kSheet = 3;
constexpr int kTexels = 8;

D3DCOLOR TexelColor(int x, int y) {
    return 0xFF000000u | static_cast<D3DCOLOR>(x * 32 + 16) << 16 |
           static_cast<D3DCOLOR>(y * 32 + 16) << 8 | 0x80u;
}

class WorldQuadTest : public Scene3DRenderTest {
  protected:
    // An 8x8 sheet texture, one colour per texel.
    void MakeCheckerSheet() {
        ASSERT_EQ(queue_->CreateSheetTexture(kSheet, kTexels, kTexels, D3DPOOL_MANAGED), 1);
        Texture* texture = TextureTable::Get(queue_->SheetTexture(kSheet));
        ASSERT_NE(texture, nullptr);
        int pitch = 0;
        BYTE* bits = texture->Lock(&pitch);
        ASSERT_NE(bits, nullptr);
        for (int y = 0; y < kTexels; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(bits + y * pitch);
            for (int x = 0; x < kTexels; ++x) row[x] = TexelColor(x, y);
        }
        texture->Unlock();
    }

    WorldQuadCommand* Quad(float half_w, float half_h, D3DCOLOR color, int sheet) {
        std::int32_t index = -1;
        WorldQuadCommand* q = queue_->AllocWorldQuad(&index);
        if (!q) return nullptr;
        q->vertices[0] = {-half_w, half_h, 0, color, 0, 0};
        q->vertices[1] = {half_w, half_h, 0, color, 1, 0};
        q->vertices[2] = {-half_w, -half_h, 0, color, 0, 1};
        q->vertices[3] = {half_w, -half_h, 0, color, 1, 1};
        q->sheet = sheet;
        q->SetBlendMode(1);
        q->SetRotation(0, 0, 0);
        q->SetScale(1, 1, 1);
        last_index_ = index;
        return q;
    }
    std::int32_t last_index_ = -1;
};

struct Vec {
    double x, y, z;
};

Vec Sub(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double Det(Vec a, Vec b, Vec c) {
    return a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
           a.z * (b.x * c.y - b.y * c.x);
}

TEST_F(WorldQuadTest, TexturedQuadInPerspectiveMatchesARayCastRendering) {
    MakeCheckerSheet();
    // A camera at the origin looking along +z; x scaled by 1.5 and y by 2 onto the screen,
    // depth from 1 to 1000.
    const double sx = 1.5, sy = 2.0, zn = 1.0, zf = 1000.0;
    D3DXMATRIX projection(static_cast<float>(sx), 0, 0, 0, 0, static_cast<float>(sy), 0, 0, 0, 0,
                          static_cast<float>(zf / (zf - zn)), 1, 0, 0,
                          static_cast<float>(-zn * zf / (zf - zn)), 0);
    D3DXMATRIX identity;
    Graphics::SetProjection(projection);
    Graphics::SetView(*D3DXMatrixIdentity(&identity));

    // 80 by 60, turned away on the right and tipped back, in front of the camera.
    const float yaw = 0.7f, pitch = 0.25f;
    const Vec position{6, -4, 110};
    WorldQuadCommand* q = Quad(40, 30, 0xFFFFFFFF, kSheet);
    ASSERT_NE(q, nullptr);
    q->SetRotation(yaw, pitch, 0);
    q->SetPosition(static_cast<float>(position.x), static_cast<float>(position.y),
                   static_cast<float>(position.z));
    queue_->Insert(0, RenderQueue::kWorldQuad, last_index_, 0.5f);
    DrawFrame();

    // The quad's axes in view space: the rows of its rotation (the billboard adds none under
    // an identity view).
    D3DXMATRIX r;
    D3DXMatrixRotationYawPitchRoll(&r, yaw, pitch, 0);
    const Vec ex{r(0, 0), r(0, 1), r(0, 2)}, ey{r(1, 0), r(1, 1), r(1, 2)};
    int inside = 0, outside = 0, mismatches = 0;
    for (int py = 0; py < 480; ++py) {
        for (int px = 0; px < 640; ++px) {
            // The ray through the pixel centre: view-space points (x, y, 1) scaled along it.
            const Vec d{(px / 320.0 - 1.0) / sx, (1.0 - py / 240.0) / sy, 1.0};
            // position + s ex + t ey = k d, by Cramer's rule.
            const Vec rhs = Sub(Vec{0, 0, 0}, position);
            const Vec negD{-d.x, -d.y, -d.z};
            const double det = Det(ex, ey, negD);
            const double s = Det(rhs, ey, negD) / det, t = Det(ex, rhs, negD) / det;
            const double u = (s + 40) / 80, v = (30 - t) / 60;
            const double tu = u * kTexels, tv = v * kTexels;
            auto near_edge = [](double a) { return std::fabs(a - std::round(a)) < 0.06; };
            if (near_edge(tu) || near_edge(tv)) continue;
            std::uint32_t expected = 0;
            if (u > 0 && u < 1 && v > 0 && v < 1) {
                expected = TexelColor(static_cast<int>(tu), static_cast<int>(tv)) & 0xFFFFFF;
                ++inside;
            } else {
                ++outside;
            }
            if (At(px, py) != expected && ++mismatches <= 5) {
                ADD_FAILURE() << "pixel " << px << "," << py << " is " << std::hex << At(px, py)
                              << ", expected " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(inside, 5000);
    EXPECT_GT(outside, 100000);
}

TEST_F(WorldQuadTest, BillboardsUnderTheMainCameraAndTheirDepthOrder) {
    // The main camera looks along +z with y down, so world x runs from right to left on the
    // screen: a quad at x 100 is centred on column 640 - 100. Its own axes face the camera.
    WorldQuadCommand* far_quad = Quad(30, 20, 0xFF0000FF, -1);
    ASSERT_NE(far_quad, nullptr);
    far_quad->SetPosition(100, 50, 0.8f);
    const std::int32_t far_index = last_index_;
    WorldQuadCommand* near_quad = Quad(10, 10, 0xFFFF0000, -1);
    ASSERT_NE(near_quad, nullptr);
    near_quad->SetPosition(100, 50, 0.2f);
    const std::int32_t near_index = last_index_;
    // Layer 1 draws the smallest key first: the near quad, then the far one, which the depth
    // test must keep behind it.
    queue_->Insert(1, RenderQueue::kWorldQuad, near_index, 0.2f);
    queue_->Insert(1, RenderQueue::kWorldQuad, far_index, 0.8f);
    DrawFrame();
    EXPECT_EQ(At(540, 50), 0xFF0000u);
    EXPECT_EQ(At(540 - 25, 50 + 15), 0x0000FFu);
    EXPECT_EQ(At(540 + 25, 50 - 15), 0x0000FFu);
    EXPECT_EQ(At(540 + 35, 50), 0u);
    EXPECT_EQ(At(100, 50), 0u);
}

}  // namespace
