// The vector kernels' rounding check and theta limit, tested by planting vector cosines that err
// (planted_cosine.h) into each vector level's column kernel: the fields must still equal the
// literal code's bit for bit, at every vector level this processor runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "planted_cosine.h"
#include "simd/level.h"
#include "support/expect_same.h"
#include "support/markers.h"
#include "support/wave_case.h"
#include "wave/sine.h"
#include "wave/sine_fast.h"

namespace {

constexpr std::int64_t midpointBits = std::int64_t(1) << 28;  // one half of a float's last place
constexpr std::int64_t droppedBits = (std::int64_t(1) << 29) - 1;  // the bits a float drops

// The bits of d a float drops.
std::int64_t droppedBitsOf(double d) { return std::int64_t(bitsOf(d)) & droppedBits; }

}  // namespace

long plantedCosineCalls = 0;

double plantedCosine(PlantedCosine cosine, double theta) {
    const double exact = std::cos(theta);
    std::int64_t units = 0;
    switch (cosine) {
        case PlantedCosine::documentedError:
            units = 4;
            break;
        case PlantedCosine::largeError:
            units = 512;
            break;
        case PlantedCosine::wrongBeyondLimit:
            return std::fabs(theta) <= sine_fast::vectorCosLimit ? exact : 0.75;
        case PlantedCosine::counted:
            ++plantedCosineCalls;
            return exact;
    }
    std::int64_t bits = std::int64_t(bitsOf(exact));
    bits += droppedBitsOf(exact) < midpointBits ? units : -units;
    double moved;
    std::memcpy(&moved, &bits, sizeof moved);
    return moved;
}

#if defined(ONDORIA_VECTOR_KERNELS)
namespace {

// Units in the last place of a double between d and the float rounding boundary nearest it.
std::int64_t unitsFromBoundary(double d) { return std::llabs(droppedBitsOf(d) - midpointBits); }

// The column kernel of level with the planted cosine; none for the scalar level.
sine_fast::ColumnKernel plantedColumn(simd::Level level, PlantedCosine cosine) {
    using Planter = sine_fast::ColumnKernel (*)(PlantedCosine);
    const Planter planter = ONDORIA_DISPATCH(level, Planter(nullptr), plantedColumn);
    return planter != nullptr ? planter(cosine) : nullptr;
}

// Every sample of a field computed with the planted cosine in each vector level's column kernel
// (into a fresh grid filled with a marker first) against the literal field, bit for bit.
void expectLiteralFields(PlantedCosine cosine, const std::vector<WaveCase> &cases) {
    for (simd::Level level : simd::runnableLevels()) {
        const sine_fast::ColumnKernel planted = plantedColumn(level, cosine);
        if (planted == nullptr) {
            continue;  // the scalar level has no vector cosine
        }
        const sine_fast::Kernels kernels{planted, sine_fast::kernelsFor(level).mirror};
        for (const WaveCase &c : cases) {
            sine literal(c.width, c.height);
            computeLiteral(literal, c.wave);
            sine fast(c.width, c.height);
            markSamples(fast);
            sine_fast::computeField(kernels, fast.getGrid(), c.width, c.height, c.wave);
            EXPECT_TRUE(sameSamples(c.name, level, fast, literal));
        }
    }
}

// Columns whose sample at the source lies closer than `units` to a float rounding boundary, each
// a case the planted cosine moves across it. theta there is -phase * lambda, exact in double;
// its cosine, about 1 - theta^2 / 2, lies near the boundary 1 - (2j + 1) * 2^-25 for a theta
// near sqrt((2j + 1) * 2^-24), and the wavelengths near 1 give many thetas near each of those.
std::vector<WaveCase> columnsNearRoundingBoundaries(PlantedCosine cosine, std::int64_t units) {
    std::vector<WaveCase> cases;
    for (int j = 0; j < 256 && cases.size() < 32; ++j) {
        const double target = std::sqrt((2 * j + 1) * 0x1p-24);
        for (int k = 0; k < 256 && cases.size() < 32; ++k) {
            const float lambda = 1 + float(k) * 0x1p-10f;
            const float phase = float(target / double(lambda));
            const double exact = std::cos(-double(phase) * double(lambda));
            if (unitsFromBoundary(exact) >= units) {
                continue;
            }
            // The planted cosine must round otherwise, or the case shows nothing.
            EXPECT_NE(bitsOf(float(plantedCosine(cosine, -double(phase) * double(lambda)))),
                      bitsOf(float(exact)))
                << "wavelength " << lambda << ", phase " << phase;
            const std::string name =
                "1x37, wavelength " + std::to_string(lambda) + ", phase " + std::to_string(phase);
            cases.push_back({name, 1, 37, {0, 0, lambda, 0, phase}});
        }
    }
    return cases;
}

TEST(PlantedCosineTest, AnErrorOfTheDocumentedBoundTowardARoundingBoundaryChangesNoSample) {
    const std::vector<WaveCase> cases =
        columnsNearRoundingBoundaries(PlantedCosine::documentedError, 4);
    ASSERT_GE(cases.size(), 16u);
    expectLiteralFields(PlantedCosine::documentedError, cases);
}

TEST(PlantedCosineTest, AnErrorWithinTheRoundingMarginChangesNoSample) {
    static_assert(512 < sine_fast::roundingMargin);
    const std::vector<WaveCase> cases =
        columnsNearRoundingBoundaries(PlantedCosine::largeError, 512);
    ASSERT_GE(cases.size(), 16u);
    expectLiteralFields(PlantedCosine::largeError, cases);
}

TEST(PlantedCosineTest, AWrongCosineBeyondTheThetaLimitChangesNoSample) {
    const float inf = std::numeric_limits<float>::infinity();
    // theta = r * 2 * pi / 50 - phase * 50: from about -(2^20 + 18) to -(2^20 - 16) at phase
    // 20971.88, so vectors hold angles on both sides of the limit; all beyond it at 262144.
    expectLiteralFields(
        PlantedCosine::wrongBeyondLimit,
        {{"200x200, theta across the limit", 200, 200, {10, 10, 50, 0, 20971.88f}},
         {"61x203, theta across the limit, reach 300", 61, 203, {10, 20, 50, 300, 20971.88f}},
         {"100x100, theta beyond the limit", 100, 100, {10, 10, 50, 0, 262144}},
         {"37x53, wavelength 0", 37, 53, {5, 9, 0, 0, 0.02f}},
         {"37x53, phase infinite", 37, 53, {5, 9, 50, 0, inf}}});
}

// Only speed rests on the chunks whose every theta lies beyond the vector cosine's limit going to
// columnScalar whole, so only a count of the vector cosine's calls shows it: the program's frame
// at phase 262144, where theta = r * 2 * pi / 50 - 13107200 lies beyond the limit everywhere,
// calls it for no lane; at phase 0.02 it does, which shows the count works. At phase -20971.5,
// theta = r * 2 * pi / 50 + 2^20 - 1 lies within the limit only for r below 8, so only the rows
// nearest the source, inside the chunk and far from its ends, call it.
TEST(PlantedCosineTest, AChunkWhoseEveryThetaIsBeyondTheLimitNeverCallsTheVectorCosine) {
    const struct {
        float phase, reach;
        bool called;
    } cases[] = {{262144, 0, false}, {262144, 300, false}, {0.02f, 0, true},
                 {0.02f, 300, true}, {-20971.5f, 0, true}, {-20971.5f, 300, true}};
    for (simd::Level level : simd::runnableLevels()) {
        const sine_fast::ColumnKernel planted = plantedColumn(level, PlantedCosine::counted);
        if (planted == nullptr) {
            continue;
        }
        const sine_fast::Kernels kernels{planted, sine_fast::kernelsFor(level).mirror};
        for (const auto &c : cases) {
            // Columns of several chunks, and a square mirrored across its diagonal.
            for (const std::uint32_t width : {7u, 600u}) {
                sine field(width, 600);
                plantedCosineCalls = 0;
                sine_fast::computeField(kernels, field.getGrid(), width, 600,
                                        {10, 10, 50, c.reach, c.phase});
                const std::string what =
                    atLevel(std::to_string(width) + "x600, phase " + std::to_string(c.phase) +
                                ", reach " + std::to_string(c.reach),
                            level);
                if (c.called) {
                    EXPECT_GT(plantedCosineCalls, 0) << what;
                } else {
                    EXPECT_EQ(plantedCosineCalls, 0) << what << ": lanes the vector cosine "
                                                     << "computed in vain";
                }
            }
        }
    }
}

}  // namespace
#endif
