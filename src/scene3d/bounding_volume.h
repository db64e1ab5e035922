// Bounding volumes of 3D models, tested against six clip planes (a, b, c, d) in view space: a
// point p is inside a plane when a*p.x + b*p.y + c*p.z + d >= 0. The tests are conservative:
// they report 0 only for a volume that lies wholly outside one plane.
#pragma once

#include "platform/d3dx8.h"

// Six planes of four floats, as Graphics::ClipPlanes keeps them.
using ClipPlaneSet = float[6][4];

class BoundingBox {
  public:
    BoundingBox() = default;
    BoundingBox(const D3DXVECTOR3& centre, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                const D3DXVECTOR3& c)
        : centre_(centre), axis_a_(a), axis_b_(b), axis_c_(c) {}
    virtual ~BoundingBox() = default;

    int InFrustum(const D3DXMATRIX& world, const D3DXMATRIX& view,
                  const ClipPlaneSet& planes) const;

  private:
    D3DXVECTOR3 centre_{0, 0, 0};
    // Each axis spans the whole box, from one face to the opposite one.
    D3DXVECTOR3 axis_a_{0, 0, 0};
    D3DXVECTOR3 axis_b_{0, 0, 0};
    D3DXVECTOR3 axis_c_{0, 0, 0};
};

class BoundingSphere {
  public:
    BoundingSphere() = default;
    BoundingSphere(const D3DXVECTOR3& centre, const D3DXVECTOR3& surface_point)
        : centre_(centre), surface_(surface_point) {}
    virtual ~BoundingSphere() = default;

    // The radius is the distance of the centre and the surface point after transformation.
    int InFrustum(const D3DXMATRIX& world, const D3DXMATRIX& view,
                  const ClipPlaneSet& planes) const;

  private:
    D3DXVECTOR3 centre_{0, 0, 0};
    D3DXVECTOR3 surface_{0, 0, 0};
};
