// The render-module list is linked through the modules themselves: it needs no storage of its
// own, so no static destructor can leave a module pointing into a destroyed list at exit.
#include "render2d/render_modules.h"

#include "render2d/render_module.h"

namespace {

RenderModule* head = nullptr;

}  // namespace

RenderModule::~RenderModule() {
    RenderModules::Remove(this);
}

int RenderModule::Register(std::uint32_t priority) {
    priority_ = priority;
    RenderModules::Insert(this);
    return 1;
}

namespace RenderModules {

void Insert(RenderModule* module) {
    if (!module || module->listed_) return;
    RenderModule** link = &head;
    while (*link && (*link)->Priority() <= module->Priority()) {
        link = &(*link)->next_;
    }
    module->next_ = *link;
    *link = module;
    module->listed_ = true;
}

void Remove(RenderModule* module) {
    if (!module || !module->listed_) return;
    for (RenderModule** link = &head; *link; link = &(*link)->next_) {
        if (*link == module) {
            *link = module->next_;
            break;
        }
    }
    module->next_ = nullptr;
    module->listed_ = false;
}

void UpdateAll() {
    for (RenderModule* m = head; m; m = m->next_) m->Update();
}

void DrawAll() {
    for (RenderModule* m = head; m; m = m->next_) m->Draw();
}

}  // namespace RenderModules
