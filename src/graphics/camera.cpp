/*
 * Turns an eye, a direction and an up vector into a view matrix and its inverse. The setters only
 * store their values, so Update must follow them before Apply sends the result to the device.
 */
#include "graphics/camera.h"

#include "graphics/graphics.h"

void Camera::SetEye(float x, float y, float z) {
    eye_.x = x;
    eye_.y = y;
    eye_.z = z;
}

void Camera::SetDirection(float x, float y, float z) {
    direction_.x = x;
    direction_.y = y;
    direction_.z = z;
    D3DXVec3Normalize(&direction_, &direction_);
}

void Camera::SetUp(float x, float y, float z) {
    up_.x = x;
    up_.y = y;
    up_.z = z;
    D3DXVec3Normalize(&up_, &up_);
}

void Camera::ComputeView(D3DXMATRIX* out) {
    D3DXVECTOR3 target = eye_;
    target.x += direction_.x;
    target.y += direction_.y;
    target.z += direction_.z;
    D3DXMatrixLookAtLH(out, &eye_, &target, &up_);
    // Calling ComputeView directly replaces this inverse but leaves view_ unchanged.
    D3DXMatrixInverse(&inverseView_, nullptr, out);
}

void Camera::Update() {
    ComputeView(&view_);
}

void Camera::Apply() {
    Graphics::SetView(view_);
}
