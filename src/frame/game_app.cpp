/*
 * Starts the game's subsystems in order, runs single frames and shuts the game down. OnStart
 * begins with the window, whose handle later steps use, and returns early when the window, the
 * devices, the archives or the root task fail. Frame takes input first, then updates modules,
 * tasks and sound, and draws last. OnEnd ends the tasks before it saves and releases the data.
 */
#include "frame/game_app.h"

#include <new>

#include "archive/archive_manager.h"
#include "archive/data_keys.h"
#include "audio/sound_player.h"
#include "frame/app_identity.h"
#include "frame/direct_input.h"
#include "frame/input_device.h"
#include "frame/input_snapshot.h"
#include "graphics/camera_table.h"
#include "graphics/graphics.h"
#include "novel/message_window_config.h"
#include "platform/host_seam.h"
#include "platform/text_encoding.h"
#include "render2d/render_modules.h"
#include "render2d/render_queue.h"
#include "render2d/screen_layer_token.h"
#include "save/memory_save_slots.h"
#include "save/system_data.h"
#include "scene3d/light_table.h"
#include "scene3d/scene3d.h"
#include "script/script_tables.h"
#include "script/vcp_globals.h"
#include "task/base_system_task.h"
#include "task/task_list.h"

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kWindowedMode = 3;
constexpr int kFormatR5G6B5 = 23;
constexpr int kFormatD16 = 80;
constexpr uint32_t kRenderQueuePriority = 0x8000;
constexpr int kGameVariableCount = 512;
constexpr int kMemorySlotCount = 10;
constexpr uint32_t kFps = 60;

// The game's messages, kept readable here and handed to the engine in Shift-JIS.
std::string Sjis(const char* utf8) {
    std::string sjis;
    platform::Utf8ToCp932(utf8, &sjis);
    return sjis;
}

}  // namespace

GameApp::GameApp() {
    KeysHeld = 0;
}

void GameApp::OnStart() {
    DirectX8API::OnStart();
    Window().Create(GetAppInstance(), GetAppName(), kScreenWidth, kScreenHeight, 1, nullptr);
    if (!GetAppHwnd()) {
        // Without a window no close request could ever arrive: close here, with the box
        // owned by nobody.
        FatalError(Sjis("ウィンドウの生成に失敗しました"), 0);
        Close(nullptr);
        return;
    }
    // Create has already listed the window itself, so the key listener is asked after it.
    AddWindowListener(&key_listener_);
    if (!InitDevices(kWindowedMode, kScreenWidth, kScreenHeight, kFormatR5G6B5, kFormatD16)) {
        return;
    }
    SetVCPStringKey(data_keys::kScriptStringKey);
    // Needs the DirectInput object to exist, otherwise it answers 0. It also appends the mouse to
    // the polled list, behind the keyboard.
    GetMouseDevice().Create(GetAppHwnd());
    GetMouseDevice().SetPosition(kScreenWidth / 2, kScreenHeight / 2);
    // Lowers the system's display counter by one; from its usual 0 it falls to -1, which hides the
    // cursor.
    ShowCursor(0);
    ScreenModeFlag = 1;
    int mounted = MountGameArchives(data_keys::kArchiveOwnership.count,
                                    data_keys::kArchiveOwnership.bytes.data());
    if (mounted != 0) {
        // The nonzero mount result doubles as the code in the error text.
        FatalError(Sjis("アーカイブファイルの初期化に失敗しました"), mounted);
        return;
    }
    // The nothrow form gives null instead of an exception, so running out of memory for the object
    // can be reported as a fatal error.
    auto* root = new (std::nothrow) BaseSystemTask();
    if (!root) {
        FatalError(Sjis("アプリケーションベースの生成に失敗しました。\n"
                        "別のアプリを実行している場合、それを停止させてください。"),
                   0);
        return;
    }
    root->AddFirst();
    Graphics::SetOrtho2D(640.0f, 480.0f, 1.0f, 2.0f);
    LightTable::DisableLighting();
    MainCameraHandle = CameraTable::Create();
    if (Camera* camera = CameraTable::Get(MainCameraHandle)) {
        // The eye sits over the middle of the screen, 640 / 2 = 320 and 480 / 2 = 240.
        camera->SetEye(320.0f, 240.0f, -1.0f);
        camera->SetDirection(0.0f, 0.0f, 1.0f);
        camera->SetUp(0.0f, -1.0f, 0.0f);
        camera->Update();
    }
    Scene3D::Init();
    GetRenderQueue()->Init(kRenderQueuePriority);
    SetVoiceExtension(".wav");
    // Without a player the game runs on silently; Frame makes the same test.
    if (SoundPlayer* player = SoundPlayer::Instance()) player->Init();
    SetGameVariableCount(kGameVariableCount);
    LoadSystemData();
    SetMemorySlotCount(kMemorySlotCount);
    // Done last because SetFps restarts the schedule from now, so the time spent loading does not
    // count as lateness of the first frame.
    Timer().SetFps(kFps);
}

int GameApp::Frame() {
    platform::host::FrameBoundary();
    UpdateInputState();
    RenderModules::UpdateAll();
    RunAllTasks();
    if (SoundPlayer* player = SoundPlayer::Instance()) player->Update();
    LightTable::DisableLighting();
    CameraTable::Apply(MainCameraHandle);
    int begun = Graphics::BeginFrame(0, 0, 0);
    // A negative result goes to the caller and skips both DrawAll and EndFrame, though this
    // frame's updates and tasks have already run.
    if (begun < 0) return begun;
    RenderModules::DrawAll();
    Graphics::EndFrame();
    return 0;
}

void GameApp::OnEnd() {
    KillAllTasks();
    ResetScreenLayerTokens();
    // Has to precede ReleaseSystemData, while the data to be written still exists.
    SaveSystemData(kSystemDataFile);
    ReleaseSystemData();
    ClearScriptTables();
    // The base class goes last here and first in OnStart, so its part encloses the game's own.
    DirectX8API::OnEnd();
}
