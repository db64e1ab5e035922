// Stand-in until this subsystem is built.
#include "render2d/render_queue.h"

void RenderQueue::Init(uint32_t) {}

RenderQueue* GetRenderQueue() {
    static RenderQueue queue;
    return &queue;
}
