// Loading pictures into one texture or whole tiles, and 1:1 drawing across the tiles.
#include "render2d/tiled_picture.h"

#include <algorithm>

#include "archive/file_data.h"
#include "frame/shared_helpers.h"
#include "graphics/graphics.h"
#include "graphics/render_state_lists.h"
#include "graphics/texture_format_table.h"
#include "graphics/texture_table.h"
#include "platform/d3dx8.h"

namespace {

// Shared by all pictures, and read both when loading and when drawing.
int tile_width = 256;
int tile_height = 256;

// The whole-image surface of a tiled load: refuse images whose tile grid would need more than
// 2^26 pixels (256 MiB at 32 bits) instead of asking the device for it.
constexpr std::int64_t kMaxTiledPixels = std::int64_t{1} << 26;

// Takes the pointer by reference and nulls it, so a second call on the same variable does nothing.
void ReleaseSurface(IDirect3DSurface8*& surface) {
    if (surface) surface->Release();
    surface = nullptr;
}

}  // namespace

// Draw uses the current tile size for tiled pictures, not the one they were loaded with, so set it
// before loading and keep it while such pictures are in use.
void SetTileSize(int width, int height) {
    tile_width = width;
    tile_height = height;
}

int TileWidth() {
    return tile_width;
}

int TileHeight() {
    return tile_height;
}

TiledPicture::TiledPicture() {
    for (QuadVertex& v : quad_) v = QuadVertex{0, 0, 0, 1.0f, 0, 0, 0};
}

TiledPicture::~TiledPicture() {
    Release();
}

// The size fields keep their old values; the empty tile list is what stops Draw afterwards.
void TiledPicture::Release() {
    for (int handle : tiles_) TextureTable::Delete(handle);
    tiles_.clear();
    tiled_ = 0;
}

// Unlike Release, this drops the handles without deleting their textures, so neither a later
// Release nor the destructor touches them. The caller must have dealt with the textures some other
// way.
void TiledPicture::Forget() {
    tiles_.clear();
    tiled_ = 0;
}

// Reports the texture area, not the image: a 300 x 200 picture in 256 x 256 tiles gives 512 x 256.
void TiledPicture::Size(int* width, int* height) const {
    if (width) *width = texture_width_;
    if (height) *height = texture_height_;
}

int TiledPicture::Load(const std::string& name) {
    FileData file;
    const std::uint8_t* data = file.Load(name);
    if (!data) return 0;
    const std::uint32_t size = file.GetSize();
    // The old picture goes only once the new file's data is there: a file that cannot be read
    // leaves it usable, while a failure after this point leaves the object empty.
    Release();
    const int type =
        IsTextureTypeSupported(kPictureTextureType) ? kPictureTextureType : kFallbackTextureType;
    D3DXIMAGE_INFO info{};
    if (FAILED(D3DXGetImageInfoFromFileInMemory(data, size, &info))) return 0;
    const int tw = tile_width;
    const int th = tile_height;
    if (tw <= 0 || th <= 0) return 0;
    image_width_ = static_cast<int>(info.Width);
    image_height_ = static_cast<int>(info.Height);
    // Rounded up so that a partly filled last tile counts: 300 pixels at 256 per tile give (300 +
    // 255) / 256 = 2.
    tiles_across_ = (image_width_ + tw - 1) / tw;
    tiles_down_ = (image_height_ + th - 1) / th;
    // Both sides must be strictly smaller than a tile. A 256 x 100 image with 256 x 256 tiles
    // takes the tiled path, with a grid of one.
    if (image_width_ < tw && image_height_ < th) return LoadSingle(data, size, type);
    return LoadTiled(data, size, type, TextureFormatTable[type].format);
}

int TiledPicture::LoadSingle(const std::uint8_t* data, std::uint32_t size, int type) {
    const int handle = TextureTable::CreateFromMemory(type, data, size, D3DPOOL_MANAGED);
    if (handle < 0) return 0;
    tiles_.push_back(handle);
    // Draw takes this size as the size of the only tile and divides by it for texture coordinates,
    // so it must be the real surface size, not the image's.
    TextureTable::SurfaceSize(handle, &texture_width_, &texture_height_);
    tiled_ = 0;
    return 1;
}

int TiledPicture::LoadTiled(const std::uint8_t* data, std::uint32_t size, int type,
                            D3DFORMAT format) {
    IDirect3DDevice8* device = Graphics::Device();
    const int tw = tile_width;
    const int th = tile_height;
    const std::int64_t surface_w = std::int64_t{tiles_across_} * tw;
    const std::int64_t surface_h = std::int64_t{tiles_down_} * th;
    // The sides are 64-bit, so the product is compared before anything can be cut to 32 bits. A
    // grid of 8192 x 8192 is exactly 2^26 pixels and still passes.
    if (!device || surface_w * surface_h > kMaxTiledPixels) return 0;
    IDirect3DSurface8* image = nullptr;
    // Covers the whole grid, not just the image, so that edge tiles can be copied at full size. It
    // shares the tiles' format because CopyRects does not convert between formats.
    if (FAILED(device->CreateImageSurface(static_cast<UINT>(surface_w),
                                          static_cast<UINT>(surface_h), format, &image))) {
        return 0;
    }
    // Without a filter the image is not stretched to the larger surface; it keeps its pixel size
    // in the top-left corner.
    if (FAILED(D3DXLoadSurfaceFromFileInMemory(image, nullptr, nullptr, data, size, nullptr,
                                               D3DX_FILTER_NONE, 0, nullptr))) {
        ReleaseSurface(image);
        return 0;
    }
    texture_width_ = static_cast<int>(surface_w);
    texture_height_ = static_cast<int>(surface_h);
    // Tiles are appended row by row, which is the order Draw's row * tiles_across_ + column index
    // relies on.
    for (int row = 0; row < tiles_down_; ++row) {
        for (int column = 0; column < tiles_across_; ++column) {
            const int handle = TextureTable::Create(type, tw, th, 0, D3DPOOL_MANAGED);
            if (handle < 0) {
                ReleaseSurface(image);
                // Deletes the tiles made so far, so a failed load never leaves a partial grid
                // behind.
                Release();
                return 0;
            }
            tiles_.push_back(handle);
            IDirect3DSurface8* tile = TextureTable::Surface(handle);
            const RECT rect{column * tw, row * th, column * tw + tw, row * th + th};
            const POINT corner{0, 0};
            const bool copied =
                tile && SUCCEEDED(device->CopyRects(image, &rect, 1, tile, &corner));
            // The tile's surface reference is given back before the result is looked at, so both
            // outcomes release it.
            ReleaseSurface(tile);
            if (!copied) {
                ReleaseSurface(image);
                Release();
                return 0;
            }
        }
    }
    ReleaseSurface(image);
    tiled_ = 1;
    return 1;
}

// Sets only the texture of stage 0; the vertex format, blending and other render states must
// already be in place. The two unnamed parameters are ignored.
void TiledPicture::Draw(int dest_x, int dest_y, float z, int, int, int screen_w, int screen_h,
                        int src_x, int src_y, int src_w, int src_h, int a, int r, int g, int b) {
    std::int32_t sx = src_x, sy = src_y, dx = dest_x, dy = dest_y, w = src_w, h = src_h;
    if (!ClipBlitRect(sx, sy, dx, dy, w, h, image_width_, image_height_, screen_w, screen_h)) {
        return;
    }
    // Visible parts that do not overlap leave nothing to draw.
    if (w <= 0 || h <= 0 || tiles_.empty()) return;
    IDirect3DDevice8* device = Graphics::Device();
    if (!device) return;
    const D3DCOLOR color = PackColor(a, r, g, b);
    for (QuadVertex& v : quad_) {
        v.z = z;
        v.color = color;
    }
    // A single texture is handled as a grid whose tile is the whole texture, so the loops below
    // serve both cases.
    const int tw = tiled_ ? tile_width : texture_width_;
    const int th = tiled_ ? tile_height : texture_height_;
    if (tw <= 0 || th <= 0) return;
    const int c0 = sx / tw;
    // The end column is exclusive and rounded up. With sx 200, w 100 and 256-pixel tiles, c0 is 0
    // and c1 is 555 / 256 = 2, so columns 0 and 1 are drawn.
    const int c1 = static_cast<int>((std::int64_t{sx} + w + tw - 1) / tw);
    const int r0 = sy / th;
    const int r1 = static_cast<int>((std::int64_t{sy} + h + th - 1) / th);
    const float ftw = static_cast<float>(tw);
    const float fth = static_cast<float>(th);
    for (int row = r0; row < r1; ++row) {
        const int ty = row * th;
        const int ys0 = std::max(sy, ty);
        const int ys1 = ty + th < sy + h ? ty + th : sy + h;
        // Direct3D 8 puts pixel centres at whole coordinates but texel centres at halves; the
        // half-pixel shift lines them up, and without it filtering would blur the 1:1 picture.
        const float yd0 = static_cast<float>(dy + (ys0 - sy)) - 0.5f;
        const float yd1 = static_cast<float>(dy + (ys1 - sy)) - 0.5f;
        const float vt = static_cast<float>(ys0 - ty) / fth;
        const float vb = static_cast<float>(ys1 - ty) / fth;
        for (int column = c0; column < c1; ++column) {
            const std::size_t tile = static_cast<std::size_t>(row) * tiles_across_ + column;
            if (tile >= tiles_.size()) continue;
            TextureTable::SetToStage(tiles_[tile], 0);
            const int tx = column * tw;
            // The part of the source inside this column. For sx 200 and w 100, column 0 covers 200
            // to 256 (u 0.78125 to 1) and lands at dx to dx + 56; column 1 covers 256 to 300 (u 0
            // to 0.171875) and follows directly up to dx + 100.
            const int xs0 = std::max(sx, tx);
            const int xs1 = tx + tw < sx + w ? tx + tw : sx + w;
            const float xd0 = static_cast<float>(dx + (xs0 - sx)) - 0.5f;
            const float xd1 = static_cast<float>(dx + (xs1 - sx)) - 0.5f;
            const float ul = static_cast<float>(xs0 - tx) / ftw;
            const float ur = static_cast<float>(xs1 - tx) / ftw;
            quad_[0].x = xd0, quad_[0].y = yd0, quad_[0].u = ul, quad_[0].v = vt;
            quad_[1].x = xd1, quad_[1].y = yd0, quad_[1].u = ur, quad_[1].v = vt;
            quad_[2].x = xd0, quad_[2].y = yd1, quad_[2].u = ul, quad_[2].v = vb;
            quad_[3].x = xd1, quad_[3].y = yd1, quad_[3].u = ur, quad_[3].v = vb;
            // The call has consumed the vertices by the time it returns, so quad_ can be
            // overwritten for the next tile.
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, Graphics::QuadIndices,
                                           D3DFMT_INDEX16, quad_, sizeof(QuadVertex));
        }
    }
}
