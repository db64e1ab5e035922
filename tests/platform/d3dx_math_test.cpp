// D3DX math with its conventions: row vectors (p x M), left-handed, outputs that may alias.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/d3dx8.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a(i, j), b(i, j), tolerance) << i << "," << j;
    }
}

void ExpectNear(const D3DXVECTOR4& v, float x, float y, float z, float w) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
    EXPECT_NEAR(v.w, w, 1e-5f);
}

D3DXVECTOR4 Apply(const D3DXMATRIX& m, float x, float y, float z) {
    const D3DXVECTOR3 p(x, y, z);
    D3DXVECTOR4 r;
    D3DXVec3Transform(&r, &p, &m);
    return r;
}

D3DXMATRIX Identity() {
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
}

TEST(D3dxMath, ScalingTranslationAndMultiplyOrder) {
    D3DXMATRIX s, t, st;
    D3DXMatrixScaling(&s, 2, 3, 4);
    D3DXMatrixTranslation(&t, 10, 20, 30);
    D3DXMatrixMultiply(&st, &s, &t);
    // Row vectors: S x T scales first, then moves.
    ExpectNear(Apply(st, 1, 1, 1), 12, 23, 34, 1);
    ExpectNear(Apply(t * s, 1, 1, 1), 22, 63, 124, 1);
    // The output may be an input.
    D3DXMatrixMultiply(&s, &s, &t);
    ExpectNear(s, st);
    D3DXMATRIX tt;
    D3DXMatrixTranspose(&tt, &t);
    EXPECT_EQ(tt(0, 3), 10);
    EXPECT_EQ(tt(3, 0), 0);
    D3DXMatrixTranspose(&tt, &tt);
    EXPECT_EQ(tt, t);
}

TEST(D3dxMath, RotationsAreLeftHanded) {
    D3DXMATRIX r;
    // Yaw: +x turns toward -z (clockwise seen from +y in a left-handed frame).
    D3DXMatrixRotationYawPitchRoll(&r, kPi / 2, 0, 0);
    ExpectNear(Apply(r, 1, 0, 0), 0, 0, -1, 1);
    // Pitch: +y turns toward +z.
    D3DXMatrixRotationYawPitchRoll(&r, 0, kPi / 2, 0);
    ExpectNear(Apply(r, 0, 1, 0), 0, 0, 1, 1);
    // Roll: +x turns toward +y.
    D3DXMatrixRotationYawPitchRoll(&r, 0, 0, kPi / 2);
    ExpectNear(Apply(r, 1, 0, 0), 0, 1, 0, 1);
    // Roll first, then pitch, then yaw.
    D3DXMATRIX roll, pitch, yaw, all;
    D3DXMatrixRotationYawPitchRoll(&roll, 0, 0, 0.3f);
    D3DXMatrixRotationYawPitchRoll(&pitch, 0, 0.5f, 0);
    D3DXMatrixRotationYawPitchRoll(&yaw, 0.7f, 0, 0);
    D3DXMatrixRotationYawPitchRoll(&all, 0.7f, 0.5f, 0.3f);
    ExpectNear(all, roll * pitch * yaw);
}

TEST(D3dxMath, QuaternionRotationAndSlerp) {
    // Half a turn about y as a quaternion matches the yaw matrix.
    const float h = std::sin(0.6f / 2);
    const D3DXQUATERNION q(0, h, 0, std::cos(0.6f / 2));
    D3DXMATRIX from_q, from_yaw;
    D3DXMatrixRotationQuaternion(&from_q, &q);
    D3DXMatrixRotationYawPitchRoll(&from_yaw, 0.6f, 0, 0);
    ExpectNear(from_q, from_yaw);

    const D3DXQUATERNION id(0, 0, 0, 1);
    const D3DXQUATERNION quarter(0, std::sin(kPi / 4), 0, std::cos(kPi / 4));
    D3DXQUATERNION r;
    D3DXQuaternionSlerp(&r, &id, &quarter, 0.5f);
    EXPECT_NEAR(r.y, std::sin(kPi / 8), 1e-5f);
    EXPECT_NEAR(r.w, std::cos(kPi / 8), 1e-5f);
    D3DXQuaternionSlerp(&r, &id, &quarter, 0);
    EXPECT_NEAR(r.w, 1, 1e-6f);
    D3DXQuaternionSlerp(&r, &id, &quarter, 1);
    EXPECT_NEAR(r.y, quarter.y, 1e-6f);
    // -q is the same rotation: the blend takes the short way, not through a full turn.
    const D3DXQUATERNION flipped(-quarter.x, -quarter.y, -quarter.z, -quarter.w);
    D3DXQuaternionSlerp(&r, &id, &flipped, 0.5f);
    EXPECT_NEAR(r.y, std::sin(kPi / 8), 1e-5f);
    EXPECT_NEAR(r.w, std::cos(kPi / 8), 1e-5f);
    // Equal inputs do not divide by a zero sine.
    D3DXQuaternionSlerp(&r, &quarter, &quarter, 0.3f);
    EXPECT_NEAR(r.y, quarter.y, 1e-6f);
    EXPECT_NEAR(r.w, quarter.w, 1e-6f);
}

TEST(D3dxMath, InverseUndoesAndRefusesSingular) {
    D3DXMATRIX s, r, t, m;
    D3DXMatrixScaling(&s, 2, 0.5f, 4);
    D3DXMatrixRotationYawPitchRoll(&r, 0.4f, -1.1f, 2.0f);
    D3DXMatrixTranslation(&t, 3, -7, 11);
    m = s * r * t;
    m(0, 3) = 0.25f;  // not affine either
    D3DXMATRIX inv;
    float det = 0;
    ASSERT_NE(D3DXMatrixInverse(&inv, &det, &m), nullptr);
    ExpectNear(m * inv, Identity(), 1e-4f);
    ExpectNear(inv * m, Identity(), 1e-4f);
    D3DXMATRIX scale_only;
    D3DXMatrixScaling(&scale_only, 2, 3, 4);
    D3DXMatrixInverse(&inv, &det, &scale_only);
    EXPECT_NEAR(det, 24, 1e-5f);
    // In place.
    D3DXMATRIX in_place = m;
    D3DXMatrixInverse(&in_place, nullptr, &in_place);
    ExpectNear(m * in_place, Identity(), 1e-4f);

    D3DXMATRIX singular;
    D3DXMatrixScaling(&singular, 1, 0, 1);
    D3DXMATRIX untouched = Identity();
    EXPECT_EQ(D3DXMatrixInverse(&untouched, &det, &singular), nullptr);
    EXPECT_EQ(det, 0);
    EXPECT_EQ(untouched, Identity());
}

TEST(D3dxMath, OrthoAndLookAt) {
    D3DXMATRIX ortho;
    D3DXMatrixOrthoLH(&ortho, 640, 480, 1, 2);
    ExpectNear(Apply(ortho, 320, -240, 1), 1, -1, 0, 1);
    ExpectNear(Apply(ortho, -320, 240, 2), -1, 1, 1, 1);
    ExpectNear(Apply(ortho, 0, 0, 1.5f), 0, 0, 0.5f, 1);

    // A camera at (0, 0, -5) looking at the origin leaves axes as they are, z moved by 5.
    const D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    ExpectNear(Apply(view, 1, 2, 3), 1, 2, 8, 1);
    // Looking along +x: world +x is the view's +z, world +z the view's -x.
    const D3DXVECTOR3 side_eye(1, 2, 3), side_at(2, 2, 3);
    D3DXMatrixLookAtLH(&view, &side_eye, &side_at, &up);
    ExpectNear(Apply(view, 1, 2, 3), 0, 0, 0, 1);
    ExpectNear(Apply(view, 2, 2, 3), 0, 0, 1, 1);
    ExpectNear(Apply(view, 1, 2, 4), -1, 0, 0, 1);
    ExpectNear(Apply(view, 1, 3, 3), 0, 1, 0, 1);
}

TEST(D3dxMath, VectorsNormaliseAndTransform) {
    D3DXVECTOR3 v(3, 0, 4);
    D3DXVec3Normalize(&v, &v);
    EXPECT_NEAR(v.x, 0.6f, 1e-6f);
    EXPECT_NEAR(v.z, 0.8f, 1e-6f);
    const D3DXVECTOR3 zero(0, 0, 0);
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &zero);
    EXPECT_EQ(n, zero);
    D3DXVECTOR4 w(1, 1, 1, 1);
    D3DXVec4Normalize(&w, &w);
    ExpectNear(w, 0.5f, 0.5f, 0.5f, 0.5f);
    const D3DXVECTOR4 zero4(0, 0, 0, 0);
    D3DXVec4Normalize(&w, &zero4);
    EXPECT_EQ(w, zero4);

    D3DXMATRIX m = Identity();
    m(3, 3) = 2;  // Vec3Transform returns w without dividing by it
    m(3, 0) = 5;
    ExpectNear(Apply(m, 1, 2, 3), 6, 2, 3, 2);
    D3DXVECTOR4 p(1, 2, 3, 0);  // a direction ignores the translation row
    D3DXVec4Transform(&p, &p, &m);
    ExpectNear(p, 1, 2, 3, 0);

    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
    D3DXVECTOR3 z;
    D3DXVec3Cross(&z, &x, &y);
    EXPECT_EQ(z, D3DXVECTOR3(0, 0, 1));
}

TEST(D3dxMath, FvfVertexSizes) {
    const struct {
        DWORD fvf;
        UINT size;
    } cases[] = {
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24},
        {D3DFVF_XYZ | D3DFVF_NORMAL, 24},
        {D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1, 48},
        {D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_SPECULAR, 20},
        {D3DFVF_XYZ | D3DFVF_TEX2 | (1u << 16) | (3u << 18), 12 + 12 + 4},
        {0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(D3DXGetFVFVertexSize(c.fvf), c.size) << c.fvf;
}

}  // namespace
