// Frustum tests of boxes and spheres against the planes of the 640x480 orthographic view
// (x -320..320, y -240..240, z -1..2).
#include "scene3d/bounding_volume.h"

#include <gtest/gtest.h>

namespace {

const ClipPlaneSet kPlanes = {{0, 0, 1, 1},    {0, 0, -1, 2},   {1, 0, 0, 320},
                              {-1, 0, 0, 320}, {0, -1, 0, 240}, {0, 1, 0, 240}};

D3DXMATRIX Identity() {
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
}

D3DXMATRIX Translation(float x, float y, float z) {
    D3DXMATRIX m;
    return *D3DXMatrixTranslation(&m, x, y, z);
}

TEST(BoundingSphere, InsideCrossingAndOutside) {
    // Radius 10 around the centre, which the world matrix moves.
    const BoundingSphere sphere(D3DXVECTOR3(0, 0, 0.5f), D3DXVECTOR3(10, 0, 0.5f));
    const struct {
        float x, y;
        int inside;
    } cases[] = {
        {0, 0, 1}, {325, 0, 1}, {-329, 0, 1}, {331, 0, 0}, {0, 249, 1}, {0, -251, 0}, {400, 400, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sphere.InFrustum(Translation(c.x, c.y, 0), Identity(), kPlanes), c.inside)
            << c.x << "," << c.y;
    }
    // The view matrix counts as much as the world one, and scaling grows the radius.
    EXPECT_EQ(sphere.InFrustum(Identity(), Translation(331, 0, 0), kPlanes), 0);
    D3DXMATRIX grow;
    D3DXMatrixScaling(&grow, 3, 3, 1);
    EXPECT_EQ(sphere.InFrustum(grow * Translation(345, 0, 0), Identity(), kPlanes), 1);
    EXPECT_EQ(sphere.InFrustum(grow * Translation(351, 0, 0), Identity(), kPlanes), 0);
}

TEST(BoundingBox, InsideCrossingAndOutside) {
    // A box 20 wide (A along x), 10 high (B) and 1 deep (C), centred at z 0.5.
    const BoundingBox box(D3DXVECTOR3(0, 0, 0.5f), D3DXVECTOR3(20, 0, 0), D3DXVECTOR3(0, 10, 0),
                          D3DXVECTOR3(0, 0, 1));
    const struct {
        float x, y, z;
        int inside;
    } cases[] = {
        {0, 0, 0, 1},   {329, 0, 0, 1},  {331, 0, 0, 0},  {-331, 0, 0, 0},  {0, 244, 0, 1},
        {0, 246, 0, 0}, {0, 0, 1.9f, 1}, {0, 0, 2.1f, 0}, {0, 0, -1.9f, 1}, {0, 0, -2.1f, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(box.InFrustum(Translation(c.x, c.y, c.z), Identity(), kPlanes), c.inside)
            << c.x << "," << c.y << "," << c.z;
    }
    // Turned a quarter about z, the long axis stands upright: 10 past the top, 5 across.
    D3DXMATRIX turn;
    D3DXMatrixRotationYawPitchRoll(&turn, 0, 0, 1.5707963f);
    EXPECT_EQ(box.InFrustum(turn * Translation(0, 249, 0), Identity(), kPlanes), 1);
    EXPECT_EQ(box.InFrustum(turn * Translation(0, 251, 0), Identity(), kPlanes), 0);
    EXPECT_EQ(box.InFrustum(turn * Translation(324, 0, 0), Identity(), kPlanes), 1);
    EXPECT_EQ(box.InFrustum(turn * Translation(326, 0, 0), Identity(), kPlanes), 0);
}

}  // namespace
