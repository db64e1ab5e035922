// ChoiceItem: one text choice of a menu, a child task of the message window. It draws its frame
// (hovered or not) with its choice text box of canvas 0 over it, follows the window's pointer
// reports (task message 11) and ends itself once the menu is taken.
#pragma once

#include <cstdint>

#include "render2d/sprite_drawer.h"
#include "task/task.h"

class ChoiceItem : public Task, public SpriteDrawer {
  public:
    enum Event : std::uint8_t {
        kEventShown = 2,
        kEventNotChosen = 3,
        kEventIdle = 4,
        kEventChosen = 5,
        kEventHidden = 6,
    };
    // Kinds of task message 11 from the window.
    static constexpr std::int32_t kChoiceTaken = 0;
    static constexpr std::int32_t kChoicePointed = 1;
    // Window notifications (task message 10) that hide and show the items.
    static constexpr std::int32_t kNotifyHide = 4;
    static constexpr std::int32_t kNotifyShow = 5;
    static constexpr float kFrameKey = 0.8125f;
    static constexpr float kTextKey = 0.75f;

    explicit ChoiceItem(Task* owner);

    void SetIndex(std::int32_t index, int text_box);
    void Draw() override;

    virtual int OnNotify(const void* data, std::uint16_t size);
    virtual int OnChoiceMessage(const void* data, std::uint16_t size);
    virtual void SetHover(int hovered);

    virtual void EnterShown();
    virtual void EnterNotChosen();
    virtual void EnterIdle();
    virtual void EnterChosen();
    virtual void EnterHidden();
    virtual void ShownMode();
    virtual void ChosenMode();
    virtual void NotChosenMode();
    virtual void IdleMode() {}
    virtual void HiddenMode() {}

    std::int32_t Index() const { return index_; }
    int TextBox() const { return text_box_; }
    bool IsShown() const { return visible_ != 0; }
    bool IsHovered() const { return hovered_ != 0; }
    bool IsChosen() const { return chosen_ != 0; }

  protected:
    int visible_ = 0;
    std::int32_t index_ = -1;
    int text_box_ = -1;
    int hovered_ = 0;
    int chosen_ = 0;

  private:
    // Table entries that reach the virtual operations.
    int NotifyHandler(const void* data, std::uint16_t size) { return OnNotify(data, size); }
    int ChoiceHandler(const void* data, std::uint16_t size) { return OnChoiceMessage(data, size); }
    void ShownEvent() { EnterShown(); }
    void NotChosenEvent() { EnterNotChosen(); }
    void IdleEvent() { EnterIdle(); }
    void ChosenEvent() { EnterChosen(); }
    void HiddenEvent() { EnterHidden(); }
    void RunShownMode() { ShownMode(); }
    void RunNotChosenMode() { NotChosenMode(); }
    void RunIdleMode() { IdleMode(); }
    void RunChosenMode() { ChosenMode(); }
    void RunHiddenMode() { HiddenMode(); }
};
