// The D3DX image loaders: a picture file held in memory is decoded to 0xAARRGGBB pixels, then
// written into a surface of the device in the surface's own format.
#include <vector>

#include "platform/d3dx/image_decoder.h"
#include "platform/d3dx/pixel_store.h"
#include "platform/d3dx8.h"

namespace {

using platform::DecodedImage;

// Loads pictures from memory into Direct3D surfaces and textures, or reports only their
// properties. The public functions check their pointers, have DecodeImage produce a DecodedImage,
// and pass it to WriteImage, which converts it row by row into a locked surface. Texture creation
// runs WriteImage once per mip level, each time from the full decoded picture. FillInfo describes
// the source picture to the caller, not the surface or texture made from it.
D3DFORMAT FormatOf(const DecodedImage& image) {
    switch (image.layout) {
        case platform::ImageSourceLayout::Rgb24:
            return D3DFMT_R8G8B8;
        case platform::ImageSourceLayout::Argb32:
            return D3DFMT_A8R8G8B8;
        default:
            return D3DFMT_X8R8G8B8;
    }
}

void FillInfo(const DecodedImage& image, D3DXIMAGE_INFO* info) {
    // The loaders pass their caller's optional srcInfo straight through, so null has to be
    // accepted here.
    if (info == nullptr) return;
    info->Width = image.width;
    info->Height = image.height;
    info->Depth = 1;
    info->MipLevels = 1;
    info->Format = FormatOf(image);
    info->ResourceType = D3DRTYPE_TEXTURE;
    // The cast relies on ImageFileType using the same numbers as D3DXIMAGE_FILEFORMAT.
    info->ImageFileFormat = static_cast<D3DXIMAGE_FILEFORMAT>(image.type);
}

// Empty and inverted rectangles fail too, so WriteImage has widths and heights of at least 1 and
// cannot divide by zero when it scales.
bool ValidRect(const RECT& r, UINT width, UINT height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<UINT>(r.right) <= width && static_cast<UINT>(r.bottom) <= height;
}

// Writes the source rectangle of the image into the destination rectangle of the surface.
// Without a filter the image sits top-left, unscaled, the rest transparent black; with one it
// is scaled by point sampling. A nonzero colour key clears pixels of exactly that value.
HRESULT WriteImage(IDirect3DSurface8* surface, const RECT* dest_rect, const DecodedImage& image,
                   const RECT* src_rect, DWORD filter, D3DCOLOR color_key) {
    D3DSURFACE_DESC desc;
    HRESULT hr = surface->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    const int bytes = platform::StoreBytesPerPixel(desc.Format);
    // A size of 0 marks a format that StorePixels is not to be used with, so the call ends before
    // the surface is locked.
    if (bytes == 0) return D3DERR_INVALIDCALL;
    const RECT src = src_rect != nullptr ? *src_rect
                                         : RECT{0, 0, static_cast<LONG>(image.width),
                                                static_cast<LONG>(image.height)};
    const RECT dest = dest_rect != nullptr ? *dest_rect
                                           : RECT{0, 0, static_cast<LONG>(desc.Width),
                                                  static_cast<LONG>(desc.Height)};
    if (!ValidRect(src, image.width, image.height) || !ValidRect(dest, desc.Width, desc.Height)) {
        return D3DERR_INVALIDCALL;
    }
    const std::size_t src_w = src.right - src.left, src_h = src.bottom - src.top;
    const std::size_t dest_w = dest.right - dest.left, dest_h = dest.bottom - dest.top;
    // Only the low byte selects the filter; flags above it are ignored. Any value there other than
    // D3DX_FILTER_NONE scales, including 0 and D3DX_DEFAULT.
    const bool scale = (filter & 0xFF) != D3DX_FILTER_NONE;

    D3DLOCKED_RECT locked;
    // pBits points at the top-left corner of the locked rectangle, so the row address below adds
    // neither dest.left nor dest.top.
    hr = surface->LockRect(&locked, dest_rect, 0);
    if (FAILED(hr)) return hr;
    std::vector<std::uint32_t> row(dest_w);
    for (std::size_t y = 0; y < dest_h; ++y) {
        // Rounds down to a source row: from 4 rows to 8, row 5 reads 5 * 4 / 8 = 2. As y is below
        // dest_h, the result stays below src_h.
        const std::size_t sy = scale ? y * src_h / dest_h : y;
        for (std::size_t x = 0; x < dest_w; ++x) {
            const std::size_t sx = scale ? x * src_w / dest_w : x;
            std::uint32_t c = 0;
            // Matters only without scaling, where a destination larger than the source gets zeros
            // outside the picture.
            if (sx < src_w && sy < src_h) {
                c = image.pixels[(src.top + sy) * image.width + src.left + sx];
                // The comparison includes alpha and happens before conversion to the surface
                // format. Key 0xFF00FF00 clears opaque green, while 0x0000FF00 does not match it.
                // A key of 0 turns this off.
                if (color_key != 0 && c == color_key) c = 0;
            }
            row[x] = c;
        }
        platform::StorePixels(desc.Format, row.data(), static_cast<int>(dest_w),
                              static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
    }
    return surface->UnlockRect();
}

}  // namespace

// Asks DecodeImage for the header only, so no pixels are needed. Unlike in the loaders, info is
// required here.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
    if (data == nullptr || info == nullptr) return D3DERR_INVALIDCALL;
    DecodedImage image;
    if (!platform::DecodeImage(data, size, true, &image)) return D3DXERR_INVALIDDATA;
    FillInfo(image, info);
    return D3D_OK;
}

// The palette argument is ignored. srcInfo is written only after the surface has been filled
// successfully.
HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface8* surface, const PALETTEENTRY*,
                                        const RECT* destRect, const void* data, UINT size,
                                        const RECT* srcRect, DWORD filter, D3DCOLOR colorKey,
                                        D3DXIMAGE_INFO* srcInfo) {
    if (surface == nullptr || data == nullptr) return D3DERR_INVALIDCALL;
    DecodedImage image;
    if (!platform::DecodeImage(data, size, false, &image)) return D3DXERR_INVALIDDATA;
    const HRESULT hr = WriteImage(surface, destRect, image, srcRect, filter, colorKey);
    if (SUCCEEDED(hr)) FillInfo(image, srcInfo);
    return hr;
}

HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) {
    if (device == nullptr || texture == nullptr) return D3DERR_INVALIDCALL;
    if (width == 0 || width == D3DX_DEFAULT) width = 1;
    if (height == 0 || height == D3DX_DEFAULT) height = 1;
    // 0 asks CreateTexture for the full mip chain down to 1x1.
    if (mipLevels == D3DX_DEFAULT) mipLevels = 0;
    return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture);
}

// The mip filter and palette arguments are ignored. The caller's texture pointer is set only on
// success and then owns the one reference.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                            PALETTEENTRY*, IDirect3DTexture8** texture) {
    if (device == nullptr || data == nullptr || texture == nullptr) return D3DERR_INVALIDCALL;
    DecodedImage image;
    if (!platform::DecodeImage(data, size, false, &image)) return D3DXERR_INVALIDDATA;
    // Resolved here because D3DXCreateTexture would turn the same values into a size of 1.
    if (width == 0 || width == D3DX_DEFAULT) width = image.width;
    if (height == 0 || height == D3DX_DEFAULT) height = image.height;
    if (format == D3DFMT_UNKNOWN) {
        // A colour key needs an alpha channel even for an opaque picture, since keyed pixels
        // become transparent black.
        const bool alpha = FormatOf(image) == D3DFMT_A8R8G8B8 || colorKey != 0;
        format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    }
    IDirect3DTexture8* made = nullptr;
    HRESULT hr = D3DXCreateTexture(device, width, height, mipLevels, usage, format, pool, &made);
    if (FAILED(hr)) return hr;
    // Level 0 as the filter says; smaller levels are the picture scaled down.
    const DWORD levels = made->GetLevelCount();
    for (DWORD level = 0; level < levels && SUCCEEDED(hr); ++level) {
        IDirect3DSurface8* surface = nullptr;
        hr = made->GetSurfaceLevel(level, &surface);
        if (FAILED(hr)) break;
        // Smaller levels must scale whatever the caller's filter: D3DX_FILTER_NONE would copy just
        // the picture's top-left corner. From a 64-pixel-wide picture, column 5 of a 16-wide level
        // reads source column 20.
        hr = WriteImage(surface, nullptr, image, nullptr, level == 0 ? filter : D3DX_FILTER_POINT,
                        colorKey);
        // GetSurfaceLevel added a reference, which is dropped even if the write failed; hr then
        // ends the loop.
        surface->Release();
    }
    if (FAILED(hr)) {
        // A partly filled texture is destroyed rather than handed out.
        made->Release();
        return hr;
    }
    FillInfo(image, srcInfo);
    *texture = made;
    return D3D_OK;
}
