// A render module that draws a tree-partitioned model every frame while enabled, with depth
// testing, through its own placement. Only the first model and texture are drawn.
#pragma once

#include <cstdint>

#include "render2d/render_module.h"
#include "scene3d/btree_model.h"
#include "scene3d/transform.h"

class ModelLayer : public RenderModule {
  public:
    static constexpr int kModelCount = 2;

    // Neutral placement, no textures, disabled; registers the module at the priority. 1.
    int Init(std::uint32_t priority);
    int Register(std::uint32_t priority) override { return Init(priority); }
    // Nothing while disabled.
    void Draw() override;
    // Frees both models' objects and both textures.
    void Release() override;
    void Update() override {}

    void SetEnabled(int enabled) { enabled_ = enabled; }
    int Enabled() const { return enabled_; }

    BTreeModel models[kModelCount];
    int textures[kModelCount] = {-1, -1};
    Transform transform;

  private:
    int enabled_ = 0;
};
