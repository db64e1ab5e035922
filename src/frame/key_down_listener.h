// Listeners that turn WM_KEYDOWN into OnKeyDown. The game's key listener keeps the default,
// which consumes nothing: the game reads its keys through DirectInput.
#pragma once

#include "frame/message_listener.h"

class KeyDownListener : public MessageListener {
  public:
    LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override;
    virtual LRESULT OnKeyDown(WPARAM virtual_key);
};

class AppKeyListener : public KeyDownListener {};
