#include "simd/level.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

namespace simd {

namespace {

#define ONDORIA_LEVEL_ENUMERATOR(name, check) Level::name,
constexpr Level fastLevels[] = {Level::scalar, ONDORIA_VECTOR_LEVELS(ONDORIA_LEVEL_ENUMERATOR)};
#undef ONDORIA_LEVEL_ENUMERATOR
constexpr Level highestLevel = fastLevels[std::size(fastLevels) - 1];

Level detect() {
#if defined(__x86_64__) || defined(__i386__)
    // libgcc's checks include the operating system's support for the wider registers.
    __builtin_cpu_init();
#endif
    Level best = Level::scalar;
#define ONDORIA_LEVEL_DETECTION(name, check) \
    if (check) {                             \
        best = Level::name;                  \
    }
    ONDORIA_VECTOR_LEVELS(ONDORIA_LEVEL_DETECTION)
#undef ONDORIA_LEVEL_DETECTION
    return best;
}

Level fromEnvironment() {
    static const Level requested = requestedLevel(std::getenv("ONDORIA_SIMD"));
    return requested;
}

// The cap as the number of its Level, or uncapped. It is a value that stands alone: a thread that
// sees a new cap needs nothing else written before it, so relaxed loads and stores are enough,
// and the atomic only keeps a cap set on one thread from being a data race with a kernel
// choosing its level on another.
constexpr int uncapped = std::numeric_limits<int>::max();
std::atomic<int> cap{uncapped};

}  // namespace

Level supportedLevel() {
    static const Level supported = detect();
    return supported;
}

Level requestedLevel(const char *name) {
    if (name != nullptr) {
        // The literal code is no choice of the environment: it would leave the tests nothing
        // fast to run.
        for (Level level : fastLevels) {
            if (std::strcmp(name, levelName(level)) == 0) {
                return level;
            }
        }
    }
    return highestLevel;
}

Level activeLevel() {
    const Level allowed = std::min(supportedLevel(), fromEnvironment());
    const int capped = cap.load(std::memory_order_relaxed);
    return capped < int(allowed) ? Level(capped) : allowed;
}

void limitSimdLevel(Level newCap) { cap.store(int(newCap), std::memory_order_relaxed); }

void liftSimdLevelCap() { cap.store(uncapped, std::memory_order_relaxed); }

std::vector<Level> runnableLevels() {
    const Level best = std::min(supportedLevel(), fromEnvironment());
    std::vector<Level> levels;
    for (Level level : fastLevels) {
        if (level <= best) {
            levels.push_back(level);
        }
    }
    return levels;
}

const char *levelName(Level level) {
    switch (level) {
        case Level::literal:
            return "literal";
        case Level::scalar:
            return "scalar";
#define ONDORIA_LEVEL_NAME(name, check) \
    case Level::name:                   \
        return #name;
            ONDORIA_VECTOR_LEVELS(ONDORIA_LEVEL_NAME)
#undef ONDORIA_LEVEL_NAME
    }
    return "scalar";
}

}  // namespace simd
