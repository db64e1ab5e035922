// The device module brought up windowed, as start-up does, and taken down after each test.
#include "scene3d_test_device.h"

void Scene3DDeviceTest::SetUp() {
    ASSERT_GE(Graphics::Create(nullptr, 3, 640, 480, D3DFMT_X8R8G8B8, D3DFMT_D16), 0)
        << Graphics::LastError();
    ASSERT_NE(Graphics::Device(), nullptr);
}

void Scene3DDeviceTest::TearDown() {
    Graphics::Destroy();
}
