// The story scene's fades and shake.
#include "novel/scene_effects.h"

#include <cmath>
#include <cstdint>

#include "novel/avg_vcp_manager.h"

namespace {

// Animates overlay, colour layers and screen shake from values kept in the scene's settings. A
// Start function stores the end value, a frame count and a step per frame, or writes the end value
// directly for n of 0 or less. StepSceneEffects then moves each running effect by one frame, and a
// frame count of 0 marks it as idle. Because the progress lives in the settings and not in this
// code, an effect can be continued from there at any frame.
constexpr float kDegreesToRadians = 0.017453292f;

std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// A loaded scene's alphas, steps and angles may hold any value: sums and steps are taken wide
// and narrowed by clamping, never overflowed.
std::int32_t Narrow(std::int64_t v) {
    return static_cast<std::int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// Needs n above 0, which the callers ensure by handling other values first. The division drops the
// remainder: from 0 to 0xFF0000 in 7 frames gives 2387382 per frame and ends 6 short, which is why
// the last frame writes the target itself.
std::int32_t FadeStep(std::int32_t from, std::int32_t to, std::int32_t n) {
    return Narrow((std::int64_t{to} - from) / n);
}

// One step of a 16.16 alpha; leaving 0 to full stops the fade where it is.
void StepAlpha(std::int32_t& alpha, std::int32_t& step) {
    const std::int64_t next = static_cast<std::int64_t>(alpha) + step;
    if (next < 0 || next > kFullAlpha) {
        alpha = next < 0 ? 0 : kFullAlpha;
        // With the step at 0 the remaining frames change nothing, but they are still counted, so
        // the fade ends on time and then takes its target.
        step = 0;
    } else {
        alpha = static_cast<std::int32_t>(next);
    }
}

bool ValidLayer(std::int32_t k) {
    return k == 0 || k == 1;
}

void StepShake(AVGVCPManager& scene, SceneSettings& s) {
    if (s.shake_frames <= 0) return;
    // The last frame puts the screen back to the centre instead of drawing a tiny offset. With 4
    // frames and amplitude 8 the amplitudes used are 8, 6 and 4, then the offset is 0.
    if (--s.shake_frames == 0) {
        scene.SetScreenOffset(0.0f, 0.0f);
        return;
    }
    const float angle = static_cast<float>(s.shake_angle) * kDegreesToRadians;
    scene.SetScreenOffset(std::cos(angle) * s.shake_x, std::sin(angle) * s.shake_y);
    // Kept within one turn: cos and sin do not change.
    s.shake_angle =
        static_cast<std::int32_t>((std::int64_t{s.shake_angle} + s.shake_angle_step) % 360);
    s.shake_x += s.shake_step_x;
    s.shake_y += s.shake_step_y;
}

void StepColorLayers(SceneSettings& s) {
    for (int k = 0; k < 2; ++k) {
        // The two layers run independently; one may be idle while the other still fades.
        if (s.layer_fade_frames[k] <= 0) continue;
        StepAlpha(s.layer_alpha[k], s.layer_step[k]);
        if (--s.layer_fade_frames[k] == 0) s.layer_alpha[k] = s.layer_target[k];
    }
}

void StepOverlay(SceneSettings& s) {
    if (s.overlay_fade_frames <= 0) return;
    StepAlpha(s.overlay_alpha, s.overlay_step);
    if (--s.overlay_fade_frames > 0) return;
    // -1 means no cross-fade is running. Otherwise the old picture has just faded out to 0, and
    // the target takes its place at full alpha, ready to be faded or replaced.
    if (s.cross_fade_target != -1) {
        s.overlay = s.cross_fade_target;
        s.cross_fade_target = -1;
        s.overlay_alpha = kFullAlpha;
    } else {
        s.overlay_alpha = s.overlay_target_alpha;
    }
}

}  // namespace

// Multiplying by 65536 moves the value into the upper 16 bits: 128 becomes 0x800000, and 300 is
// first cut to 255 and becomes 0xFF0000, equal to kFullAlpha.
std::int32_t ScriptAlpha(std::int32_t a) {
    return Clamp(a, 0, 255) * 65536;
}

void StartOverlayFade(AVGVCPManager& scene, std::int32_t alpha, std::int32_t n) {
    SceneSettings& s = scene.Settings();
    s.overlay_target_alpha = ScriptAlpha(alpha);
    if (n <= 0) {
        s.overlay_alpha = s.overlay_target_alpha;
        s.overlay_step = 0;
        s.overlay_fade_frames = 0;
        return;
    }
    s.overlay_fade_frames = n;
    // Starts from the present alpha, so a fade begun during another one goes on from what is on
    // the screen without a jump.
    s.overlay_step = FadeStep(s.overlay_alpha, s.overlay_target_alpha, n);
}

void StartOverlayCrossFade(AVGVCPManager& scene, std::int32_t slot, std::int32_t n) {
    SceneSettings& s = scene.Settings();
    s.overlay_target_alpha = 0;
    if (n <= 0) {
        s.overlay = slot;
        s.cross_fade_target = -1;
        s.overlay_alpha = kFullAlpha;
        s.overlay_step = 0;
        s.overlay_fade_frames = 0;
        return;
    }
    // The new picture is only noted here; settings.overlay keeps the old one until StepOverlay
    // reaches the last frame. The step therefore leads the old picture's alpha down to 0.
    s.cross_fade_target = slot;
    s.overlay_fade_frames = n;
    s.overlay_step = FadeStep(s.overlay_alpha, 0, n);
}

void StartColorLayerFade(AVGVCPManager& scene, std::int32_t layer, std::int32_t alpha,
                         std::int32_t n) {
    // The layer indexes arrays with two entries, so a number outside 0-1 is dropped before
    // anything is touched.
    if (!ValidLayer(layer)) return;
    SceneSettings& s = scene.Settings();
    s.layer_target[layer] = ScriptAlpha(alpha);
    if (n <= 0) {
        s.layer_alpha[layer] = s.layer_target[layer];
        s.layer_step[layer] = 0;
        s.layer_fade_frames[layer] = 0;
        return;
    }
    s.layer_fade_frames[layer] = n;
    s.layer_step[layer] = FadeStep(s.layer_alpha[layer], s.layer_target[layer], n);
}

void StartShake(AVGVCPManager& scene, std::int32_t n, std::int32_t amplitude_x,
                std::int32_t amplitude_y, std::int32_t speed, std::int32_t direction,
                std::int32_t start_angle) {
    SceneSettings& s = scene.Settings();
    if (n <= 0) {
        s.shake_frames = 0;
        scene.SetScreenOffset(0.0f, 0.0f);
        return;
    }
    // The limits are applied before the shake starts, and the amplitude then shrinks in a straight
    // line, so the shake stays within the allowed screen offset.
    const float ax = static_cast<float>(Clamp(amplitude_x, -kMaxScreenOffset, kMaxScreenOffset));
    const float ay = static_cast<float>(Clamp(amplitude_y, -kMaxScreenOffset, kMaxScreenOffset));
    s.shake_frames = n;
    s.shake_x = ax;
    s.shake_y = ay;
    s.shake_step_x = -(ax / static_cast<float>(n));
    s.shake_step_y = -(ay / static_cast<float>(n));
    // The remainder is taken before the sign is applied, since negating the smallest 32-bit
    // integer would overflow. A speed of 400 turning the negative way becomes -40 degrees per
    // frame.
    s.shake_angle_step = (speed % 360) * (direction < 0 ? -1 : 1);
    s.shake_angle = start_angle % 360;
}

void SetScriptScreenOffset(AVGVCPManager& scene, std::int32_t x, std::int32_t y) {
    scene.SetScreenOffset(static_cast<float>(Clamp(x, -kMaxScreenOffset, kMaxScreenOffset)),
                          static_cast<float>(Clamp(y, -kMaxScreenOffset, kMaxScreenOffset)));
    // A shake still running would overwrite the fixed offset in the next StepShake.
    scene.Settings().shake_frames = 0;
}

void StepSceneEffects(AVGVCPManager& scene) {
    SceneSettings& s = scene.Settings();
    StepShake(scene, s);
    StepColorLayers(s);
    StepOverlay(s);
}
