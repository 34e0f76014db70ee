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
// Four bytes that are not all equal, which no pixel has.
constexpr std::uint32_t pixelMarker = 0xa55aa55au;

inline float sampleMarker() {
    float marker;
    std::memcpy(&marker, &sampleMarkerBits, sizeof marker);
    return marker;
}

inline void markSamples(layer &field) {
    const auto [width, height] = field.getSize();
    for (std::uint32_t x = 0; x < width; ++x) {
        std::fill_n(field.getGrid()[x], height, sampleMarker());
    }
}

inline void markPixels(render &renderer) {
    const auto [width, height] = renderer.getSize();
    std::uint8_t *const pixels = renderer.getPixels();
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        std::memcpy(pixels + i * 4, &pixelMarker, 4);
    }
}
