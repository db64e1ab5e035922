// One key of a skeletal animation track: rotation quaternion (x, y, z, w), scale and translation,
// 40 bytes in the animation file.
#pragma once

#include "platform/d3dx8.h"

struct AnimeKey {
    D3DXQUATERNION rotation{0, 0, 0, 1};
    D3DXVECTOR3 scale{1, 1, 1};
    D3DXVECTOR3 translation{0, 0, 0};
};

inline constexpr int kAnimeKeySize = 40;
