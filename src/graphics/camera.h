// A camera: eye, viewing direction and up vector, and the view matrix they give (left-handed
// look-at), which Apply makes the device's view.
#pragma once

#include "platform/d3dx8.h"

class Camera {
  public:
    // Vectors and matrices start zeroed; the engine sets them before first use.
    Camera() = default;
    virtual ~Camera() = default;

    void SetEye(float x, float y, float z);
    // Stored normalised.
    void SetDirection(float x, float y, float z);
    void SetUp(float x, float y, float z);
    // The look-at matrix into out, and its inverse into the camera's inverse view.
    void ComputeView(D3DXMATRIX* out);
    void Update();
    void Apply();

    const D3DXVECTOR3& Eye() const { return eye_; }
    const D3DXVECTOR3& Direction() const { return direction_; }
    const D3DXVECTOR3& Up() const { return up_; }
    const D3DXMATRIX& ViewMatrix() const { return view_; }
    const D3DXMATRIX& InverseViewMatrix() const { return inverseView_; }

  private:
    D3DXVECTOR3 eye_{0, 0, 0};
    D3DXVECTOR3 direction_{0, 0, 0};
    D3DXVECTOR3 up_{0, 0, 0};
    D3DXMATRIX view_{D3DMATRIX{}};
    D3DXMATRIX inverseView_{D3DMATRIX{}};
};
