// Placement of one 3D object: position, scale and rotation composed into a world matrix
// (row vectors: world = S x R x T). SharedTransform is the one the draw commands load their
// placement into when they are built.
#pragma once

#include "platform/d3dx8.h"

class Transform {
  public:
    Transform() = default;
    virtual ~Transform() = default;

    // Rotation identity, scale (1, 1, 1), position (0, 0, 0).
    void Reset();
    void SetPosition(float x, float y, float z);
    void SetScale(float x, float y, float z);
    void SetYawPitchRoll(float yaw, float pitch, float roll);
    // Rows (R_i, U_i, D_i, 0) with R = D x U; the up vector is not made perpendicular to the
    // direction, so the rotation is orthonormal only when the caller's vectors are.
    void SetOrientation(float dir_x, float dir_y, float dir_z, float up_x, float up_y, float up_z);

    const D3DXMATRIX& Compose();
    // As Compose, with the camera's rotation (the inverse view without its translation) between
    // the rotation and the translation, so the object faces the camera.
    const D3DXMATRIX& ComposeBillboard();
    const D3DXMATRIX& World() const { return world_; }
    // Sets the last composed world matrix on the device; nothing without a device.
    void ApplyWorld() const;

    const D3DXVECTOR3& Position() const { return position_; }
    const D3DXVECTOR3& Scale() const { return scale_; }
    const D3DXMATRIX& Rotation() const { return rotation_; }

  private:
    const D3DXMATRIX& ComposeWith(const D3DXMATRIX* camera_rotation);

    D3DXVECTOR3 position_;
    D3DXVECTOR3 scale_;
    D3DXMATRIX rotation_;
    D3DXMATRIX world_;
};

// Built before the entry point runs and destroyed at exit.
extern Transform SharedTransform;
