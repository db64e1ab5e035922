// A skeletal animation read from a "QUARLEN_3D_ANIME" file: per-frame keys for every track, the
// palette's offset matrices and the bone hierarchy. A frame or a blend of two becomes the pose,
// the pose becomes track matrices and the palette of skinning matrices, and BeginSkinning loads
// the palette and the other constants of the skinning vertex shaders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/d3dx8.h"
#include "scene3d/anime_key.h"
#include "scene3d/bone_node.h"

inline constexpr char kAnimeMagic[] = "QUARLEN_3D_ANIME";
inline constexpr int kAnimeMagicSize = 16;

// Bits of a track's adjustment flags: the adjustment key's rotation, scale and translation
// are applied on top of the pose.
enum AnimeAdjustment : std::uint8_t {
    kAdjustRotation = 1,
    kAdjustScale = 2,
    kAdjustTranslation = 4,
};

class SkinAnime {
  public:
    // Skinning matrix k takes the three constant registers from kFirstPaletteRegister + 3k.
    static constexpr int kFirstPaletteRegister = 9;

    SkinAnime() = default;
    SkinAnime(const SkinAnime&) = delete;
    SkinAnime& operator=(const SkinAnime&) = delete;
    virtual ~SkinAnime() { Release(); }

    // Frees every array; no frames, tracks or palette entries.
    virtual void Release();
    // 1 when loaded. A missing file or a wrong magic gives 0 and changes nothing; any other
    // damage (a count, length or index that does not fit the data) gives 0 and leaves the
    // animation empty.
    virtual int Load(const std::string& name);
    // The pose becomes frame f; nothing for a frame that does not exist.
    virtual void SetFrame(int f);
    // The pose becomes frames a and b blended at t (slerp of the rotations, linear otherwise);
    // nothing unless both frames exist.
    virtual void BlendFrames(int a, int b, float t);
    // Track matrices from the pose (scale x rotation x translation), then BuildPalette.
    virtual void BuildBoneMatrices();
    // Palette from the hierarchy under SkinWorldMatrix x SkinViewMatrix.
    virtual void BuildPalette();

    static void SetSkinWorld(const D3DXMATRIX& matrix);
    static void SetSkinView(const D3DXMATRIX& matrix);

    // Render states, the shader of the vertex format's bone count (toon 1: the toon shaders)
    // and the constants: c0 (1, c0_y, 0, 765.01), c1 the reversed light direction, c2-c5 the
    // matrix transposed, c7 and c8 the colours, then the palette as far as the device has
    // registers. 0, with nothing set, for a vertex format that is not a skinned one.
    int BeginSkinning(DWORD vertex_format, const D3DXMATRIX& matrix,
                      const D3DXVECTOR3& light_direction, float c0_y, const D3DXVECTOR4& colour1,
                      const D3DXVECTOR4& colour2, int toon);
    void EndSkinning();

    // Not filled from the file: per-track changes BuildBoneMatrices applies under the flags.
    void SetAdjustment(int track, const AnimeKey& key, std::uint8_t flags);

    int FrameCount() const { return frames_; }
    int TrackCount() const { return tracks_count_; }
    int PaletteCount() const { return palette_count_; }
    std::uint32_t SpareCount() const { return spare_count_; }
    const BoneNode& Root() const { return root_; }
    const AnimeKey& CurrentKey(int track) const { return current_[track]; }
    const D3DXMATRIX& TrackMatrix(int track) const { return track_matrices_[track]; }
    const D3DXMATRIX& Palette(int k) const { return palette_[k]; }

  private:
    // Fills the animation from a file image whose magic has been checked; false when damaged.
    bool Parse(const std::uint8_t* data, std::size_t size);

    std::unique_ptr<AnimeKey[]> keys_;
    std::unique_ptr<AnimeKey[]> current_;
    std::unique_ptr<AnimeKey[]> adjustments_;
    std::unique_ptr<std::uint8_t[]> adjustment_flags_;
    std::unique_ptr<D3DXMATRIX[]> offsets_;
    std::unique_ptr<D3DXMATRIX[]> palette_;
    std::unique_ptr<D3DXMATRIX[]> track_matrices_;
    int frames_ = 0;
    int tracks_count_ = 0;
    std::uint32_t spare_count_ = 0;
    int palette_count_ = 0;
    BoneNode root_;
    DWORD saved_software_processing_ = 0;
};

// The two matrices the palette is built under.
extern D3DXMATRIX SkinWorldMatrix;
extern D3DXMATRIX SkinViewMatrix;
