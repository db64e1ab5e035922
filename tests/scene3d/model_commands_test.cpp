// Model, mesh and object commands through the render queue: which slot, object and
// animation numbers draw, culling by the slot's sphere, posing and skinning, the world matrix
// on the device, triangle counts, and the commands' pools.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anime_file_writer.h"
#include "graphics/vertex_shader_table.h"
#include "platform/d3d8_hooks.h"
#include "scene3d/scene3d.h"
#include "scene3d/skinning_shaders.h"
#include "scene3d_render_fixture.h"
#include "scene3d_test_folder.h"

namespace {

// Logs the calls the draw paths make and what the device holds when it is drawn.
class LoggingObject : public Object3D {
  public:
    LoggingObject(std::string* log, DWORD format) : log_(log), format_(format) {}
    void Draw() override {
        *log_ += "D";
        IDirect3DDevice8* device = Graphics::Device();
        device->GetTransform(D3DTS_WORLD, &world_at_draw);
        device->GetRenderState(D3DRS_VERTEXBLEND, &blend_at_draw);
        device->GetVertexShader(&shader_at_draw);
        device->GetVertexShaderConstant(0, constants_at_draw, 9);
    }
    void Prepare() override { *log_ += "P"; }
    void PrepareShaded() override { *log_ += "S"; }
    DWORD VertexFormat() override { return format_; }
    int PrepareSkinned() override {
        *log_ += "K";
        return 0;
    }

    D3DMATRIX world_at_draw{};
    DWORD blend_at_draw = 0;
    DWORD shader_at_draw = 0;
    float constants_at_draw[9 * 4] = {};

  private:
    std::string* log_;
    DWORD format_;
};

std::vector<std::uint8_t> ShaderFile() {
    std::vector<std::uint8_t> b;
    for (std::uint32_t token : {0xFFFE0101u, 0x0000FFFFu}) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(token >> (8 * i)));
    }
    return b;
}

// One track, three frames moving it along x by 0, 10 and 20.
scene3d_test::AnimeContents ThreeFrames() {
    scene3d_test::AnimeContents contents;
    D3DXMATRIX identity;
    contents.offsets = {*D3DXMatrixIdentity(&identity)};
    for (float x : {0.0f, 10.0f, 20.0f}) {
        AnimeKey k;
        k.translation = D3DXVECTOR3(x, 0, 0);
        contents.frames.push_back({k});
    }
    return contents;
}

class ModelCommandsTest : public Scene3DRenderTest {
  protected:
    void SetUp() override {
        Scene3DRenderTest::SetUp();
        folder_ = std::make_unique<scene3d_test::TestFolder>();
        for (const char* name : Scene3D::SkinningShaderNames) folder_->Put(name, ShaderFile());
        Scene3D::Init();
        // A sphere of radius 10 around the model's origin.
        queue_->Model().sphere = BoundingSphere(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 0, 0));
    }
    void TearDown() override {
        folder_.reset();
        Scene3DRenderTest::TearDown();
    }

    LoggingObject* PutModel(DWORD format) {
        auto* object = new LoggingObject(&log_, format);
        queue_->Model().object = Object3DTable::Add(object);
        return object;
    }

    // The command just taken from its pool, reset, placed and queued on layer 0.
    template <typename Command>
    Command* Queue(Command* c, std::int32_t index, std::int32_t type, float x, float y, float z) {
        if (!c) return nullptr;
        *c = Command();
        c->SetPosition(x, y, z);
        queue_->Insert(0, type, index, 0.5f);
        return c;
    }
    ModelCommand* Model(float x, float y, float z) {
        std::int32_t index = -1;
        ModelCommand* c = queue_->AllocModel(&index);
        return Queue(c, index, RenderQueue::kModel, x, y, z);
    }
    ObjectCommand* Object(float x, float y, float z) {
        std::int32_t index = -1;
        ObjectCommand* c = queue_->AllocObject(&index);
        return Queue(c, index, RenderQueue::kObject, x, y, z);
    }

    std::unique_ptr<scene3d_test::TestFolder> folder_;
    std::string log_;
};

TEST_F(ModelCommandsTest, AnUnanimatedModelIsDrawnWithItsWorldMatrixWhenInView) {
    LoggingObject* object = PutModel(0);
    ASSERT_NE(Model(300, 200, 0.5f), nullptr);
    DrawFrame();
    EXPECT_EQ(log_, "PD");
    EXPECT_FLOAT_EQ(object->world_at_draw._41, 300);
    EXPECT_FLOAT_EQ(object->world_at_draw._42, 200);
    EXPECT_FLOAT_EQ(object->world_at_draw._43, 0.5f);

    // The sphere reaches 10 past the position. Under the main camera world x -5 lies 5 past the
    // view's right edge and still touches it; -15 lies 15 past, and z 20 is 18 behind the far
    // plane.
    log_.clear();
    ASSERT_NE(Model(-5, 200, 0.5f), nullptr);
    ASSERT_NE(Model(-15, 200, 0.5f), nullptr);
    ASSERT_NE(Model(300, 200, 20.0f), nullptr);
    DrawFrame();
    EXPECT_EQ(log_, "PD");
    EXPECT_FLOAT_EQ(object->world_at_draw._41, -5);
}

// A 10 by 10 square around its origin, drawn through the device's world, view and projection;
// red when placed nearer than z 0.5, blue otherwise, so two placements can be told apart.
class SquareObject : public Object3D {
  public:
    void Draw() override {
        IDirect3DDevice8* device = Graphics::Device();
        D3DMATRIX world;
        device->GetTransform(D3DTS_WORLD, &world);
        const D3DCOLOR c = world._43 < 0.5f ? 0xFFFF0000 : 0xFF0000FF;
        const struct {
            float x, y, z;
            D3DCOLOR color;
        } v[6] = {{-5, -5, 0, c}, {5, -5, 0, c}, {-5, 5, 0, c},
                  {-5, 5, 0, c},  {5, -5, 0, c}, {5, 5, 0, c}};
        device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(v[0]));
    }
    void Prepare() override {}
    void PrepareShaded() override {}
    DWORD VertexFormat() override { return D3DFVF_XYZ | D3DFVF_DIFFUSE; }
    int PrepareSkinned() override { return 0; }
};

TEST_F(ModelCommandsTest, ModelsAreDrawnWhereTheirPlacementPutsThemInDepthOrder) {
    queue_->Model().object = Object3DTable::Add(new SquareObject());
    // Under the main camera world x runs right to left: x 300 is centred on column 340, x 305
    // on column 335. The near square is queued with the smaller key, so layer 1 draws it
    // first and the depth test must keep the far one, twice as large, behind it.
    std::int32_t near_index = -1, far_index = -1;
    ModelCommand* near_model = queue_->AllocModel(&near_index);
    ModelCommand* far_model = queue_->AllocModel(&far_index);
    ASSERT_TRUE(near_model && far_model);
    near_model->SetPosition(300, 200, 0.2f);
    far_model->SetPosition(305, 200, 0.8f);
    far_model->SetScale(2, 2, 1);
    queue_->Insert(1, RenderQueue::kModel, near_index, 0.2f);
    queue_->Insert(1, RenderQueue::kModel, far_index, 0.8f);
    DrawFrame();
    EXPECT_EQ(At(340, 200), 0xFF0000u);
    EXPECT_EQ(At(343, 197), 0xFF0000u);
    EXPECT_EQ(At(328, 200), 0x0000FFu);
    EXPECT_EQ(At(335, 192), 0x0000FFu);
    EXPECT_EQ(At(348, 200), 0u);
    EXPECT_EQ(At(335, 212), 0u);
}

TEST_F(ModelCommandsTest, SlotAndAnimationNumbersTheQueueDoesNotHaveDrawNothing) {
    PutModel(0x1116);
    const struct {
        std::int32_t slot, animation;
    } cases[] = {{1, -1}, {-1, -1}, {7, 0}, {0, 1}, {0, -2}, {0, 1000}};
    for (const auto& c : cases) {
        ModelCommand* m = Model(300, 200, 0.5f);
        ASSERT_NE(m, nullptr);
        m->slot = c.slot;
        m->animation = c.animation;
    }
    DrawFrame();
    EXPECT_EQ(log_, "");
}

TEST_F(ModelCommandsTest, AnAnimatedModelIsPosedAndSkinnedInWhiteLight) {
    folder_->Put("walk.bin", scene3d_test::AnimeWriter(ThreeFrames()).Bytes());
    ASSERT_EQ(queue_->Model().anime.Load("walk.bin"), 1);
    LoggingObject* object = PutModel(0x111A);
    const struct {
        float t;
        float x;  // the pose's translation
    } cases[] = {{0.0f, 10}, {1.0f, 20}, {0.25f, 12.5f}};
    for (const auto& c : cases) {
        log_.clear();
        ModelCommand* m = Model(300, 200, 0.5f);
        ASSERT_NE(m, nullptr);
        m->animation = 0;
        m->frame_a = 1;
        m->frame_b = 2;
        m->blend = c.t;
        DrawFrame();
        EXPECT_EQ(log_, "SKD") << c.t;
        EXPECT_FLOAT_EQ(queue_->Model().anime.CurrentKey(0).translation.x, c.x) << c.t;
    }
    // Three bones: two weights, the three-bone shader; lighting is off, so white colours and
    // the light straight down (0, 1, 0), reversed in c1.
    EXPECT_EQ(object->blend_at_draw, DWORD{D3DVBF_2WEIGHTS});
    EXPECT_EQ(object->shader_at_draw,
              VertexShaderTable::Get(Scene3D::SkinningShaderHandles[2])->Handle());
    const float* c = object->constants_at_draw;
    EXPECT_FLOAT_EQ(c[4 * 1 + 1], -0.70710678f);
    EXPECT_FLOAT_EQ(c[4 * 1 + 3], 0.70710678f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(c[4 * 7 + i], 1.0f);
        EXPECT_FLOAT_EQ(c[4 * 8 + i], 1.0f);
    }
    // The palette carries world and view: the pose at x 12.5 under the model's world matrix.
    const D3DXMATRIX& p = queue_->Model().anime.Palette(0);
    const D3DXMATRIX expected = [] {
        D3DXMATRIX pose, world;
        D3DXMatrixTranslation(&pose, 12.5f, 0, 0);
        D3DXMatrixTranslation(&world, 300, 200, 0.5f);
        return pose * world * Graphics::View();
    }();
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(p(i, j), expected(i, j), 1e-3f);
    }
    DWORD blend = 99;
    Graphics::Device()->GetRenderState(D3DRS_VERTEXBLEND, &blend);
    EXPECT_EQ(blend, DWORD{D3DVBF_DISABLE});
}

TEST_F(ModelCommandsTest, AModelWithALightTakesItsColoursAndDirection) {
    folder_->Put("walk.bin", scene3d_test::AnimeWriter(ThreeFrames()).Bytes());
    ASSERT_EQ(queue_->Model().anime.Load("walk.bin"), 1);
    LoggingObject* object = PutModel(0x1116);
    D3DLIGHT8 record{};
    record.Type = D3DLIGHT_DIRECTIONAL;
    record.Ambient = {0.1f, 0.2f, 0.3f, 0.4f};
    record.Diffuse = {0.5f, 0.6f, 0.7f, 0.8f};
    record.Direction = {2, 0, 0};
    ModelCommand* m = Model(300, 200, 0.5f);
    ASSERT_NE(m, nullptr);
    m->animation = 0;
    m->light = LightTable::Add(new Light(record));
    DrawFrame();
    ASSERT_EQ(log_, "SKD");
    const float* c = object->constants_at_draw;
    EXPECT_FLOAT_EQ(c[4 * 1 + 0], -2.0f / std::sqrt(5.0f));
    EXPECT_FLOAT_EQ(c[4 * 1 + 3], 1.0f / std::sqrt(5.0f));
    EXPECT_EQ(std::vector<float>(c + 28, c + 36),
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}));
    LightTable::DisableLighting();
}

TEST_F(ModelCommandsTest, AModelOfAnUnskinnedFormatIsPreparedButNotDrawn) {
    folder_->Put("walk.bin", scene3d_test::AnimeWriter(ThreeFrames()).Bytes());
    ASSERT_EQ(queue_->Model().anime.Load("walk.bin"), 1);
    PutModel(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    ModelCommand* m = Model(300, 200, 0.5f);
    ASSERT_NE(m, nullptr);
    m->animation = 0;
    DrawFrame();
    EXPECT_EQ(log_, "SK");
}

TEST_F(ModelCommandsTest, ObjectsAreCulledUnlessTheCommandSaysNot) {
    LoggingObject* slot_object = PutModel(0);
    std::string table_log;
    const int table_handle = Object3DTable::Add(new LoggingObject(&table_log, 0));
    // In view and out of view by the slot's sphere; out of view but untested; numbers the
    // slot does not have.
    ASSERT_NE(Object(300, 200, 0.5f), nullptr);
    ASSERT_NE(Object(-15, 200, 0.5f), nullptr);
    ObjectCommand* untested = Object(-5000, 200, 0.5f);
    untested->no_culling = 1;
    untested->object = table_handle;
    Object(300, 200, 0.5f)->object = 1;
    ObjectCommand* missing = Object(300, 200, 0.5f);
    missing->no_culling = 1;
    missing->object = 99;
    DrawFrame();
    EXPECT_EQ(log_, "SD");
    EXPECT_EQ(table_log, "SD");
    EXPECT_FLOAT_EQ(slot_object->world_at_draw._41, 300);
}

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};

TEST_F(ModelCommandsTest, AMeshDrawsIndexCountDividedByThreeTriangles) {
    // Four small triangles side by side, 40 pixels apart.
    std::vector<ScreenVertex> vertices;
    std::vector<WORD> indices;
    for (int i = 0; i < 4; ++i) {
        const float x = 50.0f + 40.0f * i;
        for (ScreenVertex v : {ScreenVertex{x, 100, 0.5f, 1, 0xFFFFFFFF},
                               ScreenVertex{x + 20, 100, 0.5f, 1, 0xFFFFFFFF},
                               ScreenVertex{x, 120, 0.5f, 1, 0xFFFFFFFF}}) {
            indices.push_back(static_cast<WORD>(vertices.size()));
            vertices.push_back(v);
        }
    }
    for (int count : {9, 10, 11, 12, 2}) {
        std::int32_t index = -1;
        MeshCommand* mesh = queue_->AllocMesh(&index);
        ASSERT_NE(mesh, nullptr);
        mesh->vertex_data = vertices.data();
        mesh->index_data = indices.data();
        mesh->vertex_count = static_cast<std::int32_t>(vertices.size());
        mesh->index_count = count;
        mesh->stride = sizeof(ScreenVertex);
        mesh->shading.shader = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
        queue_->Insert(0, RenderQueue::kMesh, index, 0.5f);
        DrawFrame();
        for (int i = 0; i < 4; ++i) {
            const bool drawn = i < count / 3;
            EXPECT_EQ(At(55 + 40 * i, 105), drawn ? 0xFFFFFFu : 0u) << count << " triangle " << i;
        }
    }
}

TEST_F(ModelCommandsTest, AMeshWithAShaderHandleSendsItsConstantsAndDrawsNothingVisible) {
    const std::vector<std::uint8_t> file = ShaderFile();
    const DWORD tokens[2] = {0xFFFE0101u, 0x0000FFFFu};
    const DWORD declaration[2] = {D3DVSD_STREAM(0), D3DVSD_END()};
    const int shader = VertexShaderTable::Create(tokens, sizeof(tokens), declaration);
    ASSERT_GE(shader, 0);
    // A record of more than four constants would read past its sixteen floats: the walk ends
    // there, after the records before it.
    VertexShaderConstantRecord records[3] = {{10, 1, {1, 2, 3, 4}}, {11, 5, {}}, {0, 0, {}}};
    ScreenVertex v[3] = {{10, 10, 0.5f, 1, 0xFFFFFFFF},
                         {60, 10, 0.5f, 1, 0xFFFFFFFF},
                         {10, 60, 0.5f, 1, 0xFFFFFFFF}};
    const WORD indices[3] = {0, 1, 2};
    std::int32_t index = -1;
    MeshCommand* mesh = queue_->AllocMesh(&index);
    ASSERT_NE(mesh, nullptr);
    mesh->vertex_data = v;
    mesh->index_data = indices;
    mesh->vertex_count = 3;
    mesh->index_count = 3;
    mesh->stride = sizeof(ScreenVertex);
    mesh->shading.shader_mode = Object3DCommand::kShaderHandle;
    mesh->shading.shader = shader;
    mesh->shading.constants = records;
    queue_->Insert(0, RenderQueue::kMesh, index, 0.5f);
    const unsigned draws = platform::ShaderDrawCount();
    DrawFrame();
    EXPECT_EQ(platform::ShaderDrawCount(), draws + 1);
    EXPECT_EQ(At(20, 20), 0u);
    float c10[4] = {};
    Graphics::Device()->GetVertexShaderConstant(10, c10, 1);
    EXPECT_EQ(c10[3], 4.0f);
}

TEST_F(ModelCommandsTest, PoolsOfTheFourTypesEmptyEveryFrame) {
    const struct {
        const char* what;
        int size;
        bool (*alloc)(RenderQueue*);
    } pools[] = {
        {"world quads", RenderQueue::kWorldQuadPoolSize,
         [](RenderQueue* q) { return q->AllocWorldQuad(nullptr) != nullptr; }},
        {"models", RenderQueue::kModelPoolSize,
         [](RenderQueue* q) { return q->AllocModel(nullptr) != nullptr; }},
        {"meshes", RenderQueue::kMeshPoolSize,
         [](RenderQueue* q) { return q->AllocMesh(nullptr) != nullptr; }},
        {"objects", RenderQueue::kObjectPoolSize,
         [](RenderQueue* q) { return q->AllocObject(nullptr) != nullptr; }},
    };
    for (const auto& pool : pools) {
        for (int i = 0; i < pool.size; ++i) ASSERT_TRUE(pool.alloc(queue_)) << pool.what << i;
        EXPECT_FALSE(pool.alloc(queue_)) << pool.what;
        queue_->Reset();
        EXPECT_TRUE(pool.alloc(queue_)) << pool.what;
    }
    EXPECT_EQ(RenderQueue::kWorldQuadPoolSize, 512);
    EXPECT_EQ(RenderQueue::kModelPoolSize, 256);
}

}  // namespace
