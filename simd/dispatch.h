#pragma once

// Where a level becomes a kernel's code, for every kernel. A kernel built once per vector level
// (ondoria_add_per_level) defines in each level's namespace, simd_<level>, one constant of the
// same name holding its entry points; ONDORIA_DECLARE_PER_LEVEL declares those constants and
// ONDORIA_DISPATCH picks the one of a level. A new level in simd/levels.cmake reaches every
// kernel through them.

#include <initializer_list>

#include "simd/level.h"

namespace simd {

// perVector holds a kernel's entry for each vector level, in the order simd/levels.cmake lists
// them, which is also their order in Level, right after scalar. The scalar level, and the
// literal code (which its callers run themselves), take the scalar entry.
template <typename Entry>
Entry dispatch(Level level, Entry scalar, std::initializer_list<Entry> perVector) {
    const int vector = int(level) - int(Level::scalar) - 1;
    return vector >= 0 && vector < int(perVector.size()) ? perVector.begin()[vector] : scalar;
}

}  // namespace simd

// Declares `extern const Type name;` in the namespace of each vector level this build has.
#define ONDORIA_DECLARE_PER_LEVEL(Type, name) \
    ONDORIA_VECTOR_LEVELS(ONDORIA_DECLARE_PER_LEVEL_ONE, Type, name)
#define ONDORIA_DECLARE_PER_LEVEL_ONE(level, check, Type, name) \
    namespace simd_##level {                                    \
        extern const Type name;                                 \
    }

// The constant `name` of level's namespace, or scalar for the scalar level and the literal code.
#define ONDORIA_DISPATCH(level, scalar, name) \
    ::simd::dispatch(level, scalar, {ONDORIA_VECTOR_LEVELS(ONDORIA_DISPATCH_ONE, name)})
#define ONDORIA_DISPATCH_ONE(level, check, name) simd_##level::name,
