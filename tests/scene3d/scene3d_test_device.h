// A software device made the way the engine makes it, for the 3D layer's tests.
#pragma once

#include <gtest/gtest.h>

#include "graphics/graphics.h"

class Scene3DDeviceTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    IDirect3DDevice8* device() const { return Graphics::Device(); }
};
