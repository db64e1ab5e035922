// 3D objects by handle: forwarding, bad handles, deletion and the release at shut-down.
#include "scene3d/object3d_table.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/camera_table.h"
#include "scene3d/light_table.h"
#include "scene3d/scene3d_release.h"
#include "scene3d_test_device.h"

namespace {

// Records the calls it receives; counts its own deletions.
class RecordingObject : public Object3D {
  public:
    RecordingObject(std::string* log, int* deleted) : log_(log), deleted_(deleted) {}
    // The count lives outside the object, so a test can still read it once the object is gone.
    ~RecordingObject() override { ++*deleted_; }
    void Draw() override { *log_ += "D"; }
    void Prepare() override { *log_ += "P"; }
    void PrepareShaded() override { *log_ += "S"; }
    DWORD VertexFormat() override { return D3DFVF_XYZ | D3DFVF_NORMAL; }
    int PrepareSkinned() override {
        *log_ += "K";
        // Any nonzero value works here: it sets a forwarded result apart from the 0 that a bad
        // handle gives.
        return 7;
    }

  private:
    std::string* log_;
    int* deleted_;
};

class Object3DTableTest : public Scene3DDeviceTest {
  protected:
    void TearDown() override {
        // The table outlives the fixture, while its objects point at log_ and deleted_. Clearing
        // it here, before those members are destroyed, keeps a later deletion from writing through
        // dangling pointers, and lets the next test expect handle 0 again.
        Object3DTable::Clear();
        Scene3DDeviceTest::TearDown();
    }
    std::string log_;
    int deleted_ = 0;
};

TEST_F(Object3DTableTest, ForwardsByHandleAndIgnoresBadOnes) {
    auto* object = new RecordingObject(&log_, &deleted_);
    object->SetDrawData(42);
    const int h = Object3DTable::Add(object);
    ASSERT_EQ(h, 0);
    Object3DTable::Draw(h);
    Object3DTable::Prepare(h);
    Object3DTable::PrepareShaded(h);
    EXPECT_EQ(Object3DTable::PrepareSkinned(h), 7);
    EXPECT_EQ(Object3DTable::VertexFormat(h), D3DFVF_XYZ | D3DFVF_NORMAL);
    EXPECT_EQ(Object3DTable::GetDrawData(h), 42);
    // One letter per forwarded call, in call order. The vertex format and draw data queries add
    // none, so four letters stand for six calls.
    EXPECT_EQ(log_, "DPSK");

    // With one object at handle 0, these are a negative index, the first index past the end and
    // one far beyond it.
    for (int bad : {-1, 1, 1000}) {
        Object3DTable::Draw(bad);
        Object3DTable::Prepare(bad);
        Object3DTable::PrepareShaded(bad);
        EXPECT_EQ(Object3DTable::PrepareSkinned(bad), 0);
        EXPECT_EQ(Object3DTable::VertexFormat(bad), 0u);
        EXPECT_EQ(Object3DTable::GetDrawData(bad), 0);
        EXPECT_EQ(Object3DTable::Delete(bad), 0);
    }
    EXPECT_EQ(log_, "DPSK");
    EXPECT_EQ(deleted_, 0);
}

TEST_F(Object3DTableTest, DeletingTwiceFreesTheHandleOnce) {
    const int a = Object3DTable::Add(new RecordingObject(&log_, &deleted_));
    const int b = Object3DTable::Add(new RecordingObject(&log_, &deleted_));
    EXPECT_EQ(Object3DTable::Delete(a), 1);
    EXPECT_EQ(Object3DTable::Delete(a), 1);  // an empty slot inside the table still answers 1
    // The second call answered 1 as well, so only this count shows that the destructor ran once.
    EXPECT_EQ(deleted_, 1);
    EXPECT_EQ(Object3DTable::Get(a), nullptr);
    // The freed handle comes back once; the next object gets a new one.
    EXPECT_EQ(Object3DTable::Add(new RecordingObject(&log_, &deleted_)), a);
    // Had the second Delete listed the handle as free again, this Add would also return a, and two
    // objects would share one slot.
    const int c = Object3DTable::Add(new RecordingObject(&log_, &deleted_));
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_NE(Object3DTable::Get(a), Object3DTable::Get(c));
}

TEST_F(Object3DTableTest, ReleaseAllEmptiesObjectsCamerasAndLights) {
    Object3DTable::Add(new RecordingObject(&log_, &deleted_));
    Object3DTable::Add(new RecordingObject(&log_, &deleted_));
    ASSERT_GE(CameraTable::Create(), 0);
    ASSERT_GE(LightTable::Add(new Light(D3DLIGHT8{})), 0);
    // Switched on first, so that the FALSE read at the end must come from the release.
    LightTable::EnableLighting();

    Scene3D::ReleaseAll();
    EXPECT_EQ(deleted_, 2);
    EXPECT_EQ(Object3DTable::Get(0), nullptr);
    EXPECT_EQ(CameraTable::Get(0), nullptr);
    EXPECT_EQ(LightTable::Get(0), nullptr);
    // Starts as TRUE so that a read that leaves it untouched fails the check.
    DWORD lighting = TRUE;
    device()->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, static_cast<DWORD>(FALSE));
    // Numbering starts again at 0.
    EXPECT_EQ(Object3DTable::Add(new RecordingObject(&log_, &deleted_)), 0);
}

}  // namespace
