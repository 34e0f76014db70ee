#pragma once

// The instruction sets the fast wave and grey-level kernels can use, and the one they use now.
//
// The level is chosen at run time, so one binary runs on any x86-64 machine: the best level the
// processor supports, unless the environment variable ONDORIA_SIMD (scalar, or a vector level's
// name in simd/levels.cmake) or limitSimdLevel asks for a lower one. A request above what the
// processor supports gets the supported level. A build without vector levels (outside x86-64, or
// without glibc's vector math library) has only the scalar level and the literal code.

#include <vector>

#include "simd/levels.h"

namespace simd {

// literal: no fast kernel at all, compute and convert run their literal definitions (only
// limitSimdLevel asks for it, for the benchmark). scalar: the fast kernels without vector
// instructions. The others, from simd/levels.cmake: the vector kernels of that instruction set,
// those this build has, lowest first.
#define ONDORIA_LEVEL_ENUMERATOR(name, check) name,
enum class Level { literal, scalar, ONDORIA_VECTOR_LEVELS(ONDORIA_LEVEL_ENUMERATOR) };
#undef ONDORIA_LEVEL_ENUMERATOR

// The best level this processor and this build support.
Level supportedLevel();

// The level a value of ONDORIA_SIMD asks for: one of the fast levels by name; no value (null) or
// any other text asks for nothing, which is the highest level.
Level requestedLevel(const char *name);

// The level the kernels use: the supported level, lowered by ONDORIA_SIMD and limitSimdLevel.
Level activeLevel();

// Caps the level until the cap is lifted (tests and the benchmark run every path in turn). Any
// thread may set, lift or read the cap at any time; a kernel already running keeps its level.
void limitSimdLevel(Level cap);
// Lifts a cap set earlier: the level is again what the processor and ONDORIA_SIMD allow.
void liftSimdLevelCap();

// The fast levels this processor runs and ONDORIA_SIMD allows, lowest first, whatever the cap.
std::vector<Level> runnableLevels();

const char *levelName(Level level);

}  // namespace simd
