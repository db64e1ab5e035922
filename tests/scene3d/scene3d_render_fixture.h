// The render queue on the device as start-up leaves them for the 3D paths: the 640x480
// orthographic projection with its clip planes, the main camera's view and lighting off.
#pragma once

#include "graphics/camera.h"
#include "render2d/render_fixture.h"
#include "scene3d/light_table.h"
#include "scene3d/object3d_table.h"

class Scene3DRenderTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        Graphics::SetOrtho2D(640.0f, 480.0f, 1.0f, 2.0f);
        LightTable::DisableLighting();
        // The main camera: at (320, 240, -1) looking along +z with y down the screen.
        Camera camera;
        camera.SetEye(320.0f, 240.0f, -1.0f);
        camera.SetDirection(0.0f, 0.0f, 1.0f);
        camera.SetUp(0.0f, -1.0f, 0.0f);
        camera.Update();
        camera.Apply();
    }
    void TearDown() override {
        queue_->Model().object = -1;
        queue_->Model().anime.Release();
        queue_->Model().sphere = BoundingSphere();
        Object3DTable::Clear();
        RenderTest::TearDown();
    }
};
