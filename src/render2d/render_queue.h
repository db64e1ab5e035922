// Stand-in until this subsystem is built.
// The one draw queue, registered as a render module.
#pragma once

#include <cstdint>

class RenderQueue {
  public:
    // Registers the queue as the render module of the given priority.
    void Init(uint32_t priority);
};

RenderQueue* GetRenderQueue();
