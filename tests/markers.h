#pragma once

// What the tests write over a field's samples and a renderer's pixels before a fast call, so that
// a value the call leaves unwritten cannot pass for one that reused memory still holds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/render.h"
#include "wave/layer.h"

// A signalling NaN, which no arithmetic produces.
constexpr std::uint32_t sampleMarkerBits = 0x7fa5a5a5u;
constexpr std::uint8_t byteMarker = 0xa5;

inline void markSamples(layer &field) {
    const auto [width, height] = field.getSize();
    float marker;
    std::memcpy(&marker, &sampleMarkerBits, sizeof marker);
    for (std::uint32_t x = 0; x < width; ++x) {
        std::fill_n(field.getGrid()[x], height, marker);
    }
}

inline void markPixels(render &renderer) {
    const auto [width, height] = renderer.getSize();
    std::memset(renderer.getPixels(), byteMarker, std::size_t(width) * height * 4);
}
