// Frustum tests of bounding boxes and spheres.
#include "scene3d/bounding_volume.h"

#include <cmath>

namespace {

// Carries a volume into view space and compares its signed distance from each clip plane with how
// far the volume reaches towards it. The first plane with the whole volume outside ends the test.
// Planes are taken one at a time, so a volume near a frustum corner can pass them all and still be
// out of sight.
D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& p, const D3DXMATRIX& m) {
    D3DXVECTOR4 r;
    D3DXVec3Transform(&r, &p, &m);
    return D3DXVECTOR3(r.x, r.y, r.z);
}

float Dot(const D3DXVECTOR3& v, const float plane[4]) {
    return v.x * plane[0] + v.y * plane[1] + v.z * plane[2];
}

}  // namespace

int BoundingBox::InFrustum(const D3DXMATRIX& world, const D3DXMATRIX& view,
                           const ClipPlaneSet& planes) const {
    const D3DXMATRIX m = world * view;
    const D3DXVECTOR3 p = TransformPoint(centre_, m);
    const D3DXVECTOR3 origin = TransformPoint(D3DXVECTOR3(0, 0, 0), m);
    // An axis is a direction, so the transformed origin is subtracted to take the translation out
    // again.
    const D3DXVECTOR3 a = TransformPoint(axis_a_, m) - origin;
    const D3DXVECTOR3 b = TransformPoint(axis_b_, m) - origin;
    const D3DXVECTOR3 c = TransformPoint(axis_c_, m) - origin;
    // The centres of the two faces that A spans between; B and C give the faces' half extent.
    const D3DXVECTOR3 e1 = p + a * 0.5f;
    const D3DXVECTOR3 e2 = p - a * 0.5f;
    for (const float* plane : planes) {
        // With products 2 and -4 the reach is -0.5 * (2 + 4) = -3: a face centre at -2 still has a
        // corner at +1, inside the plane.
        const float reach = -0.5f * (std::fabs(Dot(b, plane)) + std::fabs(Dot(c, plane)));
        if (Dot(e1, plane) + plane[3] < reach && Dot(e2, plane) + plane[3] < reach) return 0;
    }
    return 1;
}

int BoundingSphere::InFrustum(const D3DXMATRIX& world, const D3DXMATRIX& view,
                              const ClipPlaneSet& planes) const {
    const D3DXMATRIX m = world * view;
    const D3DXVECTOR3 c = TransformPoint(centre_, m);
    const D3DXVECTOR3 offset = TransformPoint(surface_, m) - c;
    const float radius = D3DXVec3Length(&offset);
    for (const float* plane : planes) {
        // The radius is a true length, so the plane normals must be unit vectors here; the box
        // test scales both sides alike.
        if (Dot(c, plane) + plane[3] < -radius) return 0;
    }
    return 1;
}
