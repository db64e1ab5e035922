// The device as the game makes it (windowed, 640x480, D16) with the render queue initialised on
// it, a private folder of picture and cut files, and frames drawn through the queue and
// captured as presented.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_manager.h"
#include "graphics/graphics.h"
#include "platform/d3d8_hooks.h"
#include "platform/host_seam_files.h"
#include "render2d/render_modules.h"
#include "render2d/render_queue.h"
#include "support/bmp_writer.h"

namespace render_test {

using Bytes = std::vector<std::uint8_t>;

using test_support::Bmp24;

struct CutRecord {
    std::uint16_t x, y, w, h;
    std::int16_t origin_x, origin_y;
};

// A cut file with the given count field and records.
inline Bytes CutFile(std::int32_t count, const std::vector<CutRecord>& records) {
    // The 16 magic bytes come first, then the 4-byte count, then 12 bytes per record. The count is
    // written as passed and not compared with records.size(), so a test can build a file whose
    // count disagrees with its contents.
    Bytes b(kTexCutMagic, kTexCutMagic + 16);
    auto put16 = [&](std::uint16_t v) {
        b.push_back(v & 255);
        b.push_back(v >> 8);
    };
    const auto c = static_cast<std::uint32_t>(count);
    // Lowest byte first. The shifts work on the unsigned copy, so a negative count keeps its bit
    // pattern: -1 is written as FF FF FF FF.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(c >> (8 * i)));
    for (const CutRecord& r : records) {
        put16(r.x);
        put16(r.y);
        put16(r.w);
        put16(r.h);
        // Negative origins keep their 16-bit pattern: -2 becomes 0xFFFE and is stored as FE FF.
        put16(static_cast<std::uint16_t>(r.origin_x));
        put16(static_cast<std::uint16_t>(r.origin_y));
    }
    return b;
}

// 0xRRGGBB of a captured pixel.
inline std::uint32_t Rgb(std::uint32_t pixel) {
    return pixel & 0xFFFFFF;
}

// Every channel within tolerance.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    // Compares the three low bytes and ignores the top one. The tolerance is inclusive: 0x102030
    // against 0x102033 passes with 3 and fails with 2.
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

}  // namespace render_test

class RenderTest : public ::testing::Test {
  protected:
    // Both hooks are installed before Graphics::Create, so they are in place while the device is
    // made. Hooks() is called from here and not from a constructor, so a derived fixture's
    // override takes effect.
    void SetUp() override {
        char pattern[] = "/tmp/velmora_render_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        platform::SetHostExecutableFolder(root_);
        ClearArchives();
        platform::SetDeviceTestHooks(Hooks());
        platform::SetFrameCaptureHook([this](const std::uint32_t* px, int w, int h, int pitch) {
            // The pitch counts bytes and may exceed w * 4, so rows are found through a byte
            // pointer and copied without their padding. Pixel (x, y) then sits at y * w + x.
            frame_.assign(static_cast<std::size_t>(w) * h, 0);
            for (int y = 0; y < h; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    reinterpret_cast<const std::uint8_t*>(px) + y * pitch);
                for (int x = 0; x < w; ++x) frame_[y * w + x] = row[x];
            }
        });
        ASSERT_EQ(Graphics::Create(nullptr, 3, 640, 480, D3DFMT_R5G6B5, D3DFMT_D16), 0)
            << Graphics::LastError();
        queue_ = GetRenderQueue();
        ASSERT_EQ(queue_->Init(0x8000), 1);
        for (int s = 0; s < RenderQueue::kSheetCount; ++s) queue_->ClearCuts(s);
        queue_->Reset();
    }

    void TearDown() override {
        queue_->Reset();
        Graphics::Destroy();
        // The capture hook holds this fixture's pointer, so it has to be replaced before the
        // fixture is destroyed.
        platform::SetDeviceTestHooks({});
        platform::SetFrameCaptureHook({});
        platform::SetHostExecutableFolder("");
        std::filesystem::remove_all(root_);
    }

    virtual DWORD MaxTextureSize() { return 2048; }
    virtual platform::DeviceTestHooks Hooks() {
        platform::DeviceTestHooks hooks;
        hooks.maxTextureSize = MaxTextureSize();
        return hooks;
    }

    void Put(const std::string& name, const render_test::Bytes& bytes) {
        std::ofstream(root_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    // Draws what the tasks queued as the frame does, then starts the next frame's queue.
    void DrawFrame() {
        // A failed ASSERT here leaves DrawFrame only; the calling test runs on with the previously
        // captured frame_.
        ASSERT_GE(Graphics::BeginFrame(0, 0, 0), 0);
        RenderModules::DrawAll();
        Graphics::EndFrame();
        RenderModules::UpdateAll();
    }

    // Assumes a captured frame 640 pixels wide; frame_ is empty until the first capture.
    std::uint32_t At(int x, int y) const { return render_test::Rgb(frame_[y * 640 + x]); }

    std::string root_;
    RenderQueue* queue_ = nullptr;
    std::vector<std::uint32_t> frame_;
};
