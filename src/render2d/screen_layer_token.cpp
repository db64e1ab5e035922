/*
 * Keeps a stack of token ids and lets only the token on top queue a full-screen colour quad.
 * Activate pushes an id, the destructor removes it and recomputes the top, and DrawColorLayer
 * compares its own id with that top. All tokens share one state object.
 */
#include "render2d/screen_layer_token.h"

#include <algorithm>
#include <vector>

#include "render2d/render_queue.h"
#include "render2d/sprite_drawer.h"

namespace {

constexpr std::uint32_t kLayerPriorities[2] = {0xF0000, 0xC000};

struct TokenState {
    std::vector<std::int32_t> stack;
    std::vector<std::int32_t> free_ids;
    std::int32_t next_id = 0;
    std::int32_t top = -1;
};

// Never destroyed: tasks holding tokens may still be deleted by static destructors at exit.
TokenState& State() {
    static TokenState* state = new TokenState;
    return *state;
}

}  // namespace

ScreenLayerToken::~ScreenLayerToken() {
    if (id_ < 0) return;
    TokenState& s = State();
    auto found = std::find(s.stack.begin(), s.stack.end(), id_);
    // Tokens can die in any order, so the id is searched for, not popped. With 0, 1, 2 stacked,
    // destroying 1 leaves 2 on top; destroying 2 then makes 0 the top.
    if (found != s.stack.end()) s.stack.erase(found);
    s.free_ids.push_back(id_);
    s.top = s.stack.empty() ? -1 : s.stack.back();
    id_ = -1;
}

void ScreenLayerToken::Activate() {
    TokenState& s = State();
    if (!s.free_ids.empty()) {
        id_ = s.free_ids.back();
        s.free_ids.pop_back();
    } else {
        id_ = s.next_id++;
    }
    s.stack.push_back(id_);
    s.top = id_;
}

void ScreenLayerToken::DrawColorLayer(int layer, int r, int g, int b, int a) const {
    if (id_ < 0 || id_ != State().top || layer < 0 || layer > 1) return;
    RenderQueue* queue = GetRenderQueue();
    std::int32_t index = 0;
    ScreenQuadCommand* quad = queue->AllocScreenQuad(&index);
    if (!quad) return;
    const float z = DepthKey(kLayerPriorities[layer]);
    // Sheet -1 means no texture, so the quad shows its vertex colour alone.
    quad->sheet = -1;
    quad->SetBlendMode(1);
    quad->SetPosition(320, 240, z);
    quad->SetRotation(0, 0, 0);
    quad->SetScale(1, 1, 1);
    quad->BuildWorld();
    const D3DCOLOR color = PackColor(a, r, g, b);
    const float xs[4] = {0, 640, 0, 640};
    const float ys[4] = {0, 0, 480, 480};
    for (int i = 0; i < 4; ++i) quad->vertices[i] = QuadVertex{xs[i], ys[i], z, 1.0f, color, 0, 0};
    queue->QueueScreenQuad(0, index, z);
}

void ResetScreenLayerTokens() {
    TokenState& s = State();
    s.stack.clear();
    s.free_ids.clear();
    // The id counter is left running because surviving tokens keep their ids; restarting it could
    // give one id to two tokens.
    s.top = -1;
}

std::int32_t TopScreenLayerId() {
    return State().top;
}
