// The device module: creation and its failures, frames and device loss, display-mode changes,
// projection, view and clip planes, state lists, destruction, and calls without a device.
#include <cmath>
#include <cstring>

#include "frame/fatal_error.h"
#include "frame/shared_helpers.h"
#include "graphics/texture_table.h"
#include "graphics_fixture.h"
#include "platform/host_seam.h"
#include "platform/win_window.h"

namespace {

// Checks the global Graphics module from creation to destruction, with test hooks that make the
// platform refuse devices, report a 24-bit desktop or lose the device. Because the module, the
// hooks and the fatal error are shared by the whole process, each test has to leave them as it
// found them: the plain tests do so by hand, the fixtures in TearDown. GraphicsModule works
// without a window and reads pixels from the captured frame, while DisplayModes owns a window,
// since switching between full screen and windowed also has to restore its size and place.
struct CreationCase {
    const char* name;
    platform::DeviceTestHooks hooks;
    // The resource string that LastError must equal when creation fails.
    int stringId;  // 0: success
    // What Create must return. The code 0x82000001 has its top bit set, so as a signed HRESULT it
    // is negative and counts as a failure.
    HRESULT result;
};

TEST(GraphicsCreation, FailuresGiveTheirTextAndCode) {
    platform::DeviceTestHooks desktop24, noHal, none;
    desktop24.desktop24Bit = true;
    // Refusing only the HAL device must still succeed through the reference device; creation fails
    // when both are refused, as in the next line.
    noHal.refuseHalDevice = true;
    none.refuseHalDevice = none.refuseRefDevice = true;
    const CreationCase cases[] = {
        {"plain", {}, 0, 0},
        {"24-bit desktop", desktop24, 2, static_cast<HRESULT>(0x82000001u)},
        {"reference fallback", noHal, 0, 0},
        {"no device", none, 3, D3DERR_NOTAVAILABLE},
    };
    for (const CreationCase& c : cases) {
        platform::SetDeviceTestHooks(c.hooks);
        int result = Graphics::Create(nullptr, 3, 640, 480, D3DFMT_R5G6B5, D3DFMT_D16);
        EXPECT_EQ(result, c.result) << c.name;
        if (c.stringId == 0) {
            EXPECT_TRUE(Graphics::LastError().empty()) << c.name;
            EXPECT_NE(Graphics::Device(), nullptr) << c.name;
        } else {
            EXPECT_EQ(Graphics::LastError(), std::string(LoadResString(c.stringId))) << c.name;
            // Needed beside the comparison above: if the resource were missing, both texts could
            // be empty and still be equal.
            EXPECT_FALSE(Graphics::LastError().empty()) << c.name;
            EXPECT_EQ(Graphics::Device(), nullptr) << c.name;
            EXPECT_LT(Graphics::BeginFrame(0, 0, 0), 0) << c.name;
        }
        // The module is global, so each case has to start without the device of the one before.
        Graphics::Destroy();
    }
    platform::SetDeviceTestHooks({});
}

TEST(GraphicsCreation, WithoutADeviceEveryOperationIsHarmless) {
    // An earlier test in the same process might have left a device; this makes sure there is none.
    Graphics::Destroy();
    EXPECT_EQ(Graphics::Device(), nullptr);
    EXPECT_LT(Graphics::BeginFrame(0, 0, 0), 0);
    // Unlike BeginFrame, Reset and ChangeMode, which report a failure, EndFrame answers 0 when
    // there is no device.
    EXPECT_EQ(Graphics::EndFrame(), 0);
    EXPECT_LT(Graphics::Reset(), 0);
    EXPECT_LT(Graphics::ChangeMode(1), 0);
    // These calls return nothing to check: the test is that they come back at all.
    Graphics::SetOrtho2D(640, 480, 1, 2);
    Graphics::ApplyRenderStates(Graphics::RenderStates2D, 9);
    Graphics::SaveRenderTargets();
    EXPECT_EQ(TextureTable::Create(2, 4, 4, 0, D3DPOOL_MANAGED), -1);
    TextureTable::SetToStage(0, 0);
    Graphics::Destroy();
}

// Adds nothing to the fixture and only gives these tests their own suite name. They start on a
// windowed device in mode 3, made with a null window.
class GraphicsModule : public GraphicsTest {};

TEST_F(GraphicsModule, CreationMakesTheQuadIndexBufferAndChecksFormats) {
    EXPECT_EQ(Graphics::DisplayMode(), 3);
    EXPECT_EQ(Graphics::IsFullScreen(), 0);
    EXPECT_EQ(Graphics::HasHardwareVertexShaders(), 1);
    EXPECT_EQ(Graphics::Caps().MaxTextureWidth, 2048u);
    EXPECT_EQ(Graphics::DisplayFormat(), D3DFMT_X8R8G8B8);
    for (int type = 0; type < 6; ++type) EXPECT_EQ(IsTextureTypeSupported(type), 1);
    EXPECT_GE(Graphics::QuadIndexBufferHandle(), 0);
    D3DSURFACE_DESC desc;
    IDirect3DSurface8* back = nullptr;
    Graphics::Device()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    back->GetDesc(&desc);
    // GetBackBuffer adds a reference, which must be given back or the surface would outlive its
    // use here. The description is a copy and stays valid afterwards.
    back->Release();
    // The fixture asked for R5G6B5, so this shows that the requested format is not used in a
    // window.
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8) << "windowed takes the desktop's format";
    EXPECT_EQ(desc.Width, 640u);
}

TEST_F(GraphicsModule, FramesClearBeginAndPresent) {
    // The blue value 0x156 is cut to 0x56, which gives 0xFF123456 in the captured frame.
    ASSERT_EQ(Graphics::BeginFrame(0x12, 0x34, 0x156), 0);
    EXPECT_EQ(Graphics::EndFrame(), 0);
    ASSERT_EQ(frames_, 1);
    EXPECT_EQ(At(0, 0), 0xFF123456u) << "only the low byte of each channel";
}

TEST_F(GraphicsModule, DeviceLossKeepsManagedTexturesAndRebuildsDefaultOnes) {
    int managed = TextureTable::Create(2, 4, 4, 0, D3DPOOL_MANAGED);
    TextureTable::FillRect(managed, 0, 0, 4, 4, 0x20, 0x40, 0x60, 0xFF);
    int target = TextureTable::Create(1, 8, 8, 1, D3DPOOL_MANAGED);
    ASSERT_GE(target, 0);
    // Managed was asked for, yet a render target lands in the default pool. Direct3D does not keep
    // such textures over a reset, so the module has to release and remake them.
    EXPECT_EQ(TextureTable::Get(target)->Pool(), D3DPOOL_DEFAULT);
    // The next two frames report the loss and present nothing; the third finds the device ready to
    // be reset.
    platform::DeclareDeviceLost(2);
    EXPECT_EQ(Graphics::BeginFrame(0, 0, 0), D3DERR_DEVICELOST);
    EXPECT_EQ(Graphics::BeginFrame(0, 0, 0), D3DERR_DEVICELOST);
    EXPECT_EQ(frames_, 0);
    // Not reset yet: this frame resets the device (the default-pool target released and made
    // again) and then draws normally.
    ASSERT_EQ(Graphics::BeginFrame(0, 0, 0), 0);
    EXPECT_NE(TextureTable::Get(target)->D3DTexture(), nullptr);
    TextureTable::SetToStage(managed, 0);
    // The 4 x 4 quad covers pixels 10 to 13 both ways, so the two checks below read its opposite
    // corners. White as vertex colour leaves the texture's 0x20, 0x40, 0x60 unchanged, which
    // proves that the managed contents survived.
    DrawPicture(10, 10, 4, 4, 4, 4, 0xFFFFFFFF);
    Graphics::EndFrame();
    ASSERT_EQ(frames_, 1);
    EXPECT_EQ(At(10, 10), 0xFF204060u);
    EXPECT_EQ(At(13, 13), 0xFF204060u);
    // The projection goes to the new device again.
    D3DXMATRIX sent;
    Graphics::Device()->GetTransform(D3DTS_PROJECTION, &sent);
    EXPECT_EQ(std::memcmp(&sent, &Graphics::Projection(), sizeof sent), 0);
}

TEST_F(GraphicsModule, PresentModeAboveThreeChangesOnlyTheFormat) {
    EXPECT_EQ(Graphics::SetPresentMode(7, D3DFMT_R5G6B5), 1);
    EXPECT_EQ(Graphics::DisplayMode(), 7);
    EXPECT_EQ(Graphics::IsFullScreen(), 0);
    // Goes back to mode 3, the one the fixture created, because the mode is part of the module's
    // global state.
    Graphics::SetPresentMode(3, D3DFMT_UNKNOWN);
}

TEST_F(GraphicsModule, OrthoProjectionClipPlanesAndView) {
    Graphics::SetOrtho2D(640, 480, 1, 2);
    // Each row holds a, b, c, d of a plane a*x + b*y + c*z + d. The fourth, {-1, 0, 0, 320}, gives
    // 0 at x = 320 and a negative value beyond, so the side planes stand half the width and half
    // the height from the centre.
    const float want[6][4] = {{0, 0, 1, 1},    {0, 0, -1, 2},   {1, 0, 0, 320},
                              {-1, 0, 0, 320}, {0, -1, 0, 240}, {0, 1, 0, 240}};
    for (int p = 0; p < 6; ++p) {
        for (int k = 0; k < 4; ++k) EXPECT_EQ(Graphics::ClipPlanes()[p][k], want[p][k]);
    }
    EXPECT_FLOAT_EQ(Graphics::Projection()._11, 2.0f / 640);
    EXPECT_FLOAT_EQ(Graphics::Projection()._22, 2.0f / 480);
    D3DXMATRIX view;
    D3DXMatrixTranslation(&view, -320, -240, 1);
    Graphics::SetView(view);
    // The inverse of a pure translation is the opposite one: -320, -240, 1 becomes 320, 240, -1.
    EXPECT_FLOAT_EQ(Graphics::InverseView()._41, 320);
    EXPECT_FLOAT_EQ(Graphics::InverseView()._42, 240);
    EXPECT_FLOAT_EQ(Graphics::InverseView()._43, -1);
    D3DXMATRIX sent;
    // SetView must also hand the matrix to the device, not only keep it for the inverse.
    Graphics::Device()->GetTransform(D3DTS_VIEW, &sent);
    EXPECT_FLOAT_EQ(sent._41, -320);
}

TEST_F(GraphicsModule, StateListsApplyInOrderAndCountZeroSetsNothing) {
    // A count of 0 with a list that is not empty: the count decides, not the contents. Direct3D's
    // default for alpha blending is FALSE, and it must still be so.
    Graphics::ApplyRenderStates(Graphics::BlendStates[0], 0);
    DWORD value = 0;
    Graphics::Device()->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
    Graphics::ApplyRenderStates(Graphics::BlendStates[0], 4);
    Graphics::Device()->GetRenderState(D3DRS_DESTBLEND, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ONE));
    Graphics::ApplyTextureStageStates(0, Graphics::ModelLayerStageStates, 10);
    Graphics::Device()->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_SELECTARG1));
}

// Starts at a value that is neither 0 nor 1, so a callback that never ran cannot be taken for
// either answer. The callbacks capture nothing, so their results have to travel through these
// variables.
int callbackTexturesSeen = -2;
int callbackOrder = 0;
int firstCallback = 0;
int secondCallback = 0;

TEST_F(GraphicsModule, DestroyRunsReleaseCallbacksBeforeTheTablesAreEmptied) {
    // Static so that the lambda can use it without a capture. It is assigned on a separate line
    // because a static initialiser would run only once, and a repeated test would keep an old
    // handle.
    static int handle;
    handle = TextureTable::Create(2, 4, 4, 0, D3DPOOL_MANAGED);
    callbackOrder = 0;
    Graphics::AddReleaseCallback([] {
        // Becomes 1 if the texture can still be looked up, which shows that callbacks may use the
        // tables while Destroy is running.
        callbackTexturesSeen = TextureTable::Get(handle) != nullptr;
        firstCallback = ++callbackOrder;
    });
    Graphics::AddReleaseCallback([] { secondCallback = ++callbackOrder; });
    Graphics::Destroy();
    EXPECT_EQ(callbackTexturesSeen, 1);
    EXPECT_EQ(firstCallback, 1);
    EXPECT_EQ(secondCallback, 2);
    EXPECT_EQ(TextureTable::Get(handle), nullptr);
    Graphics::Destroy();  // twice is harmless
    EXPECT_EQ(callbackOrder, 2) << "the callbacks are emptied";
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

// Begins each test windowed in mode 3, with no hooks set and no fatal error pending.
class DisplayModes : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SetDeviceTestHooks({});
        ClearFatalError();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "VelmoraGraphicsTest";
        // This runs before each test, so the class may already be registered. The result is not
        // looked at; the check on window_ below tells whether the class can be used.
        RegisterClassExA(&wc);
        // The outer size is the client area plus borders and caption, so that the client area
        // comes to 640 x 480. With a 3-pixel frame and a 19-pixel caption it would be 646 x 505.
        window_ = CreateWindowExA(
            0, "VelmoraGraphicsTest", "Test", WS_POPUP | WS_CAPTION, 40, 30,
            640 + 2 * GetSystemMetrics(SM_CXDLGFRAME),
            480 + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME), nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        ASSERT_EQ(Graphics::Create(window_, 3, 640, 480, D3DFMT_R5G6B5, D3DFMT_D16), 0);
    }
    void TearDown() override {
        // The device goes before the window it was created on. TearDown also runs when SetUp has
        // failed, hence the check on the window.
        Graphics::Destroy();
        if (IsWindow(window_)) DestroyWindow(window_);
        platform::SetDeviceTestHooks({});
        platform::host::ResetSession();
        ClearFatalError();
    }
    HWND window_ = nullptr;
};

TEST_F(DisplayModes, ToggleFullScreenAndBackTwiceKeepsA640By480ClientArea) {
    RECT before{};
    GetWindowRect(window_, &before);
    // The second round starts from the state the first one left, so a size or style that drifts
    // with each switch shows up in the comparison at the end.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(Graphics::ChangeMode(1), 0);
        EXPECT_EQ(Graphics::IsFullScreen(), 1);
        IDirect3DSurface8* back = nullptr;
        Graphics::Device()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        D3DSURFACE_DESC desc;
        back->GetDesc(&desc);
        back->Release();
        EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8) << "full screen keeps the desktop's format";
        EXPECT_EQ(desc.Width, 640u);
        ASSERT_GE(Graphics::BeginFrame(0, 0, 0), 0);
        Graphics::EndFrame();
        ASSERT_EQ(Graphics::ChangeMode(3), 0);
        EXPECT_EQ(Graphics::IsFullScreen(), 0);
        ASSERT_GE(Graphics::BeginFrame(0, 0, 0), 0);
        Graphics::EndFrame();
    }
    RECT client{}, after{};
    GetClientRect(window_, &client);
    GetWindowRect(window_, &after);
    EXPECT_EQ(client.right - client.left, 640);
    EXPECT_EQ(client.bottom - client.top, 480);
    // Position as well as size must come back; a RECT is four LONGs without padding, so comparing
    // the bytes is exact.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(GetFatalError().pending, 0);
}

TEST_F(DisplayModes, AModeThatNeverWorksGoesBackToThePreviousOne) {
    // Full screen has to be reached before the hook is set, so that there is a working mode to go
    // back to.
    ASSERT_EQ(Graphics::ChangeMode(1), 0);
    // The desktop turns 24-bit: windowed mode cannot be had, full screen still can.
    platform::DeviceTestHooks hooks;
    hooks.desktop24Bit = true;
    platform::SetDeviceTestHooks(hooks);
    // S_FALSE is 1, not a failure code: the device still works, but the requested mode was not
    // taken.
    EXPECT_EQ(Graphics::ChangeMode(3), S_FALSE);
    EXPECT_EQ(Graphics::IsFullScreen(), 1);
    EXPECT_EQ(Graphics::DisplayMode(), 1);
    EXPECT_EQ(GetFatalError().pending, 0);
    ASSERT_EQ(Graphics::BeginFrame(0, 0, 0), 0) << "the frames go on in the old mode";
    Graphics::EndFrame();
}

TEST_F(DisplayModes, WhenThePreviousModeFailsTooTheFatalErrorIsRaised) {
    platform::DeviceTestHooks hooks;
    hooks.desktop24Bit = true;
    platform::SetDeviceTestHooks(hooks);
    // The module is already in mode 3, so the mode asked for and the one to fall back on are both
    // windowed, and the 24-bit desktop rules out both.
    EXPECT_LT(Graphics::ChangeMode(3), 0);
    EXPECT_EQ(GetFatalError().pending, 1);
    EXPECT_EQ(GetFatalError().text, std::string(LoadResString(8)));
}

TEST_F(DisplayModes, ALostDeviceKeepsTheNewModeForTheNextFrames) {
    platform::DeclareDeviceLost(1);
    // A lost device is not treated like a mode that does not work: the switch to full screen
    // stands, and the reset is left to the following frames. The first of them still reports the
    // loss and the second succeeds in the new mode.
    EXPECT_EQ(Graphics::ChangeMode(1), D3DERR_DEVICELOST);
    EXPECT_EQ(Graphics::IsFullScreen(), 1);
    EXPECT_EQ(Graphics::BeginFrame(0, 0, 0), D3DERR_DEVICELOST);
    ASSERT_EQ(Graphics::BeginFrame(0, 0, 0), 0);
    Graphics::EndFrame();
    EXPECT_EQ(Graphics::IsFullScreen(), 1);
}

}  // namespace
