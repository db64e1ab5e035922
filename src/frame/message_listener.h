// Everything that receives the main window's messages: the window offers each message to its
// listeners in order; a nonzero result consumes it and becomes the window procedure's result.
#pragma once

#include "platform/win_types.h"

class MessageListener {
  public:
    virtual ~MessageListener() = default;
    virtual LRESULT OnMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) = 0;
};
