// The running effects of a story scene: the overlay fade and cross-fade, the two colour-layer
// fades and the screen shake. Story commands start them, the message window steps them once
// per update, and each lands exactly on its end value in its last frame.
#pragma once

#include <cstdint>

class AVGVCPManager;

// Alphas come from scripts as 0-255 and are kept as 16.16.
inline constexpr std::int32_t kFullAlpha = 0xFF0000;
// Scripts' alphas clamped to 0-255, as 16.16.
std::int32_t ScriptAlpha(std::int32_t a);
// Screen offsets from scripts are clamped to this many pixels either way.
inline constexpr std::int32_t kMaxScreenOffset = 4096;

// Fades and shakes of n frames; n <= 0 lands on the end value at once.
void StartOverlayFade(AVGVCPManager& scene, std::int32_t alpha, std::int32_t n);
void StartOverlayCrossFade(AVGVCPManager& scene, std::int32_t slot, std::int32_t n);
void StartColorLayerFade(AVGVCPManager& scene, std::int32_t layer, std::int32_t alpha,
                         std::int32_t n);
// direction is -1 or +1: the way the shake turns.
void StartShake(AVGVCPManager& scene, std::int32_t n, std::int32_t amplitude_x,
                std::int32_t amplitude_y, std::int32_t speed, std::int32_t direction,
                std::int32_t start_angle);
// A fixed screen offset; the shake stops.
void SetScriptScreenOffset(AVGVCPManager& scene, std::int32_t x, std::int32_t y);

// One frame of shake, colour layers and overlay, in that order.
void StepSceneEffects(AVGVCPManager& scene);
