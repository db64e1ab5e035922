// The main window and its listener list. Every message is offered to the listeners in order
// (the framework, the window itself, the key listener); the first nonzero answer consumes it,
// otherwise the default window procedure gets it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/critical_section.h"
#include "frame/message_listener.h"

class AppWindow : public MessageListener {
  public:
    AppWindow() = default;
    ~AppWindow() override;
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override;
    // Registers the class and creates, shows and lists the window. Without a window (the class
    // or the window could not be made) the handle stays null.
    virtual void Create(HINSTANCE instance, const std::string& name, int client_width,
                        int client_height, int caption_only, HWND parent);
    virtual void Detach();
    virtual LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

    // A listener added twice is called twice; removing it removes every entry.
    void AddListener(MessageListener* listener);
    void RemoveListener(MessageListener* listener);
    void ClearListeners();

    HWND Handle() const { return hwnd_; }
    // 0 while minimised: the loop runs no frames then.
    uint8_t IsRestored() const { return restored_; }

  private:
    HWND hwnd_ = nullptr;
    uint8_t restored_ = 1;
    std::vector<MessageListener*> listeners_;
    CriticalSection listeners_lock_;
};

// The window procedure of the class: dispatches through the AppWindow stored in GWL_USERDATA,
// or to DefWindowProcA while that is not set yet.
LRESULT CALLBACK AppWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
