// The choice of kernel level: what ONDORIA_SIMD asks for, the cap, and the levels a test or
// benchmark runs.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "simd/dispatch.h"
#include "simd/level.h"

namespace {

using simd::Level;

// Every fast level this build has, lowest first, from the one list.
#define ONDORIA_LEVEL_ENUMERATOR(name, check) Level::name,
const std::vector<Level> fastLevels = {Level::scalar,
                                       ONDORIA_VECTOR_LEVELS(ONDORIA_LEVEL_ENUMERATOR)};
#undef ONDORIA_LEVEL_ENUMERATOR

TEST(SimdLevelTest, TheFastLevelsKeepTheNamesTheReadmeGives) {
    std::vector<std::string> names;
    for (Level level : fastLevels) {
        names.emplace_back(simd::levelName(level));
    }
#if defined(__x86_64__) && defined(ONDORIA_VECTOR_KERNELS)
    EXPECT_EQ(names, (std::vector<std::string>{"scalar", "sse2", "avx2", "avx512"}));
#else
    EXPECT_EQ(names, std::vector<std::string>{"scalar"});
#endif
    EXPECT_STREQ(simd::levelName(Level::literal), "literal");
}

TEST(SimdLevelTest, EachFastLevelsNameAsksForItAndAnyOtherTextForNothing) {
    const Level highest = fastLevels.back();
    EXPECT_EQ(simd::requestedLevel(nullptr), highest) << "no value asks for nothing";
    for (Level level : fastLevels) {
        EXPECT_EQ(simd::requestedLevel(simd::levelName(level)), level) << simd::levelName(level);
    }
    for (const char *text : {"literal", "", "AVX2", "avx2 ", " sse2", "avx", "avx5120", "portable",
                             "sse2\n", "scalar\t", "Scalar"}) {
        EXPECT_EQ(simd::requestedLevel(text), highest) << "ONDORIA_SIMD=\"" << text << "\"";
    }
}

TEST(SimdLevelTest, TheCapLowersTheActiveLevelDownToTheLiteralCodeAndLiftsAgain) {
    const std::vector<Level> runnable = simd::runnableLevels();
    ASSERT_FALSE(runnable.empty());
    EXPECT_EQ(runnable.front(), Level::scalar) << "the literal code is not a fast level";
    EXPECT_LE(runnable.back(), simd::supportedLevel());
    std::vector<Level> caps = {Level::literal};
    caps.insert(caps.end(), fastLevels.begin(), fastLevels.end());
    for (Level cap : caps) {
        simd::limitSimdLevel(cap);
        const Level expected = cap < runnable.back() ? cap : runnable.back();
        EXPECT_EQ(simd::activeLevel(), expected) << "cap " << simd::levelName(cap);
        EXPECT_EQ(simd::runnableLevels(), runnable) << "cap " << simd::levelName(cap);
    }
    simd::limitSimdLevel(Level::literal);
    simd::liftSimdLevelCap();
    EXPECT_EQ(simd::activeLevel(), runnable.back()) << "a cap set earlier stays lifted";
    // Lifting twice, or with no cap set, changes nothing.
    simd::liftSimdLevelCap();
    EXPECT_EQ(simd::activeLevel(), runnable.back());
}

// Each vector level's namespace names its own level, as a kernel's constant there holds that
// level's code.
#define ONDORIA_LEVEL_TAG(name, check) \
    namespace simd_##name {            \
        const Level tag = Level::name; \
    }
ONDORIA_VECTOR_LEVELS(ONDORIA_LEVEL_TAG)
#undef ONDORIA_LEVEL_TAG

TEST(SimdLevelTest, EachLevelIsDispatchedToItsOwnCode) {
    for (Level level : fastLevels) {
        EXPECT_EQ(ONDORIA_DISPATCH(level, Level::scalar, tag), level) << simd::levelName(level);
    }
    EXPECT_EQ(ONDORIA_DISPATCH(Level::literal, Level::scalar, tag), Level::scalar)
        << "the literal code has no kernel of its own";
}

// A cap set and lifted on one thread while another reads the level: the reader sees one of the
// two levels and nothing else, and the thread sanitizer sees no data race. Each thread goes on
// until the other has done its share, so the two overlap however they are scheduled; the
// counters are relaxed, so that they order nothing between the threads.
TEST(SimdLevelTest, TheCapMayBeSetOnOneThreadWhileAnotherReadsIt) {
    const Level lifted = simd::runnableLevels().back();
    constexpr long enough = 20000;
    std::atomic<long> changes{0}, reads{0};
    const auto bothDone = [&] {
        return reads.load(std::memory_order_relaxed) >= enough &&
               changes.load(std::memory_order_relaxed) >= enough;
    };
    std::thread capper([&] {
        while (!bothDone()) {
            simd::limitSimdLevel(Level::literal);
            simd::liftSimdLevelCap();
            changes.fetch_add(1, std::memory_order_relaxed);
        }
    });
    long others = 0;
    while (!bothDone()) {
        const Level level = simd::activeLevel();
        if (level != Level::literal && level != lifted) {
            ++others;
        }
        reads.fetch_add(1, std::memory_order_relaxed);
    }
    capper.join();
    EXPECT_EQ(others, 0) << "of " << reads.load() << " reads";
    EXPECT_EQ(simd::activeLevel(), lifted);
}

}  // namespace
