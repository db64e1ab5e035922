// The application framework: DirectX8API runs the message loop (one frame per idle pass), the
// close path with the deferred fatal-error box, and the device set-up and shut-down; the game's
// GameApp fills in start-up, the frame and shut-down. Also the framework's free functions.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "frame/app_window.h"
#include "frame/fatal_error.h"
#include "frame/frame_timer.h"
#include "frame/message_listener.h"

class DirectX8API : public MessageListener {
  public:
    static constexpr uint8_t kNoDisplayMode = 0xFF;
    // The orderly close request any process may post to the main window.
    static constexpr UINT kCloseRequestMessage = 0x8001;

    DirectX8API();
    ~DirectX8API() override;
    DirectX8API(const DirectX8API&) = delete;
    DirectX8API& operator=(const DirectX8API&) = delete;

    LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override;
    virtual void OnStart();
    // 0 when another instance runs; otherwise 1 once the quit message arrived.
    virtual int Run();
    virtual void OnEnd();
    // Negative when the device frame could not begin.
    virtual int Frame() = 0;
    virtual void RequestClose();
    virtual void ShutdownDevices();
    // 1 when every device is up; 0 after the first failure, which FatalError has recorded.
    virtual int InitDevices(int mode, int width, int height, int full_screen_format,
                            int depth_format);

    // Moves the system cursor's display counter at most one step from where it started.
    void ShowCursor(int show);
    void SetPendingDisplayMode(uint8_t mode) { pending_display_mode_ = mode; }
    uint8_t PendingDisplayMode() const { return pending_display_mode_; }
    int AcquireInstanceMutex();
    void ReleaseInstanceMutex();
    // Called in insertion order whenever the application is activated.
    void AddActivateCallback(std::function<void()> callback);

    bool Running() const { return running_ == 1; }
    const MSG& Message() const { return message_; }
    AppWindow& Window() { return window_; }
    FrameTimer& Timer() { return timer_; }

  protected:
    // The close path: devices down, the error box, OnEnd, then the quit message (exit code 1
    // after a fatal error). Runs once; the owner of the box may be null.
    void Close(HWND owner);

  private:
    uint8_t running_ = 0;
    MSG message_{};
    HANDLE instance_mutex_ = nullptr;
    AppWindow window_;
    FrameTimer timer_;
    uint8_t cursor_shown_ = 1;
    uint8_t pending_display_mode_ = kNoDisplayMode;
    std::vector<std::function<void()>> activate_callbacks_;
    bool closing_ = false;
};

// Null outside the framework object's lifetime.
DirectX8API* GetDirectX8API();
AppWindow* GetAppWindow();
HWND GetAppHwnd();
// 1 while the framework exists and runs frames.
int IsAppRunning();
void AddWindowListener(MessageListener* listener);

// Requests the close without an error.
void RequestAppClose();
// The loop applies it before the next frame.
void RequestDisplayMode(int mode);
