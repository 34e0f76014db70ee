// Run under an emulated processor: makes the first frame the way the program does, at the level
// detection picks, then holds every level this processor runs to the literal code, bit for bit.
//
//   level_probe LEVEL    fails unless detection picks LEVEL (a name such as sse2 or avx2)
//
// A detected level the processor lacks ends the first frame with the processor's own error
// (SIGILL), which is what a user would see.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "markers.h"
#include "render/render.h"
#include "simd/level.h"
#include "wave/sine.h"

namespace {

// The program's canvas and wave; the cases below vary the wave around it.
constexpr std::uint32_t canvasSize = 1000;
constexpr std::uint32_t sourceX = 10, sourceY = 10;
constexpr float defaultLambda = 50;

struct FrameCase {
    const char *name;
    std::uint32_t size;
    float lambda, reach, phase;
};

// Emulation is slow, so the whole canvas is taken for the program's own frames only and smaller
// grids for the rest.
constexpr FrameCase cases[] = {
    {"first frame", canvasSize, defaultLambda, 0, 0.02f},
    {"after 10,000 frames", canvasSize, defaultLambda, 0, 200.02f},
    {"wavelength 7.25, reach 300", 300, 7.25f, 300, 0.7f},
    // theta runs across the vector cosine's limit of 2^20, so the kernels fall back there.
    {"theta across the vector limit", 200, defaultLambda, 0, 20971.88f},
    {"wavelength -50", 300, -defaultLambda, 0, 0.02f},
};

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The number of samples whose bits differ; prints the first of them.
std::int64_t countDifferentSamples(const std::string &what, sine &fast, sine &literal) {
    const auto [width, height] = literal.getSize();
    std::int64_t differing = 0;
    for (std::uint32_t x = 0; x < width; ++x) {
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint32_t got = bitsOf(fast.getGrid()[x][y]);
            const std::uint32_t want = bitsOf(literal.getGrid()[x][y]);
            if (got != want && ++differing <= 3) {
                std::printf("FAIL %s: sample (%u, %u) has bits %08x, the literal code %08x\n",
                            what.c_str(), x, y, got, want);
            }
        }
    }
    return differing;
}

std::int64_t countDifferentBytes(const std::string &what, const std::vector<std::uint8_t> &fast,
                                 const std::vector<std::uint8_t> &literal) {
    std::int64_t differing = 0;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (fast[i] != literal[i] && ++differing <= 3) {
            std::printf("FAIL %s: pixel byte %zu is %u, the literal code %u\n", what.c_str(), i,
                        unsigned(fast[i]), unsigned(literal[i]));
        }
    }
    return differing;
}

// Compute and convert at every runnable level against the literal code; returns the number of
// mismatched samples and bytes.
std::int64_t checkCase(const FrameCase &c) {
    const std::size_t bytes = std::size_t(c.size) * c.size * 4;
    sine literal(c.size, c.size);
    literal.computeLiteral(sourceX, sourceY, c.lambda, c.reach, c.phase);
    render literalRenderer(&literal);
    const std::uint8_t *literalPixels = literalRenderer.convertLiteral();
    const std::vector<std::uint8_t> literalBytes(literalPixels, literalPixels + bytes);

    std::int64_t differing = 0;
    for (const simd::Level level : simd::runnableLevels()) {
        const std::string what = std::string(c.name) + " [" + simd::levelName(level) + "]";
        simd::limitSimdLevel(level);
        if (simd::activeLevel() != level) {
            std::printf("FAIL %s: the cap did not bring the kernels to this level\n", what.c_str());
            ++differing;
            continue;
        }
        sine fast(c.size, c.size);
        markSamples(fast);
        fast.compute(sourceX, sourceY, c.lambda, c.reach, c.phase);
        std::int64_t levelDiffering = countDifferentSamples(what + ", compute", fast, literal);

        // Converts the literal samples, so a convert fault is not hidden by a compute one.
        render renderer(&literal);
        markPixels(renderer);
        const std::uint8_t *pixels = renderer.convert();
        levelDiffering += countDifferentBytes(
            what + ", convert", std::vector<std::uint8_t>(pixels, pixels + bytes), literalBytes);
        std::printf("%s: %s\n", what.c_str(), levelDiffering == 0 ? "exact" : "differs");
        differing += levelDiffering;
    }
    return differing;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: level_probe EXPECTED_LEVEL\n");
        return 2;
    }
    {
        // Before anything else, as the program does on start: one frame at the level detection
        // picks, without a cap.
        sine field(canvasSize, canvasSize);
        field.compute(sourceX, sourceY, defaultLambda, 0, 0.02f);
        render renderer(&field);
        renderer.convert();
    }
    const char *detected = simd::levelName(simd::supportedLevel());
    std::printf("detected level: %s\n", detected);
    int status = 0;
    if (std::strcmp(detected, argv[1]) != 0) {
        std::printf("FAIL detection picked %s where %s was expected\n", detected, argv[1]);
        status = 1;
    }
    const std::vector<simd::Level> runnable = simd::runnableLevels();
    if (runnable.empty() || runnable.back() != simd::supportedLevel()) {
        std::printf("FAIL the runnable levels do not reach the detected one\n");
        status = 1;
    }
    for (const FrameCase &c : cases) {
        if (checkCase(c) != 0) {
            status = 1;
        }
    }
    return status;
}
