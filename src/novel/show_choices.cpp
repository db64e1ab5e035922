// The message window's choice menu: the items laid out from the menu position and the layout
// constants, the hit rectangles, the pointer reports to the items and the click that takes a
// choice.
#include <cstdint>
#include <new>

#include "frame/input_snapshot.h"
#include "novel/avg_vcp_manager.h"
#include "novel/choice_item.h"
#include "novel/image_choice_item.h"
#include "novel/message_window.h"
#include "render2d/mouse_cursor_task.h"
#include "render2d/render_queue.h"
#include "script/novel_file_mgr_info.h"
#include "script/script_tables.h"

namespace {

// Builds the choice menu, follows the pointer over it and carries out the click. ShowChoices
// creates an item for each shown text or image entry and adds one hit rectangle per shown entry,
// so a rectangle's index is also the index of its choice. ChoiceMode looks up the rectangle under
// the mouse in each frame, tells the items and keeps the result in pointed_item_. ActChooseChoice
// reads that index, moves the script to the chosen target and raises the story event.
constexpr int kCanvas = 0;
constexpr std::int32_t kResumeChoices = 1;
// Every button but skip and auto.
constexpr std::int32_t kChoiceButtons = -7;
constexpr std::int32_t kEntryText = 0;
constexpr std::int32_t kEntryImage = 1;
// System constants of the menu layout.
constexpr int kConstTextRed = 13;
constexpr int kConstStepX = 39;
constexpr int kConstStepY = 40;
constexpr int kConstHitWidth = 41;
constexpr int kConstHitHeight = 42;
constexpr int kConstLargestX = 43;
constexpr int kConstSmallestX = 44;
constexpr int kConstLargestY = 45;
constexpr int kConstSmallestY = 46;

std::int32_t C(int n) {
    return GetSystemConstant(n);
}

}  // namespace

void MessageWindow::ShowChoices() {
    SetResumeKind(kResumeChoices);
    color_layers_shown_ = 1;
    UpdateButtons(kChoiceButtons);
    play_mode_ = 0;
    hit_rects_.Clear();
    AVGVCPManager& scene = CurrentAVGState();
    NovelFileMgrInfo& files = CurrentNovelFiles();
    const std::int32_t n = scene.ChoiceCount();

    // With automatic taking switched on, a menu of one entry picks that entry and an empty menu
    // takes the cancel target. A target of -1 means no jump: the script goes on where it stands.
    // The state is set to story directly and no item is created.
    if (auto_take_ == 1 && n < 2) {
        const std::int32_t target = n == 0 ? scene.GetCancelTarget() : scene.GetChoiceTarget(0);
        if (target != -1) files.SetPC(static_cast<std::uint32_t>(target));
        EnterStory();
        return;
    }

    // There are eight choice text boxes: entries beyond them are not shown and cannot be hit.
    const std::int32_t shown = n < kChoiceBoxCount ? n : kChoiceBoxCount;
    std::int32_t x = 0, y = 0;
    scene.GetChoicePos(x, y);
    // The position can come from the script or from the mouse, so it is brought into the allowed
    // range before the items are laid out from it.
    if (x > C(kConstLargestX)) {
        x = C(kConstLargestX);
    } else if (x < C(kConstSmallestX)) {
        x = C(kConstSmallestX);
    }
    // Leaves room for the items below the first one. With a lowest position of 400, a step of 40
    // and three items, the first may start at 400 - 80 = 320 at most, which puts the third at 400.
    // Wrapping arithmetic keeps odd constants from causing signed overflow.
    const std::int32_t largest_y =
        WrappingAdd(C(kConstLargestY), WrappingTimes(C(kConstStepY), 1 - shown));
    if (y > largest_y) {
        y = largest_y;
    } else if (y < C(kConstSmallestY)) {
        y = C(kConstSmallestY);
    }
    // Done after the limits are applied, so the pointer lands on the first item's real position.
    if (move_mouse_ == 1) SetMousePos(x, y);

    ScriptFrame* top = files.Top();
    for (std::int32_t i = 0; i < shown; ++i) {
        const ChoiceEntry* entry = scene.Choice(i);
        const int box = choice_boxes_[i];
        if (entry->type == kEntryText) {
            const std::int32_t item_x = WrappingAdd(x, WrappingTimes(i, C(kConstStepX)));
            const std::int32_t item_y = WrappingAdd(y, WrappingTimes(i, C(kConstStepY)));
            // If memory runs out the item is left out, but its text and rectangle are still set,
            // and the later indices stay correct.
            if (auto* item = new (std::nothrow) ChoiceItem(this)) {
                item->AttachToOwner();
                item->SetIndex(i, box);
                item->SetPos(item_x, item_y);
            }
            const std::string text = top ? top->GetString(entry->key) : std::string();
            GetRenderQueue()->SetText(kCanvas, box, text.c_str(), C(kConstTextRed),
                                      C(kConstTextRed + 1), C(kConstTextRed + 2), 0, 0, 0);
            // The item position is the middle of the rectangle: at x 320 with a width of 200 it
            // starts at 220.
            hit_rects_.Add(WrappingAdd(item_x, -(C(kConstHitWidth) / 2)),
                           WrappingAdd(item_y, -(C(kConstHitHeight) / 2)), C(kConstHitWidth),
                           C(kConstHitHeight));
        } else if (entry->type == kEntryImage) {
            // For an image entry the key field holds the x position, not a string as for text. The
            // rectangle uses the same corner, without centring, and the script supplies its size.
            if (auto* item = new (std::nothrow) ImageChoiceItem(this)) {
                item->AttachToOwner();
                item->SetIndex(i, box);
                item->SetPos(entry->key, entry->hit_y);
                item->SetAnimations(entry->animations[0], entry->animations[1],
                                    entry->animations[2], entry->animations[3]);
                if (top) item->SetScriptMachine(top->Machine());
                item->SetDrawOffset(entry->draw_x, entry->draw_y);
            }
            hit_rects_.Add(entry->key, entry->hit_y, entry->hit_width, entry->hit_height);
        } else {
            // Nothing is shown, but the rectangles stay in step with the entries.
            hit_rects_.Add(0, 0, 0, 0);
        }
    }
    state_ = kStateChoices;
    mode_ = kModeChoices;
    SetStatusVariable(0);
}

void MessageWindow::ChoiceMode() {
    SetCursorShape(0);
    std::int32_t x = 0, y = 0;
    GetMousePos(x, y);
    // The result is the entry index or -1 when the pointer is over none, and it goes to the items
    // each frame, so they also learn that the pointer has left them.
    const std::int32_t i = hit_rects_.FindAt(x, y);
    const std::int32_t message[2] = {ChoiceItem::kChoicePointed, i};
    SendToChildren(kMsgChoiceNotification, message, sizeof message);
    pointed_item_ = i;
}

// Uses the item found by the last ChoiceMode, not the mouse position at this moment. A click
// beside the items takes the cancel target. If the target is -1 nothing happens and the menu stays
// open.
void MessageWindow::ActChooseChoice() {
    AVGVCPManager& scene = CurrentAVGState();
    const std::int32_t target =
        pointed_item_ == -1 ? scene.GetCancelTarget() : scene.GetChoiceTarget(pointed_item_);
    if (target == -1) return;
    // The script position must be set before the story event, since the next run of commands
    // begins there.
    CurrentNovelFiles().SetPC(static_cast<std::uint32_t>(target));
    const std::int32_t message[2] = {ChoiceItem::kChoiceTaken, 0};
    SendToChildren(kMsgChoiceNotification, message, sizeof message);
    event_ = kEventStory;
}
