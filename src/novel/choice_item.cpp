/*
 * Runs one text choice as a small state machine on top of Task. The constructor registers handlers
 * for two messages, five events and the modes with the same numbers. A message never switches the
 * mode directly: it leaves an event number in event_, the matching Enter method sets visible_ and
 * mode_, and the mode's own method does the rest. Pointer reports must arrive before the report
 * that the menu was taken, because hovered_ then decides between chosen and not chosen.
 */
#include "novel/choice_item.h"

#include <cstring>

#include "novel/choice_frame.h"

namespace {

constexpr std::uint16_t kChoiceMessageSize = 8;
constexpr std::uint16_t kNotifySize = 20;
constexpr int kTextSheet = 0;
constexpr int kHoveredTextAlpha = 255;
constexpr int kTextAlpha = 128;
// The text box sits centred on the item, a little right of and below the frame's centre.
constexpr std::int32_t kTextOffsetX = 2;
constexpr std::int32_t kTextOffsetY = 3;

}  // namespace

ChoiceItem::ChoiceItem(Task* owner) : Task(owner) {
    SetMessageHandler(kMsgWindowCommand, &ChoiceItem::NotifyHandler);
    SetMessageHandler(kMsgChoiceNotification, &ChoiceItem::ChoiceHandler);
    SetEventHandler(kEventShown, &ChoiceItem::ShownEvent);
    SetEventHandler(kEventNotChosen, &ChoiceItem::NotChosenEvent);
    SetEventHandler(kEventIdle, &ChoiceItem::IdleEvent);
    SetEventHandler(kEventChosen, &ChoiceItem::ChosenEvent);
    SetEventHandler(kEventHidden, &ChoiceItem::HiddenEvent);
    // The modes carry the numbers of the events that enter them.
    SetModeHandler(kEventShown, &ChoiceItem::RunShownMode);
    SetModeHandler(kEventNotChosen, &ChoiceItem::RunNotChosenMode);
    SetModeHandler(kEventIdle, &ChoiceItem::RunIdleMode);
    SetModeHandler(kEventChosen, &ChoiceItem::RunChosenMode);
    SetModeHandler(kEventHidden, &ChoiceItem::RunHiddenMode);
    // visible_ starts at 0, so Draw shows nothing until the handler of this first event has run.
    event_ = kEventShown;
}

void ChoiceItem::SetIndex(std::int32_t index, int text_box) {
    index_ = index;
    text_box_ = text_box;
}

void ChoiceItem::Draw() {
    if (!visible_) return;
    std::int32_t x = 0, y = 0;
    GetPos(x, y);
    const ChoiceFrameSheet frame = GetChoiceFrame(hovered_ != 0);
    DrawCut(x, y, frame.sheet, frame.cut, 255, kFrameKey);
    DrawCutQuad(x + kTextOffsetX, y + kTextOffsetY, kTextSheet, text_box_,
                hovered_ ? kHoveredTextAlpha : kTextAlpha, kTextKey);
}

int ChoiceItem::OnNotify(const void* data, std::uint16_t size) {
    // The size is checked before the copy. Of the 20 bytes only the first four are read, with
    // memcpy because data may be unaligned.
    if (size != kNotifySize || !data) return 0;
    std::int32_t command = 0;
    std::memcpy(&command, data, sizeof command);
    if (command == kNotifyHide) {
        event_ = kEventHidden;
    } else if (command == kNotifyShow) {
        event_ = kEventIdle;
    }
    return 0;
}

int ChoiceItem::OnChoiceMessage(const void* data, std::uint16_t size) {
    if (size != kChoiceMessageSize || !data) return 0;
    std::int32_t message[2];
    std::memcpy(message, data, sizeof message);
    if (message[0] == kChoiceTaken) {
        // message[1] plays no part here: each item goes by its own hovered_, so one that is not
        // pointed at ends as not chosen.
        event_ = hovered_ ? kEventChosen : kEventNotChosen;
    } else if (message[0] == kChoicePointed) {
        SetHover(message[1] == index_ ? 1 : 0);
    }
    return 0;
}

void ChoiceItem::SetHover(int hovered) {
    hovered_ = hovered;
}

void ChoiceItem::EnterShown() {
    visible_ = 1;
    mode_ = kEventShown;
}

void ChoiceItem::EnterNotChosen() {
    visible_ = 1;
    mode_ = kEventNotChosen;
}

void ChoiceItem::EnterIdle() {
    visible_ = 1;
    mode_ = kEventIdle;
}

void ChoiceItem::EnterChosen() {
    visible_ = 1;
    mode_ = kEventChosen;
}

void ChoiceItem::EnterHidden() {
    visible_ = 0;
    mode_ = kEventHidden;
}

void ChoiceItem::ShownMode() {
    // The shown mode only passes on to idle; a subclass that overrides this stays in it until
    // another event comes.
    event_ = kEventIdle;
}

// A text choice has no animation: it ends as soon as the menu is taken.
void ChoiceItem::ChosenMode() {
    Kill();
}

void ChoiceItem::NotChosenMode() {
    Kill();
}
