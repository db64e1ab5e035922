// The picture of one sheet: a picture file loaded into one texture when it is smaller than the
// tile size both ways, otherwise cut into whole tiles of the tile size. Drawing copies a
// rectangle of the image 1:1 onto the screen across the tiles it touches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render2d/draw_command.h"

// The texture format types pictures and sheet textures are made in: A8R8G8B8, or A1R5G5B5 where
// the adapter lacks it.
inline constexpr int kPictureTextureType = 2;
inline constexpr int kFallbackTextureType = 5;

// One process-wide tile size for every tiled picture: 256 x 256 until the render queue sets it
// to the device's largest texture size.
void SetTileSize(int width, int height);
int TileWidth();
int TileHeight();

class TiledPicture {
  public:
    TiledPicture();
    ~TiledPicture();
    TiledPicture(const TiledPicture&) = delete;
    TiledPicture& operator=(const TiledPicture&) = delete;

    // 1, or 0: a missing file keeps the content; an unreadable image or a failed texture
    // leaves the picture without tiles.
    int Load(const std::string& name);
    // Clipped to the image and to the screen; pictures are never scaled, so the destination
    // size is not used.
    void Draw(int dest_x, int dest_y, float z, int dest_w, int dest_h, int screen_w, int screen_h,
              int src_x, int src_y, int src_w, int src_h, int a, int r, int g, int b);
    // Deletes every tile; the sizes stay.
    void Release();
    // Forgets the tiles without deleting them (their table is being emptied).
    void Forget();

    void Size(int* width, int* height) const;
    int ImageWidth() const { return image_width_; }
    int ImageHeight() const { return image_height_; }
    int TilesAcross() const { return tiles_across_; }
    int TilesDown() const { return tiles_down_; }
    int IsTiled() const { return tiled_; }
    const std::vector<int>& Tiles() const { return tiles_; }

  private:
    int LoadSingle(const std::uint8_t* data, std::uint32_t size, int type);
    int LoadTiled(const std::uint8_t* data, std::uint32_t size, int type, D3DFORMAT format);

    int texture_width_ = 0;
    int texture_height_ = 0;
    int image_width_ = 0;
    int image_height_ = 0;
    int tiles_across_ = 0;
    int tiles_down_ = 0;
    std::vector<int> tiles_;
    int tiled_ = 0;
    QuadVertex quad_[4];
};
