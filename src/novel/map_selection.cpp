// The message window's map selection: the map attribute grid under the mouse names the
// destination, the cursor shows whether there is one, and a click goes there.
#include <cstdint>

#include "frame/input_snapshot.h"
#include "novel/avg_vcp_manager.h"
#include "novel/message_window.h"
#include "render2d/mouse_cursor_task.h"
#include "script/novel_file_mgr_info.h"

namespace {

constexpr std::int32_t kResumeMap = 2;
// Button bits 0 to 5 off.
constexpr std::int32_t kMapButtons = -64;
constexpr int kCursorOnDestination = 1;
constexpr int kCursorOffDestination = 2;

}  // namespace

void MessageWindow::EnterMapSelection() {
    color_layers_shown_ = 1;
    UpdateButtons(kMapButtons);
    play_mode_ = 0;
    SetResumeKind(kResumeMap);
    state_ = kStateMap;
    mode_ = kModeMap;
    SetStatusVariable(0);
}

void MessageWindow::MapSelectionMode() {
    AVGVCPManager& scene = CurrentAVGState();
    std::int32_t x = 0, y = 0;
    GetMousePos(x, y);
    // Attribute 0 and cells outside the grid are never destinations.
    const std::int32_t value = scene.MapAttributeAt(x, y);
    const std::int32_t target = value > 0 ? scene.FindChoiceTarget(value) : -1;
    if (target != -1) {
        SetCursorShape(kCursorOnDestination);
        pointed_item_ = target;
    } else {
        SetCursorShape(kCursorOffDestination);
        pointed_item_ = scene.GetDefaultDestination();
    }
}

void MessageWindow::ActChooseDestination() {
    if (pointed_item_ == -1) return;
    CurrentNovelFiles().SetPC(static_cast<std::uint32_t>(pointed_item_));
    event_ = kEventStory;
}
