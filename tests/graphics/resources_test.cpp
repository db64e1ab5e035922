// Index buffers, vertex shaders with their file loading, shader constants and cameras.
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "graphics/camera_table.h"
#include "graphics/index_buffer_table.h"
#include "graphics/vertex_buffer_table.h"
#include "graphics/vertex_shader_constants.h"
#include "graphics/vertex_shader_table.h"
#include "graphics_fixture.h"
#include "platform/host_seam_files.h"

namespace {

class Resources : public GraphicsTest {};

TEST_F(Resources, QuadIndexBufferHoldsTheQuadIndices) {
    int handle = Graphics::QuadIndexBufferHandle();
    BYTE* data = IndexBufferTable::Lock(handle, 0, 0, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, Graphics::QuadIndices, 12), 0);
    EXPECT_EQ(IndexBufferTable::Unlock(handle), D3D_OK);
    EXPECT_EQ(IndexBufferTable::Lock(-1, 0, 0, 0), nullptr);
    // The request needs bytes 8 to 15, and the buffer ends before that, so no pointer is given
    // out.
    EXPECT_EQ(IndexBufferTable::Lock(handle, 0, 8, 8), nullptr) << "past the end";
    EXPECT_EQ(IndexBufferTable::Unlock(7), D3DERR_INVALIDCALL);
    EXPECT_EQ(IndexBufferTable::Create(0, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED), -1);
}

TEST_F(Resources, DefaultPoolBuffersAreMadeAgainAfterAReset) {
    // Direct3D refuses to reset a device while default pool resources exist, and the reset loses
    // them. Both tables must therefore release their buffers first and create new ones under the
    // same handles.
    int ib = IndexBufferTable::Create(64, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT);
    int vb = VertexBufferTable::Create(4, 28, 0, 0x144, D3DPOOL_DEFAULT);
    ASSERT_GE(ib, 0);
    ASSERT_GE(vb, 0);
    platform::DeclareDeviceLost(0);
    ASSERT_EQ(Graphics::BeginFrame(0, 0, 0), 0) << "reset needs the default pool released";
    Graphics::EndFrame();
    EXPECT_NE(IndexBufferTable::Get(ib)->Buffer(), nullptr);
    EXPECT_NE(VertexBufferTable::Get(vb)->Buffer(), nullptr);
    // The size 0x10000 * 0x10000 is 2^32 bytes, which wraps to 0 in 32 bits, so an unchecked
    // product would pass as a tiny buffer.
    EXPECT_EQ(VertexBufferTable::Create(0x10000, 0x10000, 0, 0, D3DPOOL_MANAGED), -1);
}

const DWORD kDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
// Five tokens, 20 bytes, with the version first and the end token last. The tests that shorten it
// by 1 or 4 bytes damage or drop the end token.
const DWORD kShader[] = {D3DVS_VERSION(1, 1), 0x00000001, 0x800F0000, 0x90E40000, D3DVS_END_TOKEN};

TEST_F(Resources, VertexShadersAreCheckedAgainstTheirSize) {
    int good = VertexShaderTable::Create(kShader, sizeof kShader, kDeclaration);
    ASSERT_GE(good, 0);
    EXPECT_NE(VertexShaderTable::Get(good)->Handle(), VertexShader::kNone);
    EXPECT_EQ(VertexShaderTable::Create(kShader, sizeof kShader - 4, kDeclaration), -1);
    // The first token is not a vertex shader version, so the end token behind it does not help.
    const DWORD noVersion[] = {1, D3DVS_END_TOKEN};
    EXPECT_EQ(VertexShaderTable::Create(noVersion, sizeof noVersion, kDeclaration), -1);
    VertexShaderTable::Set(good);
    DWORD current = 0;
    Graphics::Device()->GetVertexShader(&current);
    EXPECT_EQ(current, VertexShaderTable::Get(good)->Handle());
    VertexShaderTable::Set(-1);
    Graphics::Device()->GetVertexShader(&current);
    EXPECT_EQ(current, VertexShaderTable::Get(good)->Handle()) << "-1 keeps the shader";
    // The device handle is copied now because the table entry it comes from is gone after Clear.
    const DWORD handle = current;
    VertexShaderTable::Clear();
    EXPECT_EQ(Graphics::Device()->DeleteVertexShader(handle), D3DERR_INVALIDCALL)
        << "clearing deleted it on the device";
}

TEST_F(Resources, VertexShaderFilesLoadByName) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/velmora_vso_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    platform::SetHostExecutableFolder(root);
    std::ofstream(root + "/good.vso", std::ios::binary)
        .write(reinterpret_cast<const char*>(kShader), sizeof kShader);
    // Cut before its end token: the stream runs past the file and is refused.
    std::ofstream(root + "/cut.vso", std::ios::binary)
        .write(reinterpret_cast<const char*>(kShader), sizeof kShader - 4);
    // 19 bytes are not a whole number of 4-byte tokens.
    std::ofstream(root + "/odd.vso", std::ios::binary)
        .write(reinterpret_cast<const char*>(kShader), sizeof kShader - 1);
    EXPECT_GE(VertexShaderTable::LoadFile("good.vso", kDeclaration), 0);
    EXPECT_EQ(VertexShaderTable::LoadFile("cut.vso", kDeclaration), -1);
    EXPECT_EQ(VertexShaderTable::LoadFile("odd.vso", kDeclaration), -1);
    EXPECT_EQ(VertexShaderTable::LoadFile("missing.vso", kDeclaration), -1);
    // The folder setting outlives this test, so it is changed before the temporary folder is
    // deleted.
    platform::SetHostExecutableFolder("");
    std::filesystem::remove_all(root);
}

TEST_F(Resources, ShaderConstantRecordsStopAtCountZeroOrAFailure) {
    VertexShaderConstantRecord records[3] = {};
    // The records are all zero here, so count 0 in the first one ends the walk at once with
    // nothing sent.
    EXPECT_EQ(Graphics::SetVertexShaderConstants(records), 0);
    records[0] = {4, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    // Four registers from 95 would end at 98. No record here has count 0, so this failure is what
    // stops the walk.
    records[1] = {95, 4, {}};  // past the 96 registers
    records[2] = {0, 1, {9, 9, 9, 9}};
    EXPECT_EQ(Graphics::SetVertexShaderConstants(records), D3DERR_INVALIDCALL);
    float back[8] = {};
    Graphics::Device()->GetVertexShaderConstant(4, back, 2);
    // Two registers are eight floats, so index 7 is the last component of register 5.
    EXPECT_EQ(back[7], 8.0f);
    Graphics::Device()->GetVertexShaderConstant(0, back, 1);
    EXPECT_EQ(back[0], 0.0f) << "records after the failure are not sent";
}

TEST_F(Resources, CamerasNormaliseAndApplyTheirView) {
    int handle = CameraTable::Create();
    Camera* camera = CameraTable::Get(handle);
    ASSERT_NE(camera, nullptr);
    camera->SetDirection(0, 0, 5);
    EXPECT_FLOAT_EQ(camera->Direction().z, 1.0f);
    camera->SetEye(320, 240, -1);
    camera->SetUp(0, -1, 0);
    camera->Update();
    CameraTable::Apply(handle);
    // The main camera maps the screen centre, one unit ahead, to the view origin's z = 1.
    D3DXVECTOR3 centre(320, 240, 0);
    D3DXVECTOR4 out;
    D3DXVec3Transform(&out, &centre, &Graphics::View());
    EXPECT_NEAR(out.x, 0, 1e-4);
    EXPECT_NEAR(out.y, 0, 1e-4);
    EXPECT_NEAR(out.z, 1, 1e-4);
    // D3DX multiplies row vectors, so a translation sits in the fourth row. In the inverse view
    // that row is the eye position, here with x = 320.
    EXPECT_NEAR(Graphics::InverseView()._41, 320, 1e-3);
    D3DXMATRIX before = Graphics::View();
    CameraTable::Apply(-1);
    EXPECT_EQ(std::memcmp(&before, &Graphics::View(), sizeof before), 0);
    EXPECT_EQ(CameraTable::Get(handle + 1), nullptr);
    CameraTable::Clear();
    // Clear also starts the numbering again at 0.
    EXPECT_EQ(CameraTable::Create(), 0);
    CameraTable::Clear();
}

}  // namespace
