// This game's application object: start-up of every subsystem in order, the frame, and the
// shut-down that writes the configuration file.
#pragma once

#include "frame/app_framework.h"
#include "frame/key_down_listener.h"

class GameApp : public DirectX8API {
  public:
    GameApp();

    void OnStart() override;
    void OnEnd() override;
    int Frame() override;

  private:
    AppKeyListener key_listener_;
};
