// Lights by handle and the lighting switch on the device.
#include "scene3d/light_table.h"

#include <gtest/gtest.h>

#include "scene3d_test_device.h"

namespace {

D3DLIGHT8 DirectionalLight(float dx) {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 0.5f, 0.25f, 1};
    light.Ambient = {0.1f, 0.2f, 0.3f, 1};
    light.Direction = {dx, -1, 0};
    return light;
}

// Shut-down runs after the device is gone: every call is then a quiet no-op.
TEST(LightTableWithoutDevice, DoesNothing) {
    ASSERT_EQ(Graphics::Device(), nullptr);
    LightTable::EnableLighting();
    LightTable::DisableLighting();
    const int h = LightTable::Add(new Light(DirectionalLight(1)));
    LightTable::Select(h, 0);
    EXPECT_EQ(LightTable::Get(h)->Slot(), 0);
    EXPECT_EQ(LightTable::Current(), nullptr);
    LightTable::Clear();
    EXPECT_EQ(LightTable::Get(h), nullptr);
}

class LightTableTest : public Scene3DDeviceTest {
  protected:
    void TearDown() override {
        LightTable::Clear();
        Scene3DDeviceTest::TearDown();
    }

    DWORD Lighting() const {
        DWORD value = 12345;
        device()->GetRenderState(D3DRS_LIGHTING, &value);
        return value;
    }
};

TEST_F(LightTableTest, SwitchAndSelect) {
    LightTable::EnableLighting();
    EXPECT_EQ(Lighting(), static_cast<DWORD>(TRUE));
    LightTable::DisableLighting();
    EXPECT_EQ(Lighting(), static_cast<DWORD>(FALSE));

    const int first = LightTable::Add(new Light(DirectionalLight(1)));
    const int second = LightTable::Add(new Light(DirectionalLight(2)));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(LightTable::Add(nullptr), -1);
    LightTable::Select(second, 3);
    Light* light = LightTable::Get(second);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->Slot(), 3);
    D3DLIGHT8 on_device{};
    ASSERT_EQ(device()->GetLight(3, &on_device), D3D_OK);
    EXPECT_EQ(on_device.Direction.x, 2);
    EXPECT_EQ(light->Direction().x, 2);
    EXPECT_EQ(light->Diffuse().g, 0.5f);
    EXPECT_EQ(light->Ambient().b, 0.3f);

    // Lighting is off, as always in the game: no current light even after a selection.
    EXPECT_EQ(LightTable::Current(), nullptr);
    LightTable::EnableLighting();
    EXPECT_EQ(LightTable::Current(), light);

    // A bad index changes neither the device nor the current light.
    for (int bad : {-1, 2, 100}) {
        LightTable::Select(bad, 5);
        EXPECT_EQ(LightTable::Current(), light);
        EXPECT_EQ(LightTable::Get(bad), nullptr);
    }
    EXPECT_NE(device()->GetLight(5, &on_device), D3D_OK);
}

TEST_F(LightTableTest, ClearSwitchesOffAndKeepsTheIndex) {
    LightTable::Add(new Light(DirectionalLight(1)));
    const int second = LightTable::Add(new Light(DirectionalLight(2)));
    LightTable::Select(second, 0);
    LightTable::EnableLighting();
    LightTable::Clear();
    EXPECT_EQ(Lighting(), static_cast<DWORD>(FALSE));
    EXPECT_EQ(LightTable::Get(0), nullptr);
    EXPECT_EQ(LightTable::Get(second), nullptr);

    // Numbering starts again at 0, and the old index 1 names whatever is there now.
    EXPECT_EQ(LightTable::Add(new Light(DirectionalLight(3))), 0);
    const int again = LightTable::Add(new Light(DirectionalLight(4)));
    LightTable::EnableLighting();
    ASSERT_NE(LightTable::Current(), nullptr);
    EXPECT_EQ(LightTable::Current(), LightTable::Get(again));
}

}  // namespace
