// Transformed vertices in perspective: texture coordinates and colours follow the surface, not
// the screen, as Direct3D interpolates them (linear in 1/w).
#include <gtest/gtest.h>

#include <cmath>

#include "d3d8_test_device.h"

namespace {

using d3d8test::DeviceTest;

constexpr int kTexels = 8;
constexpr D3DCOLOR kTexelColors[kTexels] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                                            0xFF00FFFF, 0xFFFF00FF, 0xFF808080, 0xFFFFFFFF};

// x' = x, y' = y, z' = z / 2, w = z: the depth z / w stays 0.5 and w is the distance.
D3DMATRIX DepthIsW() {
    D3DMATRIX m{};
    m._11 = 1.0f;
    m._22 = 1.0f;
    m._33 = 0.5f;
    m._34 = 1.0f;
    return m;
}

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

class PerspectiveTest : public DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        const D3DMATRIX identity = Identity(), projection = DepthIsW();
        device_->SetTransform(D3DTS_WORLD, &identity);
        device_->SetTransform(D3DTS_VIEW, &identity);
        device_->SetTransform(D3DTS_PROJECTION, &projection);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    }
};

// A quad whose left edge is at distance 1 and its right edge at distance 3 fills the screen;
// its surface parameter s (0 left, 1 right) under the column with clip x n is (1 + n) / (4 - 2n),
// not the screen fraction.
double SurfaceParameter(int column) {
    const double n = column / 320.0 - 1.0;
    return (1.0 + n) / (4.0 - 2.0 * n);
}

TEST_F(PerspectiveTest, TextureCoordinatesFollowTheTiltedSurface) {
    struct V {
        float x, y, z, u, v;
    };
    IDirect3DTexture8* texture =
        MakeTexture(kTexels, 1, [](UINT x, UINT) { return kTexelColors[x]; });
    ASSERT_NE(texture, nullptr);
    device_->SetTexture(0, texture);
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
    const V quad[4] = {{-1, 1, 1, 0, 0}, {3, 3, 3, 1, 0}, {-1, -1, 1, 0, 1}, {3, -3, 3, 1, 1}};
    ASSERT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, d3d8test::kQuadIndices,
                                              D3DFMT_INDEX16, quad, sizeof(V)),
              D3D_OK);
    const auto bb = BackBuffer();
    int checked = 0;
    for (int x = 8; x < 632; x += 16) {
        const double texel = SurfaceParameter(x) * kTexels;
        if (std::fabs(texel - std::round(texel)) < 0.05) continue;  // on a texel edge
        const D3DCOLOR expected = kTexelColors[static_cast<int>(texel)];
        for (int y : {60, 240, 420}) EXPECT_EQ(bb[y * 640 + x], expected) << x << "," << y;
        ++checked;
    }
    EXPECT_GT(checked, 30);
    device_->SetTexture(0, nullptr);
    texture->Release();
}

TEST_F(PerspectiveTest, ColoursFollowTheTiltedSurface) {
    struct V {
        float x, y, z;
        D3DCOLOR c;
    };
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // Red from black at the near edge to full at the far one.
    const V quad[4] = {{-1, 1, 1, 0xFF000000},
                       {3, 3, 3, 0xFFFF0000},
                       {-1, -1, 1, 0xFF000000},
                       {3, -3, 3, 0xFFFF0000}};
    device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, d3d8test::kQuadIndices,
                                    D3DFMT_INDEX16, quad, sizeof(V));
    const auto bb = BackBuffer();
    for (int x : {40, 200, 320, 480, 600}) {
        const int red = static_cast<int>(std::lround(SurfaceParameter(x) * 255.0));
        const int got = static_cast<int>((bb[240 * 640 + x] >> 16) & 255);
        EXPECT_NEAR(got, red, 1) << x;
    }
}

}  // namespace
