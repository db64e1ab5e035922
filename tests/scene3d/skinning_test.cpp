// Start-up of the 3D layer (the eight skinning shaders, the release callback) and the
// registers and states BeginSkinning and EndSkinning set.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "anime_file_writer.h"
#include "graphics/camera_table.h"
#include "graphics/vertex_shader_table.h"
#include "platform/d3d8_hooks.h"
#include "scene3d/light_table.h"
#include "scene3d/object3d_table.h"
#include "scene3d/scene3d.h"
#include "scene3d/skin_anime.h"
#include "scene3d/skinning_shaders.h"
#include "scene3d_test_device.h"
#include "scene3d_test_folder.h"

namespace {

using scene3d_test::AnimeContents;
using scene3d_test::AnimeWriter;
using scene3d_test::NodeContents;

// A shader token stream the device takes: version 1.1, one instruction word, the end token.
std::vector<std::uint8_t> ShaderFile() {
    std::vector<std::uint8_t> b;
    for (std::uint32_t token : {0xFFFE0101u, 0x00000001u, 0x0000FFFFu}) {
        // Low byte first: 0xFFFE0101 becomes 01 01 FE FF. Three tokens make a file of 12 bytes.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(token >> (8 * i)));
    }
    return b;
}

// Its methods do nothing because the test that adds it asks only whether the table still holds it.
class NullObject : public Object3D {
  public:
    void Draw() override {}
    void Prepare() override {}
    void PrepareShaded() override {}
    DWORD VertexFormat() override { return 0; }
    int PrepareSkinned() override { return 0; }
};

class Scene3DStartUp : public Scene3DDeviceTest {
  protected:
    // Has to run before Scene3D::Init, which loads the shaders from these files.
    void PutShaders() {
        for (const char* name : Scene3D::SkinningShaderNames) folder_.Put(name, ShaderFile());
    }
    // Direct3D 8 keeps either a vertex format code or a shader handle here, so the tests compare
    // the result with both kinds.
    DWORD Shader() {
        DWORD h = 0;
        device()->GetVertexShader(&h);
        return h;
    }
    scene3d_test::TestFolder folder_;
};

TEST_F(Scene3DStartUp, DeclarationsListTheInputRegistersInOrder) {
    const DWORD stream = D3DVSD_STREAM(0), position = D3DVSD_REG(0, D3DVSDT_FLOAT3),
                indices = D3DVSD_REG(2, D3DVSDT_D3DCOLOR), normal = D3DVSD_REG(3, D3DVSDT_FLOAT3),
                uv = D3DVSD_REG(4, D3DVSDT_FLOAT2), end = D3DVSD_END();
    // A single bone needs no weight, so register 1 is absent, yet the indices stay in register 2
    // and the normal in 3. Zeros fill the array after the end token.
    const std::array<DWORD, 10> one = {stream, position, indices, normal, uv, end, 0, 0, 0, 0};
    // A vertex with n bones carries n - 1 weights, so the entry for n is at n - 2: two bones take
    // one float, four take three.
    const DWORD weights[3] = {D3DVSDT_FLOAT1, D3DVSDT_FLOAT2, D3DVSDT_FLOAT3};
    for (int toon = 0; toon < 2; ++toon) {
        EXPECT_EQ(Scene3D::SkinningShaderDecls[toon * 4], one);
        for (int bones = 2; bones <= 4; ++bones) {
            const std::array<DWORD, 10> many = {
                stream, position, D3DVSD_REG(1, weights[bones - 2]), indices, normal, uv, end, 0,
                0,      0};
            // The four plain declarations come first and the four toon ones after them. Toon with
            // three bones is 4 + 3 - 1 = 6.
            EXPECT_EQ(Scene3D::SkinningShaderDecls[toon * 4 + bones - 1], many) << bones;
        }
    }
}

TEST_F(Scene3DStartUp, ValidFilesGiveEightShadersAndSetNone) {
    PutShaders();
    // A known vertex format is set first, so that the last check can tell whether Init left a
    // shader of its own selected.
    device()->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    Scene3D::Init();
    std::set<int> handles;
    for (int h : Scene3D::SkinningShaderHandles) {
        EXPECT_NE(VertexShaderTable::Get(h), nullptr);
        handles.insert(h);
    }
    // A set drops duplicates, so eight entries mean that no two shaders share a handle.
    EXPECT_EQ(handles.size(), 8u);
    EXPECT_EQ(Shader(), DWORD{D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1});
}

TEST_F(Scene3DStartUp, MissingOrGarbageFilesLeaveTheirHandlesAtMinusOne) {
    PutShaders();
    folder_.Remove(Scene3D::SkinningShaderNames[2]);
    // Twelve bytes, as long as a valid file, so it is the content that must give it away.
    folder_.Put(Scene3D::SkinningShaderNames[5], {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    folder_.Put(Scene3D::SkinningShaderNames[6], {});
    std::vector<std::uint8_t> unterminated = ShaderFile();
    // Eight bytes keep the version and the instruction word but cut off the end token.
    unterminated.resize(8);
    folder_.Put(Scene3D::SkinningShaderNames[7], unterminated);
    Scene3D::Init();
    for (int i = 0; i < Scene3D::kSkinningShaderCount; ++i) {
        // Files 0, 1, 3 and 4 are intact. That 3 and 4 load shows that the missing file 2 does not
        // stop the ones after it.
        const bool loads = i != 2 && i < 5;
        EXPECT_EQ(Scene3D::SkinningShaderHandles[i] != -1, loads) << i;
    }
}

TEST_F(Scene3DStartUp, DestroyingTheDeviceEmptiesObjectsCamerasAndLights) {
    PutShaders();
    Scene3D::Init();
    const int object = Object3DTable::Add(new NullObject());
    const int camera = CameraTable::Create();
    const int light = LightTable::Add(new Light(D3DLIGHT8{}));
    ASSERT_NE(Object3DTable::Get(object), nullptr);
    // The only call between filling the tables and finding them empty, so the release happens
    // inside it.
    Graphics::Destroy();
    EXPECT_EQ(Object3DTable::Get(object), nullptr);
    EXPECT_EQ(CameraTable::Get(camera), nullptr);
    EXPECT_EQ(LightTable::Get(light), nullptr);
    for (int h : Scene3D::SkinningShaderHandles) EXPECT_EQ(h, -1);
}

// Two palette entries fed by two tracks; the palette is offset x track under identity world
// and view.
AnimeContents TwoBones(int palette = 2) {
    AnimeContents contents;
    for (int k = 0; k < palette; ++k) {
        D3DXMATRIX m;
        // Each entry has its own offset, (1, 0, 3), (2, 2, 3), (3, 4, 3) and so on, so a matrix in
        // the wrong registers would not match.
        contents.offsets.push_back(*D3DXMatrixTranslation(&m, 1.0f + k, 2.0f * k, 3));
    }
    contents.root.bone = 0;
    NodeContents child;
    child.track = 1;
    // The child feeds the last entry. With more than two, those between the first and the last
    // have no node.
    child.bone = palette - 1;
    contents.root.children = {child};
    AnimeKey moved;
    moved.translation = D3DXVECTOR3(0, 0, 10);
    contents.frames = {{AnimeKey{}, moved}};
    return contents;
}

class Skinning : public Scene3DStartUp {
  protected:
    void SetUp() override {
        Scene3DStartUp::SetUp();
        PutShaders();
        // Init needs the device from the base SetUp and the files from PutShaders, so it comes
        // after both.
        Scene3D::Init();
        // Every register starts at 42, so writes show and registers left alone stay.
        const std::vector<float> fill(96 * 4, 42.0f);
        device()->SetVertexShaderConstant(0, fill.data(), 96);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // These are static and shared by all animations; identity leaves the palette as offset x
        // track.
        SkinAnime::SetSkinWorld(identity);
        SkinAnime::SetSkinView(identity);
    }
    // Returns nothing because ASSERT_EQ needs a void function. A failed assertion ends only this
    // helper, not the test that called it.
    void Load(const AnimeContents& contents) {
        folder_.Put("pose.bin", AnimeWriter(contents).Bytes());
        ASSERT_EQ(anime_.Load("pose.bin"), 1);
        anime_.SetFrame(0);
        anime_.BuildBoneMatrices();
    }
    std::vector<float> Registers(DWORD first, DWORD count) {
        std::vector<float> r(count * 4);
        EXPECT_EQ(device()->GetVertexShaderConstant(first, r.data(), count), D3D_OK);
        return r;
    }
    // Each register takes one column of the matrix, the form in which a shader gets a coordinate
    // from a single dot product. Three rows are enough for a palette entry, whose last column is
    // (0, 0, 0, 1). Entry 1 of TwoBones, a move by (2, 2, 13), becomes (1, 0, 0, 2), (0, 1, 0, 2),
    // (0, 0, 1, 13).
    std::vector<float> Transposed(const D3DXMATRIX& m, int rows) {
        std::vector<float> r;
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < 4; ++j) r.push_back(m(j, i));
        }
        return r;
    }
    DWORD State(D3DRENDERSTATETYPE s) {
        DWORD v = 0;
        device()->GetRenderState(s, &v);
        return v;
    }
    SkinAnime anime_;
};

TEST_F(Skinning, ConstantRegistersHoldTheLightTheMatrixTheColoursAndThePalette) {
    Load(TwoBones());
    // Sixteen different values, so a missing transpose would show: register 2 must hold 1, 5, 9,
    // 13 and not 1, 2, 3, 4.
    D3DXMATRIX projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    ASSERT_EQ(anime_.BeginSkinning(0x1118, projection, D3DXVECTOR3(0, 0, 2), 0.25f,
                                   D3DXVECTOR4(0.1f, 0.2f, 0.3f, 0.4f),
                                   D3DXVECTOR4(0.5f, 0.6f, 0.7f, 0.8f), 0),
              1);
    EXPECT_EQ(Registers(0, 1), (std::vector<float>{1.0f, 0.25f, 0.0f, 765.01f}));
    // Toward the light, normalised as a four-vector: (0, 0, -2, 1) / sqrt(5).
    const std::vector<float> c1 = Registers(1, 1);
    EXPECT_FLOAT_EQ(c1[0], 0.0f);
    EXPECT_FLOAT_EQ(c1[2], -2.0f / std::sqrt(5.0f));
    EXPECT_FLOAT_EQ(c1[3], 1.0f / std::sqrt(5.0f));
    EXPECT_EQ(Registers(2, 4), Transposed(projection, 4));
    // Register 6 lies between the matrix and the colours and must keep its fill value.
    EXPECT_EQ(Registers(6, 1), std::vector<float>(4, 42.0f));
    EXPECT_EQ(Registers(7, 1), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(Registers(8, 1), (std::vector<float>{0.5f, 0.6f, 0.7f, 0.8f}));
    EXPECT_EQ(Registers(9, 3), Transposed(anime_.Palette(0), 3));
    EXPECT_EQ(Registers(12, 3), Transposed(anime_.Palette(1), 3));
    // Entry k starts at register 9 + 3k, so two entries end at 14 and the next register stays
    // untouched.
    EXPECT_EQ(Registers(15, 1), std::vector<float>(4, 42.0f));
    // Entry 1 is its offset moved by the child's track: (2, 2, 3) + (0, 0, 10).
    EXPECT_FLOAT_EQ(anime_.Palette(1)(3, 0), 2.0f);
    EXPECT_FLOAT_EQ(anime_.Palette(1)(3, 2), 13.0f);

    anime_.EndSkinning();
    EXPECT_EQ(State(D3DRS_VERTEXBLEND), DWORD{D3DVBF_DISABLE});
    EXPECT_EQ(State(D3DRS_INDEXEDVERTEXBLENDENABLE), DWORD{FALSE});
}

TEST_F(Skinning, TheVertexFormatPicksTheBlendAndTheShader) {
    Load(TwoBones());
    // Each step of 2 in the format adds a weight, from none at 0x1116 to three at 0x111C. The
    // shader index is the number of weights, plus 4 when toon is 1; a toon value of 2 picks the
    // plain shader.
    const struct {
        DWORD format;
        int toon;
        DWORD blend;
        int shader;
    } cases[] = {
        {0x1116, 0, D3DVBF_DISABLE, 0},  {0x1118, 0, D3DVBF_1WEIGHTS, 1},
        {0x111A, 0, D3DVBF_2WEIGHTS, 2}, {0x111C, 0, D3DVBF_3WEIGHTS, 3},
        {0x1116, 1, D3DVBF_DISABLE, 4},  {0x111C, 1, D3DVBF_3WEIGHTS, 7},
        {0x111A, 2, D3DVBF_2WEIGHTS, 2},
    };
    const D3DXVECTOR4 white(1, 1, 1, 1);
    for (const auto& c : cases) {
        ASSERT_EQ(anime_.BeginSkinning(c.format, Graphics::Projection(), D3DXVECTOR3(0, 1, 0), 1,
                                       white, white, c.toon),
                  1);
        EXPECT_EQ(State(D3DRS_VERTEXBLEND), c.blend) << c.format;
        // Indexed blending is on even for 0x1116, where the blend state itself is disabled.
        EXPECT_EQ(State(D3DRS_INDEXEDVERTEXBLENDENABLE), DWORD{TRUE});
        EXPECT_EQ(Shader(),
                  VertexShaderTable::Get(Scene3D::SkinningShaderHandles[c.shader])->Handle())
            << c.format << " toon " << c.toon;
        anime_.EndSkinning();
    }
}

TEST_F(Skinning, AnUnknownVertexFormatSetsNothing) {
    Load(TwoBones());
    // Neither 77 nor the plain position format is something BeginSkinning sets for a known format,
    // so finding them afterwards shows that it returned before touching the device.
    device()->SetRenderState(D3DRS_VERTEXBLEND, 77);
    device()->SetVertexShader(D3DFVF_XYZ);
    const D3DXVECTOR4 white(1, 1, 1, 1);
    // 0x1114 and 0x111E are the neighbours just outside the accepted range, and 0x0116 is 0x1116
    // without its top bit.
    for (DWORD format : {0u, 0x142u, 0x1114u, 0x111Eu, 0x0116u, 0xFFFFFFFFu}) {
        EXPECT_EQ(anime_.BeginSkinning(format, Graphics::Projection(), D3DXVECTOR3(0, 1, 0), 1,
                                       white, white, 0),
                  0)
            << format;
    }
    EXPECT_EQ(State(D3DRS_VERTEXBLEND), 77u);
    EXPECT_EQ(Shader(), DWORD{D3DFVF_XYZ});
    // Sixteen registers of four floats cover the constants and both palette entries, which end at
    // 14.
    EXPECT_EQ(Registers(0, 16), std::vector<float>(64, 42.0f));
}

TEST_F(Skinning, ThePaletteStopsAtTheLastConstantRegister) {
    // 40 entries, but registers 9 to 95 hold only 29 matrices of three rows.
    Load(TwoBones(40));
    const D3DXVECTOR4 white(1, 1, 1, 1);
    ASSERT_EQ(anime_.BeginSkinning(0x1116, Graphics::Projection(), D3DXVECTOR3(0, 1, 0), 1, white,
                                   white, 0),
              1);
    // (96 - 9) / 3 = 29, so the last entry that fits is 28, at 9 + 3 * 28 = 93 up to 95. All 40
    // entries would need 120 registers.
    EXPECT_EQ(Registers(93, 3), Transposed(anime_.Palette(28), 3));
    EXPECT_EQ(Registers(9, 3), Transposed(anime_.Palette(0), 3));
    anime_.EndSkinning();
}

class SkinningWithoutHardwareShaders : public Skinning {
  protected:
    void SetUp() override {
        platform::DeviceTestHooks hooks;
        hooks.noVertexShaders = true;
        // Set before the base SetUp, so that the start-up it performs already runs under the hook.
        platform::SetDeviceTestHooks(hooks);
        Skinning::SetUp();
    }
    void TearDown() override {
        Skinning::TearDown();
        // Default hooks go back last, after the base TearDown, so later tests get the usual
        // device.
        platform::SetDeviceTestHooks({});
    }
};

TEST_F(SkinningWithoutHardwareShaders, SoftwareVertexProcessingIsSwitchedOnAndBack) {
    // Confirms that the hook took effect; otherwise the state checks below would say nothing about
    // the software path.
    ASSERT_EQ(Graphics::HasHardwareVertexShaders(), 0);
    Load(TwoBones());
    const D3DXVECTOR4 white(1, 1, 1, 1);
    // Both starting values are tried because EndSkinning must restore what it found. Merely
    // switching the state off would pass for FALSE and fail for TRUE.
    for (DWORD before : {DWORD{FALSE}, DWORD{TRUE}}) {
        device()->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, before);
        ASSERT_EQ(anime_.BeginSkinning(0x1116, Graphics::Projection(), D3DXVECTOR3(0, 1, 0), 1,
                                       white, white, 0),
                  1);
        EXPECT_EQ(State(D3DRS_SOFTWAREVERTEXPROCESSING), DWORD{TRUE});
        anime_.EndSkinning();
        EXPECT_EQ(State(D3DRS_SOFTWAREVERTEXPROCESSING), before);
    }
}

}  // namespace
