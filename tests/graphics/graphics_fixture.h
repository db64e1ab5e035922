// The device module made as the game makes it (windowed, 640x480, D16), with helpers to draw
// a 2D quad the way the draw commands do and to capture the presented frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/graphics.h"
#include "graphics/render_state_lists.h"
#include "platform/d3d8_hooks.h"

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

class GraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SetDeviceTestHooks(Hooks());
        platform::SetFrameCaptureHook([this](const std::uint32_t* px, int w, int h, int pitch) {
            frame_.assign(static_cast<size_t>(w) * h, 0);
            for (int y = 0; y < h; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    reinterpret_cast<const std::uint8_t*>(px) + y * pitch);
                for (int x = 0; x < w; ++x) frame_[y * w + x] = row[x];
            }
            ++frames_;
        });
        ASSERT_EQ(Graphics::Create(nullptr, 3, 640, 480, D3DFMT_R5G6B5, D3DFMT_D16), 0)
            << Graphics::LastError();
    }
    void TearDown() override {
        Graphics::Destroy();
        platform::SetDeviceTestHooks({});
        platform::SetFrameCaptureHook({});
    }
    virtual platform::DeviceTestHooks Hooks() { return {}; }

    // A quad of whole pixels at (x, y), texture mapped 1:1 from the top-left texel of a texture
    // of tw x th texels, drawn with the 2D lists and alpha blending.
    static void DrawPicture(int x, int y, int w, int h, int tw, int th, D3DCOLOR color) {
        using namespace Graphics;
        ApplyRenderStates(RenderStates2D, 9);
        ApplyTextureStageStates(0, StageStates2D, 6);
        ApplyTextureStageStates(0, QuadStageStates, 4);
        ApplyRenderStates(BlendStates[1], 4);
        Device()->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
        const float u = static_cast<float>(w) / tw, v = static_cast<float>(h) / th;
        const ScreenVertex quad[4] = {{l, t, 0.5f, 1, color, 0, 0},
                                      {r, t, 0.5f, 1, color, u, 0},
                                      {l, b, 0.5f, 1, color, 0, v},
                                      {r, b, 0.5f, 1, color, u, v}};
        Device()->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, QuadIndices, D3DFMT_INDEX16,
                                         quad, sizeof(ScreenVertex));
    }

    std::uint32_t At(int x, int y) const { return frame_[y * 640 + x]; }

    std::vector<std::uint32_t> frame_;
    int frames_ = 0;
};
