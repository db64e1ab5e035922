// The real program loop, headless on the virtual clock, with input injected at given frames:
// a recording task shows the snapshot every task of that frame sees.
#include <gmock/gmock.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "frame/input_snapshot.h"
#include "frame/pointer_listener.h"
#include "frame/win_main.h"
#include "platform/host_seam.h"
#include "platform/host_seam_files.h"
#include "platform/win_window.h"
#include "task/task.h"

namespace {

namespace fs = std::filesystem;

struct Sample {
    uint32_t held = 0;
    uint32_t pressed = 0;
    BYTE clicks = 0;
    int32_t x = -1, y = -1;
    bool hovered = false;
};
std::map<std::uint64_t, Sample> samples;

class Pointer : public PointerListener {};
Pointer* pointer = nullptr;

class SnapshotRecorder : public Task {
  public:
    int Update() override {
        Sample& s = samples[platform::host::FrameCount()];
        s.held = GetKeysHeld();
        s.pressed = KeysPressed;
        s.clicks = GetMouseClicks();
        GetMousePos(s.x, s.y);
        s.hovered = pointer && pointer->IsHovered();
        return 1;
    }
};

// A game folder with one archive, so that start-up gets through and frames run.
std::string MakeGameFolder() {
    char pattern[] = "/tmp/velmora_input_e2e_XXXXXX";
    if (!mkdtemp(pattern)) return "";
    const std::string folder = pattern;
    std::ofstream(folder + "/note.txt") << "input";
    const std::string command = "cd '" + folder +
                                "' && '" VELMORA_BIN_DIR
                                "/adfpack' pack data.adf note.txt >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    return folder;
}

TEST(InputGameLoop, InjectedInputReachesEveryTaskOfItsFrame) {
    const std::string folder = MakeGameFolder();
    ASSERT_FALSE(folder.empty());
    namespace host = platform::host;
    host::UseVirtualClock();
    host::SetLockFolder(folder);
    platform::SetHostExecutableFolder(folder);
    host::SetFrameLimit(16);
    host::AddFrameHook([](std::uint64_t frame) {
        if (frame != 1) return;
        (new SnapshotRecorder)->AddLast();
        pointer = new Pointer;
        RegisterPointerListener(pointer);
    });

    ASSERT_TRUE(host::InjectKey(3, "Left Shift", true));
    ASSERT_TRUE(host::InjectKey(5, "Left Shift", false));
    host::InjectMouseMove(4, 700, -20);
    host::InjectMouseButton(6, 0, true);
    host::InjectMouseButton(7, 0, false);
    host::InjectMouseButton(8, 1, true);  // down and up between two frames: one click
    host::InjectMouseButton(8, 1, false);
    ASSERT_TRUE(host::InjectKey(9, "Right Ctrl", true));
    host::InjectWindowEvent(10, host::WindowEvent::kFocusLost);
    host::InjectMouseMove(11, 12, 34);
    host::InjectWindowEvent(13, host::WindowEvent::kFocusGained);
    ASSERT_TRUE(host::InjectKey(13, "Right Ctrl", true));  // still held after the focus came back

    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
    WinMain(instance, nullptr, nullptr, SW_SHOWNORMAL);
    delete pointer;
    host::ResetSession();
    fs::remove_all(folder);

    ASSERT_EQ(samples.size(), 16u);
    const uint32_t shift = 1u << kKeyLeftShift, ctrl = 1u << kKeyRightCtrl;
    // Start-up placed the cursor at the centre.
    EXPECT_EQ(samples[1].x, 320);
    EXPECT_EQ(samples[1].y, 240);
    EXPECT_TRUE(samples[1].hovered);
    EXPECT_EQ(ScreenModeFlag, 1);

    EXPECT_EQ(samples[3].held, shift);
    EXPECT_EQ(samples[3].pressed, shift);
    EXPECT_EQ(samples[4].held, shift);
    EXPECT_EQ(samples[4].pressed, 0u);
    EXPECT_EQ(samples[5].held, 0u);

    EXPECT_EQ(samples[4].x, 639);  // clamped
    EXPECT_EQ(samples[4].y, 0);
    EXPECT_EQ(samples[6].clicks, 0x01);
    EXPECT_EQ(samples[7].clicks, 0);
    EXPECT_EQ(samples[8].clicks, 0x02);
    EXPECT_EQ(samples[9].clicks, 0);

    EXPECT_EQ(samples[9].held, ctrl);
    // In the background: no keys, while the position follows the cursor.
    EXPECT_EQ(samples[10].held, 0u);
    EXPECT_EQ(samples[12].held, 0u);
    EXPECT_EQ(samples[12].x, 12);
    EXPECT_EQ(samples[12].y, 34);
    // Back in the foreground: the frame that acquires the devices again reads no input, the
    // next one sees the key still down as newly pressed, also after the activation message.
    EXPECT_EQ(samples[13].held, 0u);
    EXPECT_EQ(samples[14].held, ctrl);
    EXPECT_EQ(samples[14].pressed, ctrl);
    EXPECT_EQ(samples[16].held, ctrl);
}

}  // namespace
