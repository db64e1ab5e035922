// Tree-partitioned models: nodes whose box is out of view issue no draw, inner nodes pass the
// test on to their children, and the model layer draws its first model while enabled.
#include "scene3d/btree_model.h"

#include <gtest/gtest.h>

#include "graphics/vertex_shader_table.h"
#include "platform/d3d8_hooks.h"
#include "scene3d/model_layer.h"
#include "scene3d/object3d_table.h"
#include "scene3d_test_device.h"

namespace {

// Sets a vertex and an index buffer and a vertex shader, so that every draw of the tree is a
// counted shader draw.
class BufferedObject : public Object3D {
  public:
    BufferedObject() {
        IDirect3DDevice8* device = Graphics::Device();
        device->CreateVertexBuffer(64 * 16, 0, 0, D3DPOOL_MANAGED, &vertices_);
        device->CreateIndexBuffer(64 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices_);
        const DWORD tokens[2] = {0xFFFE0101u, 0x0000FFFFu};
        const DWORD declaration[2] = {D3DVSD_STREAM(0), D3DVSD_END()};
        shader_ = VertexShaderTable::Create(tokens, sizeof(tokens), declaration);
        SetDrawData(1);
    }
    ~BufferedObject() override {
        if (vertices_) vertices_->Release();
        if (indices_) indices_->Release();
    }
    void Prepare() override {
        IDirect3DDevice8* device = Graphics::Device();
        device->SetStreamSource(0, vertices_, 16);
        device->SetIndices(indices_, 0);
        VertexShaderTable::Set(shader_);
        ++prepared;
    }
    void Draw() override {}
    void PrepareShaded() override {}
    DWORD VertexFormat() override { return 0; }
    int PrepareSkinned() override { return 0; }

    int prepared = 0;

  private:
    IDirect3DVertexBuffer8* vertices_ = nullptr;
    IDirect3DIndexBuffer8* indices_ = nullptr;
    int shader_ = -1;
};

// The 640x480 view's planes: x -320..320, y -240..240, z -1..2.
const ClipPlaneSet kPlanes = {{0, 0, 1, 1},    {0, 0, -1, 2},   {1, 0, 0, 320},
                              {-1, 0, 0, 320}, {0, -1, 0, 240}, {0, 1, 0, 240}};

// A 20-wide cube centred on x.
BoundingBox BoxAt(float x) {
    return BoundingBox(D3DXVECTOR3(x, 0, 0.5f), D3DXVECTOR3(20, 0, 0), D3DXVECTOR3(0, 20, 0),
                       D3DXVECTOR3(0, 0, 1));
}

std::unique_ptr<BTreeNode> Leaf(float x, UINT triangles) {
    auto node = std::make_unique<BTreeNode>();
    node->box = BoxAt(x);
    node->primitive_count = triangles;
    node->vertex_count = 3 * triangles;
    return node;
}

std::unique_ptr<BTreeNode> Inner(float x, std::unique_ptr<BTreeNode> a,
                                 std::unique_ptr<BTreeNode> b) {
    auto node = std::make_unique<BTreeNode>();
    node->box = BoxAt(x);
    node->first = std::move(a);
    node->second = std::move(b);
    return node;
}

class BTreeModelTest : public Scene3DDeviceTest {
  protected:
    void SetUp() override {
        Scene3DDeviceTest::SetUp();
        object_ = new BufferedObject();
        model_.object = Object3DTable::Add(object_);
        D3DXMatrixIdentity(&identity_);
    }
    void TearDown() override {
        model_.Release();
        Object3DTable::Clear();
        Scene3DDeviceTest::TearDown();
    }
    // Draws the model and returns how many draws reached the device.
    unsigned Draws(const D3DXMATRIX& world) {
        object_->Prepare();
        const unsigned before = platform::ShaderDrawCount();
        model_.Draw(world, identity_, kPlanes);
        return platform::ShaderDrawCount() - before;
    }

    BufferedObject* object_ = nullptr;
    BTreeModel model_;
    D3DXMATRIX identity_;
};

TEST_F(BTreeModelTest, NodesOutOfViewAreSkippedWithTheirSubtrees) {
    // The root holds a visible leaf and an inner node at x 400, outside the view, whose own
    // leaves would be in view: they are never reached.
    model_.root.box = BoxAt(0);
    model_.root.first = Leaf(100, 4);
    model_.root.second = Inner(400, Leaf(0, 2), Leaf(50, 2));
    EXPECT_EQ(Draws(identity_), 1u);

    // The inner node moved into view passes the test on to both of its leaves.
    model_.root.second->box = BoxAt(-200);
    EXPECT_EQ(Draws(identity_), 3u);

    // Moved wholly outside one plane, the tree draws nothing, however many leaves it holds.
    D3DXMATRIX far_right;
    D3DXMatrixTranslation(&far_right, 1000, 0, 0);
    EXPECT_EQ(Draws(far_right), 0u);
    // Moved to the right edge: the boxes at 0 straddle it and count as in view, the leaf at 50
    // lies beyond it.
    D3DXMATRIX at_edge;
    D3DXMatrixTranslation(&at_edge, 320, 0, 0);
    model_.root.first->box = BoxAt(0);
    EXPECT_EQ(Draws(at_edge), 2u);
}

TEST_F(BTreeModelTest, ADrawDataOfZeroDrawsNothing) {
    model_.root.box = BoxAt(0);
    model_.root.primitive_count = 1;
    model_.root.vertex_count = 3;
    EXPECT_EQ(Draws(identity_), 1u);
    object_->SetDrawData(0);
    EXPECT_EQ(Draws(identity_), 0u);
}

TEST_F(BTreeModelTest, TheModelLayerDrawsItsFirstModelWhileEnabled) {
    Graphics::SetOrtho2D(640, 480, 1, 2);
    D3DXMATRIX identity;
    Graphics::SetView(*D3DXMatrixIdentity(&identity));
    ModelLayer layer;
    ASSERT_EQ(layer.Init(0x9000), 1);
    layer.models[0].object = model_.object;
    model_.object = -1;
    layer.models[0].root.box = BoxAt(0);
    layer.models[0].root.primitive_count = 1;
    layer.models[0].root.vertex_count = 3;
    // The second model is never drawn.
    auto* second = new BufferedObject();
    layer.models[1].object = Object3DTable::Add(second);
    layer.models[1].root.box = BoxAt(0);
    layer.models[1].root.primitive_count = 1;

    unsigned before = platform::ShaderDrawCount();
    layer.Draw();
    EXPECT_EQ(platform::ShaderDrawCount(), before);
    EXPECT_EQ(object_->prepared, 0);

    layer.SetEnabled(1);
    layer.Draw();
    EXPECT_EQ(platform::ShaderDrawCount(), before + 1);
    EXPECT_EQ(object_->prepared, 1);
    EXPECT_EQ(second->prepared, 0);
    DWORD z = 0;
    device()->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(z, DWORD{D3DZB_TRUE});

    // Release frees both objects.
    const int first_handle = layer.models[0].object, second_handle = layer.models[1].object;
    layer.Release();
    EXPECT_EQ(Object3DTable::Get(first_handle), nullptr);
    EXPECT_EQ(Object3DTable::Get(second_handle), nullptr);
    EXPECT_EQ(layer.models[0].object, -1);
}

}  // namespace
