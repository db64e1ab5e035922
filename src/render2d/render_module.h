// A render module: an object the frame updates and draws once, in ascending priority, through
// the render-module list. The render queue is the one module the game registers.
#pragma once

#include <cstdint>

#include "render2d/render_modules.h"

class RenderModuleInterface {
  public:
    virtual ~RenderModuleInterface() = default;
    virtual int Register(std::uint32_t priority) = 0;
    virtual void Draw() = 0;
    virtual void Release() = 0;
    virtual void Update() = 0;
};

class RenderModule : public RenderModuleInterface {
  public:
    RenderModule() = default;
    // Leaves the module list, so the list never names a destroyed module.
    ~RenderModule() override;
    RenderModule(const RenderModule&) = delete;
    RenderModule& operator=(const RenderModule&) = delete;

    // Stores the priority and inserts the module into the list; 1.
    int Register(std::uint32_t priority) override;
    void Draw() override {}
    void Release() override {}

    std::uint32_t Priority() const { return priority_; }

  protected:
    std::uint32_t priority_ = 0;

  private:
    friend void RenderModules::Insert(RenderModule* module);
    friend void RenderModules::Remove(RenderModule* module);
    friend void RenderModules::UpdateAll();
    friend void RenderModules::DrawAll();
    RenderModule* next_ = nullptr;
    bool listed_ = false;
};
