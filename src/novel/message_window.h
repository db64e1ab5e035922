// Stand-in until this subsystem is built.
// The message window: a child task of the system script task that shows the story.
#pragma once

#include <cstdint>

#include "task/task.h"

class MessageWindow : public Task {
  public:
    explicit MessageWindow(Task* owner);
    ~MessageWindow() override;
    void Begin(std::int32_t flags, std::int32_t buttonMask);
    void ResumeAfterLoad();
};

// The window alive now, or null.
MessageWindow* CurrentMessageWindow();
// 0 when no window is open.
int SendToMessageWindow(int n, const void* data, int size);
