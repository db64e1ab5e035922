// Screen-layer tokens: script tasks and message windows take an id on one process-wide stack
// when they are built, and only the most recently activated live one may draw the two
// full-screen colour layers (layer 0 in front of nearly everything, layer 1 behind nearly
// everything). When the newest goes away, the one activated before it regains the layers.
#pragma once

#include <cstdint>

class ScreenLayerToken {
  public:
    ScreenLayerToken() = default;
    // Gives the id back.
    virtual ~ScreenLayerToken();
    ScreenLayerToken(const ScreenLayerToken&) = delete;
    ScreenLayerToken& operator=(const ScreenLayerToken&) = delete;

    // A new id (the most recently freed one first), which becomes the top.
    void Activate();
    // Only while this token is the top; nothing for a layer other than 0 or 1.
    void DrawColorLayer(int layer, int r, int g, int b, int a) const;

    std::int32_t Id() const { return id_; }

  private:
    std::int32_t id_ = -1;
};

// Empties the token stack and the free ids; the next new id keeps counting.
void ResetScreenLayerTokens();
// The id of the token that may draw the colour layers, -1 when none.
std::int32_t TopScreenLayerId();
