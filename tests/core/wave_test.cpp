#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "each_level.h"
#include "simd/level.h"
#include "support/expect_same.h"
#include "support/markers.h"
#include "support/wave_case.h"
#include "wave/sine.h"

namespace {

TEST(SineTest, WholeFieldsMatchTheReference) {
    const WaveCase cases[] = {
        {"1x1 at its source", 1, 1, {0, 0, 50, 0, 0.02f}},
        {"3x7, source inside", 3, 7, {1, 5, 7.25f, 0, 0.5f}},
        {"17x1, source right of the grid", 17, 1, {40, 0, 3, 0, 1}},
        {"1023x9, fall-off 16", 1023, 9, {10, 4, 50, 16, 0.3f}},
        {"64x64, fall-off 300", 64, 64, {10, 10, 20, 300, 2}},
        {"40x30, source far below and right", 40, 30, {4000000000u, 3000000000u, 333, 0, 0.1f}},
        // Not floats, nor are most offsets from them: a distance taken in float shows here.
        {"40x30, far source off the floats", 40, 30, {50000017u, 30000011u, 333, 0, 0.1f}},
        {"50x50, negative wavelength", 50, 50, {10, 10, -50, 0, 0.02f}},
        {"50x50, wavelength 1e-3", 50, 50, {10, 10, 1e-3f, 0, 0.02f}},
        {"50x50, wavelength 1e6", 50, 50, {10, 10, 1e6f, 0, 0.02f}},
        {"50x50, large phase", 50, 50, {10, 10, 50, 0, 1e7f}},
    };
    for (const WaveCase &c : cases) {
        const std::vector<float> reference = referenceField(c);
        const Samples expected(reference, c.width, c.height);
        forEachLevel([&](simd::Level level) {
            sine field(c.width, c.height);
            markSamples(field);
            compute(field, c.wave);
            EXPECT_TRUE(sameSamples(c.name, level, field, expected));
        });
    }
}

// The program's own frames; one field is reused, so each frame also shows that compute depends
// on nothing but its arguments.
TEST(SineTest, DefaultFramesMatchTheReference) {
    const WaveCase cases[] = {
        {"wavelength 50, first tick", 1000, 1000, {10, 10, 50, 0, 0.02f}},
        {"wavelength 0.5, phase 0.42", 1000, 1000, {10, 10, 0.5f, 0, 0.42f}},
        {"wavelength 7.25, phase 3", 1000, 1000, {10, 10, 7.25f, 0, 3}},
        {"wavelength 50, first tick again", 1000, 1000, {10, 10, 50, 0, 0.02f}},
    };
    std::vector<std::vector<float>> expected;
    for (const WaveCase &c : cases) {
        expected.push_back(referenceField(c));
    }
    sine field(1000, 1000);
    markSamples(field);
    float **const grid = field.getGrid();
    forEachLevel([&](simd::Level level) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const WaveCase &c = cases[i];
            compute(field, c.wave);
            EXPECT_TRUE(sameSamples(c.name, level, field, Samples(expected[i], c.width, c.height)));
            EXPECT_EQ(field.getGrid(), grid) << "the renderer borrows the grid: it must stay put";
        }
    });
}

TEST(SineTest, TheSourcePixelHasTheBarePhaseTerm) {
    const float lambda = 50, phase = 0.02f;
    const float expected = float(std::cos(-double(phase) * double(lambda)));
    forEachLevel([&](simd::Level level) {
        for (const float reach : {0.0f, 16.0f}) {
            sine field(21, 21);
            markSamples(field);
            field.compute(10, 10, lambda, reach, phase);
            EXPECT_EQ(bitsOf(field.getGrid()[10][10]), bitsOf(expected))
                << "reach " << reach << " [" << simd::levelName(level) << "]";
        }
    });
}

TEST(SineTest, FallOffHalvesAtAQuarterOfTheReachAndEndsAtTheReach) {
    forEachLevel([&](simd::Level level) {
        // Wavelength 4 and phase 0 put a crest (cos = 1) at distance 4, so the sample there is
        // exactly its amplitude: 1 - sqrt(4 / 16) = 0.5.
        sine field(40, 40);
        markSamples(field);
        field.compute(10, 10, 4, 16, 0);
        float **grid = field.getGrid();
        EXPECT_EQ(grid[14][10], 0.5f) << "[" << simd::levelName(level) << "]";
        for (std::uint32_t x = 0; x < 40; ++x) {
            for (std::uint32_t y = 0; y < 40; ++y) {
                if (std::hypot(double(x) - 10, double(y) - 10) >= 16) {
                    ASSERT_EQ(grid[x][y], 0.0f)
                        << "(" << x << ", " << y << ") [" << simd::levelName(level) << "]";
                }
            }
        }
    });
}

TEST(SineTest, ASourceBeyondTheGridLeavesEveryPixelOutOfReach) {
    forEachLevel([&](simd::Level level) {
        sine field(3, 3);
        markSamples(field);
        field.compute(100, 1, 7, 50, 0.3f);  // every pixel is at least 98 from the source
        for (std::uint32_t x = 0; x < 3; ++x) {
            for (std::uint32_t y = 0; y < 3; ++y) {
                EXPECT_EQ(field.getGrid()[x][y], 0.0f)
                    << "(" << x << ", " << y << ") [" << simd::levelName(level) << "]";
            }
        }
    });
}

// A field whose grid compute writes into lies in one buffer filled with the marker: each column
// between runs of guard samples, and the column table followed by pointers to spare columns.
// A sample compute writes where the grid has none then shows as a changed marker, with or
// without the sanitizer.
class GuardedSine : public sine {
public:
    static constexpr std::uint32_t guard = 64, spareColumns = 2;

    GuardedSine(std::uint32_t width, std::uint32_t height)
        : sine(width, height),
          ownGrid(grid),
          stride(guard + height + guard),
          samples(std::size_t(width + spareColumns) * stride, sampleMarker()),
          table(width + spareColumns) {
        for (std::uint32_t x = 0; x < width + spareColumns; ++x) {
            table[x] = samples.data() + std::size_t(x) * stride + guard;
        }
        grid = table.data();
    }
    ~GuardedSine() { grid = ownGrid; }

    // Checks that compute wrote every sample of the grid and nothing outside it, naming the
    // first few that are wrong.
    void expectWrittenExactlyTheGrid(const std::string &what) const {
        int wrong = 0;
        for (std::uint32_t x = 0; x < width + spareColumns; ++x) {
            for (std::int64_t y = -std::int64_t(guard); y < std::int64_t(height + guard); ++y) {
                const bool inside = x < width && y >= 0 && y < std::int64_t(height);
                const bool marked = bitsOf(table[x][y]) == sampleMarkerBits;
                if (inside == marked && ++wrong <= 5) {
                    ADD_FAILURE() << what << ": sample (" << x << ", " << y << ") of a " << width
                                  << "x" << height << " grid was "
                                  << (inside ? "left unwritten" : "written outside the grid");
                }
            }
        }
        EXPECT_EQ(wrong, 0) << what;
    }

private:
    float **ownGrid;
    std::size_t stride;
    std::vector<float> samples;
    std::vector<float *> table;
};

// The sizes and sources of the guarded cases: sources inside the grid, far beyond the exact
// radius below or right of it, and on the diagonal of a square (which the fast path mirrors).
struct GuardedCase {
    std::uint32_t width, height, sourceX, sourceY;
    float reach;
};

void expectEveryLevelWritesExactlyTheGrid(const GuardedCase &c) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height) +
                             ", source (" + std::to_string(c.sourceX) + ", " +
                             std::to_string(c.sourceY) + "), reach " + std::to_string(c.reach);
    {
        GuardedSine field(c.width, c.height);
        field.computeLiteral(c.sourceX, c.sourceY, 50, c.reach, 0.02f);
        field.expectWrittenExactlyTheGrid(size + " [literal]");
    }
    forEachLevel([&](simd::Level level) {
        GuardedSine field(c.width, c.height);
        field.compute(c.sourceX, c.sourceY, 50, c.reach, 0.02f);
        field.expectWrittenExactlyTheGrid(size + " [" + simd::levelName(level) + "]");
        EXPECT_EQ(field.getSize(), std::make_pair(c.width, c.height)) << size;
    });
}

TEST(SineTest, EmptyGridsAreAccepted) {
    // Columns of height 0 and a column table of width 0: there is nothing to write.
    for (const std::uint32_t width : {0u, 5u}) {
        for (const std::uint32_t height : {0u, 5u}) {
            if (width != 0 && height != 0) {
                continue;
            }
            // Sources near the grid, just beyond the exact radius (2896) of its first row or
            // column, and far beyond it.
            for (const std::uint32_t far : {10u, 2936u, 4000000000u}) {
                for (const float reach : {0.0f, 16.0f}) {
                    expectEveryLevelWritesExactlyTheGrid({width, height, 10, far, reach});
                    expectEveryLevelWritesExactlyTheGrid({width, height, far, 10, reach});
                    expectEveryLevelWritesExactlyTheGrid({width, height, far, far, reach});
                }
            }
        }
    }
}

TEST(SineTest, ComputeWritesEverySampleOfTheGridAndNothingBesideIt) {
    const GuardedCase cases[] = {
        {1, 1, 0, 0, 0},         {3, 7, 1, 5, 0},       {17, 1, 40, 0, 16}, {5, 40, 2, 3000, 0},
        {5, 40, 3000, 2, 0},     {1, 300, 0, 150, 300}, {37, 37, 5, 5, 0},  {37, 37, 5, 5, 300},
        {40, 40, 2920, 2920, 0}, {33, 65, 10, 90, 300}, {16, 16, 8, 8, 0},  {31, 33, 5, 5, 0},
    };
    for (const GuardedCase &c : cases) {
        expectEveryLevelWritesExactlyTheGrid(c);
    }
}

}  // namespace
