#pragma once

// The vector level the including file is being compiled for (CMake's ondoria_add_per_level names
// it and passes that level's flags): its traits, and ONDORIA_SIMD_TARGET, the namespace all of
// that level's code goes in.
#if !defined(ONDORIA_SIMD_TARGET) || !defined(ONDORIA_SIMD_TRAITS)
#error "built for no vector level: see ondoria_add_per_level in CMakeLists.txt"
#endif
#include ONDORIA_SIMD_TRAITS
