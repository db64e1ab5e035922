// The root task: first in the task list and the end of every parent chain. It creates the mouse
// cursor, waits 30 frames, then starts the system script "BaseSys.bin" in the system task; it
// acts on the quit, close-window and apply-loaded-game requests.
#pragma once

#include "task/task.h"

class BaseSystemTask : public Task {
  public:
    static constexpr int kStartDelayFrames = 30;

    BaseSystemTask();
    ~BaseSystemTask() override;

    void RequestQuit() override;
    void RequestCloseMessageWindows() override;
    void RequestApplyLoadedGame() override;

    virtual void CreateCursor();
    virtual void StartSystemScript();
    virtual void WaitFramesMode();

  private:
    enum : std::uint8_t { kEventCreateCursor = 2, kEventIdle = 3, kEventStartScript = 4 };
    enum : std::uint8_t { kModeWait = 2, kModeIdle = 3, kModeStarted = 4 };

    void CreateCursorEntry() { CreateCursor(); }
    void IdleEntry() { mode_ = kModeIdle; }
    void StartSystemScriptEntry() { StartSystemScript(); }
    void WaitFramesEntry() { WaitFramesMode(); }
    void NothingEntry() {}
};
