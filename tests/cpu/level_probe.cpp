// Run under an emulated processor: makes the first frame the way the program does, at the level
// it starts at (the one detection picks, lowered by ONDORIA_SIMD), then holds every level this
// processor runs and ONDORIA_SIMD allows to the literal code, bit for bit.
//
//   level_probe LEVEL    fails unless the program starts at LEVEL (a name such as sse2 or avx2)
//
// A detected level the processor lacks ends the first frame with the processor's own error
// (SIGILL), which is what a user would see.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/render.h"
#include "simd/level.h"
#include "support/markers.h"
#include "support/same_bits.h"
#include "support/wave_case.h"
#include "wave/sine.h"

namespace {

// The program's canvas and wave; the cases below vary the wave around it.
constexpr std::uint32_t canvasSize = 1000;
constexpr std::uint32_t sourceX = 10, sourceY = 10;
constexpr float defaultLambda = 50;

// Emulation is slow, so the whole canvas is taken for the program's own frames only and smaller
// grids for the rest.
const WaveCase cases[] = {
    {"first frame", canvasSize, canvasSize, {sourceX, sourceY, defaultLambda, 0, 0.02f}},
    {"after 10,000 frames", canvasSize, canvasSize, {sourceX, sourceY, defaultLambda, 0, 200.02f}},
    {"wavelength 7.25, reach 300", 300, 300, {sourceX, sourceY, 7.25f, 300, 0.7f}},
    // theta runs across the vector cosine's limit of 2^20, so the kernels fall back there.
    {"theta across the vector limit", 200, 200, {sourceX, sourceY, defaultLambda, 0, 20971.88f}},
    {"wavelength -50", 300, 300, {sourceX, sourceY, -defaultLambda, 0, 0.02f}},
};

// Prints a comparison's report; true when there was none.
bool same(const std::string &report) {
    if (!report.empty()) {
        std::printf("FAIL %s\n", report.c_str());
    }
    return report.empty();
}

// Compute and convert at every runnable level against the literal code; false when any differs.
bool checkCase(const WaveCase &c) {
    sine literal(c.width, c.height);
    computeLiteral(literal, c.wave);
    render literalRenderer(&literal);
    const std::uint8_t *const literalPixels = literalRenderer.convertLiteral();
    const std::vector<std::uint8_t> literalBytes(
        literalPixels, literalPixels + std::size_t(c.width) * c.height * 4);

    bool exact = true;
    for (const simd::Level level : simd::runnableLevels()) {
        simd::limitSimdLevel(level);
        if (simd::activeLevel() != level) {
            std::printf("FAIL %s: the cap did not bring the kernels to this level\n",
                        atLevel(c.name, level).c_str());
            exact = false;
            continue;
        }
        sine fast(c.width, c.height);
        markSamples(fast);
        compute(fast, c.wave);
        bool levelExact = same(sampleDifferences(c.name + ", compute", level, fast, literal));

        // Converts the literal samples, so a convert fault is not hidden by a compute one.
        render renderer(&literal);
        markPixels(renderer);
        levelExact &= same(pixelDifferences(c.name + ", convert", level,
                                            Pixels(renderer.convert(), c.width, c.height),
                                            Pixels(literalBytes, c.width, c.height), literal));
        std::printf("%s: %s\n", atLevel(c.name, level).c_str(), levelExact ? "exact" : "differs");
        exact &= levelExact;
    }
    return exact;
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
    const simd::Level start = simd::activeLevel();
    std::printf("detected level: %s, level at start: %s\n", simd::levelName(simd::supportedLevel()),
                simd::levelName(start));
    int status = 0;
    if (std::strcmp(simd::levelName(start), argv[1]) != 0) {
        std::printf("FAIL the program starts at %s where %s was expected\n", simd::levelName(start),
                    argv[1]);
        status = 1;
    }
    if (start > simd::supportedLevel()) {
        std::printf("FAIL the level at start is above the detected one\n");
        status = 1;
    }
    const std::vector<simd::Level> runnable = simd::runnableLevels();
    if (runnable.empty() || runnable.back() != start) {
        std::printf("FAIL the runnable levels do not end at the level at start\n");
        status = 1;
    }
    for (const WaveCase &c : cases) {
        if (!checkCase(c)) {
            status = 1;
        }
    }
    return status;
}
