// Loading, posing and skinning of skeletal animations.
#include "scene3d/skin_anime.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "archive/file_data.h"
#include "graphics/graphics.h"
#include "graphics/vertex_shader_constants.h"
#include "graphics/vertex_shader_table.h"
#include "save/byte_order.h"
#include "scene3d/skinning_shaders.h"

// Loads a keyframe animation, poses its tracks and hands the bone matrices to a skinning vertex
// shader. SetFrame or BlendFrames fills the current keys, BuildBoneMatrices turns them into track
// matrices and the palette, and BeginSkinning uploads that palette. The world and view matrices
// are shared by all instances, so they must be set before each BuildBoneMatrices. EndSkinning
// follows the draw whenever BeginSkinning gave 1.
D3DXMATRIX SkinWorldMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
D3DXMATRIX SkinViewMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kMatrixSize = 64;
// A node record is at least its four 32-bit fields.
constexpr std::size_t kSmallestNodeSize = 16;

float ReadFloat(const std::uint8_t* p) {
    const std::uint32_t bits = byte_order::GetU32(p);
    float f;
    // The bits are copied because reading an integer through a float pointer would break the
    // aliasing rules.
    std::memcpy(&f, &bits, 4);
    return f;
}

// A key is ten floats in a row: rotation from byte 0, scale from byte 16 and translation from byte
// 28, ending at byte 40.
AnimeKey ReadKey(const std::uint8_t* p) {
    AnimeKey k;
    k.rotation =
        D3DXQUATERNION(ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8), ReadFloat(p + 12));
    k.scale = D3DXVECTOR3(ReadFloat(p + 16), ReadFloat(p + 20), ReadFloat(p + 24));
    k.translation = D3DXVECTOR3(ReadFloat(p + 28), ReadFloat(p + 32), ReadFloat(p + 36));
    return k;
}

template <typename T>
std::unique_ptr<T[]> NewArray(std::size_t n) {
    // A count of 0 still gets one element, and a failed allocation gives null instead of throwing,
    // so Parse can take null as failure alone.
    return std::unique_ptr<T[]>(new (std::nothrow) T[n == 0 ? 1 : n]);
}

}  // namespace

// The counts go to 0 with the arrays, so the range checks of the posing methods turn every call
// away until the next load.
void SkinAnime::Release() {
    keys_.reset();
    current_.reset();
    adjustments_.reset();
    adjustment_flags_.reset();
    offsets_.reset();
    palette_.reset();
    track_matrices_.reset();
    frames_ = 0;
    tracks_count_ = 0;
    palette_count_ = 0;
    root_.ClearChildren();
}

int SkinAnime::Load(const std::string& name) {
    FileData file;
    const std::uint8_t* data = file.Load(name);
    if (!data) return 0;
    const std::size_t size = file.GetSize();
    if (size < kAnimeMagicSize || std::memcmp(data, kAnimeMagic, kAnimeMagicSize) != 0) return 0;
    // The old animation is dropped only once the magic matches, so a missing or foreign file
    // leaves it usable. A file that fails later leaves the object empty.
    Release();
    if (!Parse(data, size)) {
        Release();
        return 0;
    }
    return 1;
}

bool SkinAnime::Parse(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderSize) return false;
    const std::uint64_t frames = byte_order::GetU32(data + 16);
    const std::uint64_t tracks = byte_order::GetU32(data + 20);
    const std::uint64_t palette = byte_order::GetU32(data + 24);
    spare_count_ = byte_order::GetU32(data + 28);
    // Every count must fit the bytes there are before anything is allocated: the offsets,
    // one node record per track at the least, and the keys.
    std::uint64_t left = size - kHeaderSize;
    // Dividing what is left avoids a product that could overflow. A file of 1000 bytes has 968
    // after the header, and 968 / 64 allows at most 15 palette matrices.
    if (palette > left / kMatrixSize) return false;
    left -= palette * kMatrixSize;
    if (tracks == 0 || tracks > left / kSmallestNodeSize) return false;
    left -= tracks * kSmallestNodeSize;
    // The track count was checked for 0 above, so this divisor is never 0.
    if (frames > left / (tracks * kAnimeKeySize)) return false;

    frames_ = static_cast<int>(frames);
    tracks_count_ = static_cast<int>(tracks);
    palette_count_ = static_cast<int>(palette);
    keys_ = NewArray<AnimeKey>(frames * tracks);
    current_ = NewArray<AnimeKey>(tracks);
    adjustments_ = NewArray<AnimeKey>(tracks);
    adjustment_flags_ = NewArray<std::uint8_t>(tracks);
    offsets_ = NewArray<D3DXMATRIX>(palette);
    palette_ = NewArray<D3DXMATRIX>(palette);
    track_matrices_ = NewArray<D3DXMATRIX>(tracks);
    if (!keys_ || !current_ || !adjustments_ || !adjustment_flags_ || !offsets_ || !palette_ ||
        !track_matrices_) {
        return false;
    }
    // With the flags at 0, the adjustment keys are not read until SetAdjustment fills them.
    std::fill(adjustment_flags_.get(), adjustment_flags_.get() + tracks, 0);
    std::size_t position = kHeaderSize;
    for (int k = 0; k < palette_count_; ++k, position += kMatrixSize) {
        offsets_[k] = ReadAnimeMatrix(data + position);
        D3DXMatrixIdentity(&palette_[k]);
    }
    for (int b = 0; b < tracks_count_; ++b) D3DXMatrixIdentity(&track_matrices_[b]);

    // The hierarchy must hold exactly one node per track.
    int remaining = tracks_count_;
    const BoneRecords records{data, size, tracks_count_, palette_count_};
    position = root_.Load(records, position, &remaining, 0);
    // Position 0 can only mean failure, as the header takes the first 32 bytes. A count left over
    // means fewer nodes than tracks.
    if (position == 0 || remaining != 0) return false;
    const std::uint64_t key_count = frames * tracks;
    // The keys are checked again because node records may be longer than the 16 bytes assumed for
    // each above.
    if (key_count > (size - position) / kAnimeKeySize) return false;
    for (std::uint64_t i = 0; i < key_count; ++i, position += kAnimeKeySize) {
        keys_[i] = ReadKey(data + position);
    }
    return true;
}

// Keys lie frame after frame, so with 20 tracks frame 3 starts at key 60. A frame out of range
// keeps the previous pose.
void SkinAnime::SetFrame(int f) {
    if (f < 0 || f >= frames_) return;
    const AnimeKey* frame = keys_.get() + static_cast<std::size_t>(f) * tracks_count_;
    std::copy(frame, frame + tracks_count_, current_.get());
}

void SkinAnime::BlendFrames(int a, int b, float t) {
    if (a < 0 || a >= frames_ || b < 0 || b >= frames_) return;
    const AnimeKey* ka = keys_.get() + static_cast<std::size_t>(a) * tracks_count_;
    const AnimeKey* kb = keys_.get() + static_cast<std::size_t>(b) * tracks_count_;
    for (int i = 0; i < tracks_count_; ++i) {
        AnimeKey& out = current_[i];
        // Rotations turn along the arc between the two keys, while scale and translation move in a
        // straight line: scales 1 and 3 at t 0.25 give 1.5.
        D3DXQuaternionSlerp(&out.rotation, &ka[i].rotation, &kb[i].rotation, t);
        out.scale = ka[i].scale + (kb[i].scale - ka[i].scale) * t;
        out.translation = ka[i].translation + (kb[i].translation - ka[i].translation) * t;
    }
}

// An adjustment stays in force over later frames until it is replaced or the animation released,
// and shows at the next BuildBoneMatrices. Flags of 0 switch it off.
void SkinAnime::SetAdjustment(int track, const AnimeKey& key, std::uint8_t flags) {
    if (track < 0 || track >= tracks_count_) return;
    adjustments_[track] = key;
    adjustment_flags_[track] = flags;
}

// Builds each track's matrix as scale, then rotation, then translation; with row vectors the left
// factor acts first. The adjustments go into copies, so the current keys stay unchanged and
// repeated calls do not accumulate them.
void SkinAnime::BuildBoneMatrices() {
    for (int b = 0; b < tracks_count_; ++b) {
        const AnimeKey& key = current_[b];
        const AnimeKey& adjust = adjustments_[b];
        const std::uint8_t flags = adjustment_flags_[b];
        D3DXVECTOR3 s = key.scale;
        if (flags & kAdjustScale) {
            s = D3DXVECTOR3(s.x * adjust.scale.x, s.y * adjust.scale.y, s.z * adjust.scale.z);
        }
        D3DXMATRIX r;
        D3DXMatrixRotationQuaternion(&r, &key.rotation);
        if (flags & kAdjustRotation) {
            D3DXMATRIX extra;
            D3DXMatrixRotationQuaternion(&extra, &adjust.rotation);
            // The extra rotation is the right factor, so it acts after the key's own.
            D3DXMatrixMultiply(&r, &r, &extra);
        }
        D3DXVECTOR3 p = key.translation;
        if (flags & kAdjustTranslation) p = p + adjust.translation;
        D3DXMATRIX scaling, translation;
        D3DXMatrixScaling(&scaling, s.x, s.y, s.z);
        D3DXMatrixTranslation(&translation, p.x, p.y, p.z);
        D3DXMATRIX& m = track_matrices_[b];
        D3DXMatrixMultiply(&m, &scaling, &r);
        D3DXMatrixMultiply(&m, &m, &translation);
    }
    BuildPalette();
}

void SkinAnime::BuildPalette() {
    if (tracks_count_ == 0) return;
    D3DXMATRIX root;
    // Starting the hierarchy from world times view saves the shader a separate world and view
    // transform.
    D3DXMatrixMultiply(&root, &SkinWorldMatrix, &SkinViewMatrix);
    root_.UpdateMatrices(palette_.get(), track_matrices_.get(), offsets_.get(), root);
}

void SkinAnime::SetSkinWorld(const D3DXMATRIX& matrix) {
    SkinWorldMatrix = matrix;
}

void SkinAnime::SetSkinView(const D3DXMATRIX& matrix) {
    SkinViewMatrix = matrix;
}

int SkinAnime::BeginSkinning(DWORD vertex_format, const D3DXMATRIX& matrix,
                             const D3DXVECTOR3& light_direction, float c0_y,
                             const D3DXVECTOR4& colour1, const D3DXVECTOR4& colour2, int toon) {
    const int bones = Scene3D::SkinnedBoneCount(vertex_format);
    IDirect3DDevice8* device = Graphics::Device();
    if (bones == 0 || !device) return 0;
    // Direct3D counts stored weights here, one fewer than the bones, since the last weight is 1
    // minus the others: 3 bones give 2.
    device->SetRenderState(D3DRS_VERTEXBLEND, static_cast<DWORD>(bones - 1));
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE);
    VertexShaderTable::Set(
        Scene3D::SkinningShaderHandles[Scene3D::SkinningShaderIndex(bones, toon)]);

    const float c0[4] = {1.0f, c0_y, 0.0f, 765.01f};
    Graphics::SetVertexShaderConstant(0, c0, 1);
    D3DXVECTOR4 toward_light(-light_direction.x, -light_direction.y, -light_direction.z, 1.0f);
    D3DXVec4Normalize(&toward_light, &toward_light);
    Graphics::SetVertexShaderConstant(1, &toward_light, 1);
    D3DXMATRIX transposed;
    // Transposing puts each matrix column into one register, so the shader can get each output
    // component with a dot product.
    D3DXMatrixTranspose(&transposed, &matrix);
    Graphics::SetVertexShaderConstant(2, &transposed, 4);
    Graphics::SetVertexShaderConstant(7, &colour1, 1);
    Graphics::SetVertexShaderConstant(8, &colour2, 1);
    // The palette stops where the device's constant registers do.
    const int registers = static_cast<int>(Graphics::Caps().MaxVertexShaderConst);
    // A bone takes three registers, as the fourth column of such a matrix is constant. With 60
    // registers left there is room for 20 bones; the lower bound of 0 covers a device with too few
    // registers.
    const int room = std::max(0, (registers - kFirstPaletteRegister) / 3);
    const int count = std::min(palette_count_, room);
    for (int k = 0; k < count; ++k) {
        D3DXMatrixTranspose(&transposed, &palette_[k]);
        Graphics::SetVertexShaderConstant(static_cast<DWORD>(kFirstPaletteRegister + 3 * k),
                                          &transposed, 3);
    }
    if (!Graphics::HasHardwareVertexShaders()) {
        // The old mode is kept for EndSkinning to put back, so the two calls must come in pairs
        // and not be nested.
        device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &saved_software_processing_);
        device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, TRUE);
    }
    return 1;
}

// Undoes the blending and processing states only; the vertex shader and its constants stay set, so
// the next draw must choose its own.
void SkinAnime::EndSkinning() {
    IDirect3DDevice8* device = Graphics::Device();
    if (!device) return;
    if (!Graphics::HasHardwareVertexShaders()) {
        device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, saved_software_processing_);
    }
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
}
