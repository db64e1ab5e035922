// World matrices of 3D objects.
#include "scene3d/transform.h"

#include "graphics/graphics.h"

// Combines an object's scale, rotation and position into a world matrix and hands it to the
// Direct3D 8 device. The setters only store their part; Compose and ComposeBillboard rebuild the
// matrix through ComposeWith, and ApplyWorld sends the last one built. A setter called after
// composing therefore shows only after the next compose.
Transform SharedTransform;

void Transform::Reset() {
    D3DXMatrixIdentity(&rotation_);
    scale_ = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    position_ = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void Transform::SetPosition(float x, float y, float z) {
    position_ = D3DXVECTOR3(x, y, z);
}

void Transform::SetScale(float x, float y, float z) {
    scale_ = D3DXVECTOR3(x, y, z);
}

void Transform::SetYawPitchRoll(float yaw, float pitch, float roll) {
    D3DXMatrixRotationYawPitchRoll(&rotation_, yaw, pitch, roll);
}

void Transform::SetOrientation(float dir_x, float dir_y, float dir_z, float up_x, float up_y,
                               float up_z) {
    D3DXVECTOR3 d(dir_x, dir_y, dir_z);
    D3DXVECTOR3 u(up_x, up_y, up_z);
    D3DXVec3Normalize(&d, &d);
    D3DXVec3Normalize(&u, &u);
    D3DXVECTOR3 r;
    D3DXVec3Cross(&r, &d, &u);
    D3DXVec3Normalize(&r, &r);
    // The axes fill the columns, so a row vector p turns into (p.r, p.u, p.d).
    rotation_ = D3DXMATRIX(r.x, u.x, d.x, 0,  //
                           r.y, u.y, d.y, 0,  //
                           r.z, u.z, d.z, 0,  //
                           0, 0, 0, 1);
}

const D3DXMATRIX& Transform::ComposeWith(const D3DXMATRIX* camera_rotation) {
    D3DXMATRIX scaling, translation;
    D3DXMatrixScaling(&scaling, scale_.x, scale_.y, scale_.z);
    D3DXMatrixTranslation(&translation, position_.x, position_.y, position_.z);
    D3DXMatrixMultiply(&world_, &scaling, &rotation_);
    // The camera's turn comes after the object's own rotation and before the translation, so it
    // swings the object about its own origin without moving its position.
    if (camera_rotation != nullptr) D3DXMatrixMultiply(&world_, &world_, camera_rotation);
    D3DXMatrixMultiply(&world_, &world_, &translation);
    return world_;
}

const D3DXMATRIX& Transform::Compose() {
    return ComposeWith(nullptr);
}

const D3DXMATRIX& Transform::ComposeBillboard() {
    D3DXMATRIX camera = Graphics::InverseView();
    // With its translation row left in, the inverse view would add the camera's position to the
    // object's.
    camera._41 = 0.0f, camera._42 = 0.0f, camera._43 = 0.0f, camera._44 = 1.0f;
    return ComposeWith(&camera);
}

void Transform::ApplyWorld() const {
    IDirect3DDevice8* device = Graphics::Device();
    if (device != nullptr) device->SetTransform(D3DTS_WORLD, &world_);
}
