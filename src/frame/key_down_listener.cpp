/*
 * Routes WM_KEYDOWN to a virtual hook and leaves every other message unconsumed.
 */
#include "frame/key_down_listener.h"

#include "platform/win_window.h"

LRESULT KeyDownListener::OnMessage(HWND, UINT message, WPARAM wparam, LPARAM) {
    return message == WM_KEYDOWN ? OnKeyDown(wparam) : 0;
}

LRESULT KeyDownListener::OnKeyDown(WPARAM) {
    return 0;
}
