/*
 * Registers the application's identity, runs the game object and returns its last message's
 * wParam.
 */
#include "frame/win_main.h"

#include "frame/app_identity.h"
#include "frame/game_app.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    SetAppInfo(instance, kGameTitle, kInstanceMutexName);
    GameApp app;
    app.Run();
    return static_cast<int>(app.Message().wParam);
}
