#pragma once

// Runs a test's body with the kernels capped at each fast level this processor runs, lowest
// first, and lifts the cap afterwards; the body names the level it is given in its failures.

#include <gtest/gtest.h>

#include "simd/level.h"

template <typename Body>
void forEachLevel(Body body) {
    for (simd::Level level : simd::runnableLevels()) {
        simd::limitSimdLevel(level);
        if (simd::activeLevel() != level) {
            ADD_FAILURE() << "the cap did not bring the kernels to " << simd::levelName(level);
            continue;
        }
        body(level);
    }
    simd::liftSimdLevelCap();
}
