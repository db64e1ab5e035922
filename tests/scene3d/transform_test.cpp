// Placement of 3D objects: S x R x T, orientation from direction and up, billboards facing the
// camera, and the world matrix on the device.
#include "scene3d/transform.h"

#include <gtest/gtest.h>

#include "scene3d_test_device.h"

namespace {

void ExpectNear(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a(i, j), b(i, j), 1e-5f) << i << "," << j;
    }
}

D3DXVECTOR4 Apply(const D3DXMATRIX& m, float x, float y, float z) {
    const D3DXVECTOR3 p(x, y, z);
    D3DXVECTOR4 r;
    D3DXVec3Transform(&r, &p, &m);
    return r;
}

TEST(Transform, ResetAndComposeScaleRotateMove) {
    Transform t;
    t.Reset();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    ExpectNear(t.Compose(), identity);

    t.SetScale(2, 3, 4);
    t.SetYawPitchRoll(0, 0, 1.5707963f);  // +x turns to +y
    t.SetPosition(10, 20, 30);
    const D3DXVECTOR4 p = Apply(t.Compose(), 1, 1, 0);
    // Scaled to (2, 3), turned to (-3, 2), then moved.
    EXPECT_NEAR(p.x, 7, 1e-5f);
    EXPECT_NEAR(p.y, 22, 1e-5f);
    EXPECT_NEAR(p.z, 30, 1e-5f);
    ExpectNear(t.World(), t.Compose());
}

TEST(Transform, OrientationFromDirectionAndUp) {
    Transform t;
    t.Reset();
    t.SetOrientation(0, 0, 1, 0, 1, 0);
    ExpectNear(t.Rotation(), D3DXMATRIX(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    // Lengths do not matter; the vectors are normalised first.
    t.SetOrientation(0, 0, 5, 0, 2, 0);
    ExpectNear(t.Rotation(), D3DXMATRIX(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    // An up vector leaning toward the direction is kept as it is: not orthonormal.
    t.SetOrientation(0, 0, 1, 0, 1, 1);
    const D3DXMATRIX& r = t.Rotation();
    const float up_dot_dir = r(0, 1) * r(0, 2) + r(1, 1) * r(1, 2) + r(2, 1) * r(2, 2);
    EXPECT_NEAR(up_dot_dir, 0.70710678f, 1e-5f);
}

class TransformOnDevice : public Scene3DDeviceTest {};

TEST_F(TransformOnDevice, BillboardTakesTheCameraRotationWithoutItsTranslation) {
    // A camera turned a quarter about y and moved: its inverse view rotates and translates.
    D3DXMATRIX turn, move, view;
    D3DXMatrixRotationYawPitchRoll(&turn, 1.5707963f, 0, 0);
    D3DXMatrixTranslation(&move, 5, 6, 7);
    view = turn * move;
    Graphics::SetView(view);

    Transform t;
    t.Reset();
    t.SetPosition(1, 2, 3);
    D3DXMATRIX camera_rotation = Graphics::InverseView();
    camera_rotation(3, 0) = camera_rotation(3, 1) = camera_rotation(3, 2) = 0;
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, 1, 2, 3);
    ExpectNear(t.ComposeBillboard(), camera_rotation * translation);

    t.ApplyWorld();
    D3DMATRIX on_device;
    ASSERT_EQ(device()->GetTransform(D3DTS_WORLD, &on_device), D3D_OK);
    ExpectNear(D3DXMATRIX(on_device), t.World());
}

}  // namespace
