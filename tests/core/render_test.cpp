/*
 * Tests how a layer's float samples become grey pixels: roundSample and greyLevel on single
 * values, and render::convert on whole layers that convertSamples builds from column-major lists.
 * Each pixel gets four equal bytes, laid out row by row whatever the grid's shape. The grey is the
 * sample times 127, rounded as roundSample rounds, plus 128, so 1 gives 255, 0 gives 128 and -1
 * gives 1. The boundary test compares thousands of samples against oracle::grey, and the last test
 * pins the bytes for NaN, infinities and values far outside [-1, 1].
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "render/render.h"
#include "simd/level.h"
#include "support/expect_same.h"
#include "support/markers.h"
#include "support/oracle.h"

namespace {

// A positive fraction above one half rounds up; an exact half and every negative fraction go down,
// so -0.3 gives -1 and -2.5 gives -3, while whole numbers and 1e300 pass unchanged.
TEST(RoundSampleTest, GoesUpOnlyPastAPositiveHalf) {
    const struct {
        double t, expected;
    } cases[] = {
        {2.5, 2},   {2.6, 3},   {2.4, 2},       {0.5, 0},   {0.75, 1},    {-0.3, -1},
        {-0.5, -1}, {-0.9, -1}, {-126.9, -127}, {-2.5, -3}, {3, 3},       {-2, -2},
        {0, 0},     {127, 127}, {-127, -127},   {63.5, 63}, {-63.5, -64}, {1e300, 1e300},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(roundSample(c.t), c.expected) << "t = " << c.t;
    }
}

// Bytes of a whole buffer from a layer the test fills itself.
std::vector<std::uint8_t> convertSamples(std::uint32_t width, std::uint32_t height,
                                         const std::vector<float> &columnMajor) {
    layer field(width, height);
    for (std::uint32_t x = 0; x < width; ++x) {
        for (std::uint32_t y = 0; y < height; ++y) {
            // Column x starts at index x * height, so in a 3 by 2 grid the sample (2, 1) is
            // element 5.
            field.getGrid()[x][y] = columnMajor[std::size_t(x) * height + y];
        }
    }
    render renderer(&field);
    // The pixels carry a marker before convert, so a byte convert leaves unwritten would not pass
    // as a grey level.
    markPixels(renderer);
    const std::uint8_t *pixels = renderer.convert();
    // convert hands back the renderer's own buffer, four bytes per pixel, of which the copy below
    // takes width * height * 4.
    EXPECT_EQ(pixels, renderer.getPixels());
    EXPECT_EQ(renderer.getSize(), std::make_pair(width, height));
    return {pixels, pixels + std::size_t(width) * height * 4};
}

TEST(RenderTest, GreyLevelsOfTheSampleRange) {
    const struct {
        float sample;
        std::uint8_t grey;
    } cases[] = {
        {1, 255}, {0.5f, 191},   {0, 128},       {-0.0f, 128}, {-0.5f, 64},
        {-1, 1},  {1e-30f, 128}, {-1e-30f, 127},  // the smallest negative fraction still goes down
    };
    std::vector<float> samples;
    for (const auto &c : cases) {
        samples.push_back(c.sample);
    }
    const auto bytes = convertSamples(std::uint32_t(samples.size()), 1, samples);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            // All four channels carry the same grey: 0.5 * 127 = 63.5 rounds down to 63, which
            // plus 128 gives 191; -0.5 * 127 = -63.5 goes to -64, giving 64.
            EXPECT_EQ(bytes[i * 4 + k], cases[i].grey)
                << "sample " << cases[i].sample << ", channel " << k;
        }
    }
}

TEST(RenderTest, RowsComeFirstWhateverTheGridShape) {
    const std::vector<std::uint8_t> expected = {255, 255, 255, 255, 1, 1, 1, 1};
    EXPECT_EQ(convertSamples(2, 1, {1, -1}), expected) << "2 by 1";
    EXPECT_EQ(convertSamples(1, 2, {1, -1}), expected) << "1 by 2";
    // 3 by 2, column-major in: (0,0)=1 (0,1)=-1 (1,0)=0 (1,1)=0.5 (2,0)=-0.5 (2,1)=1
    const auto bytes = convertSamples(3, 2, {1, -1, 0, 0.5f, -0.5f, 1});
    // Row 0 comes out first, as (0,0), (1,0), (2,0) giving 255, 128, 64; then row 1 gives 1, 191,
    // 255.
    const std::uint8_t rowMajor[] = {255, 128, 64, 1, 191, 255};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(bytes[i * 4], rowMajor[i]) << "pixel " << i;
    }
}

TEST(RenderTest, AllZeroGridIsMidGrey) {
    const auto bytes = convertSamples(5, 3, std::vector<float>(15, 0.0f));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_EQ(bytes[i], 128) << "byte " << i;
    }
}

// Samples at and beside each rounding boundary of the grey scale: where s * 127 is an integer
// k and where it is k + 0.5.
TEST(RenderTest, MatchesTheReferenceAtEveryRoundingBoundary) {
    std::vector<float> samples;
    for (int k = -128; k <= 127; ++k) {
        for (const double boundary : {k / 127.0, (k + 0.5) / 127.0}) {
            float s = float(boundary);
            // Eight steps down, then seventeen samples going up, cover the eight floats below each
            // boundary, the float nearest it and the eight above: 17 samples for each of the 512
            // boundaries, 8704 in all.
            for (int step = 0; step < 8; ++step) {
                s = std::nextafter(s, -2.0f);
            }
            for (int step = 0; step < 17; ++step) {
                samples.push_back(s);
                s = std::nextafter(s, 2.0f);
            }
        }
    }
    const auto width = std::uint32_t(samples.size());
    const std::vector<std::uint8_t> bytes = convertSamples(width, 1, samples);
    const Pixels reference(
        [&](std::uint32_t x, std::uint32_t) { return oracle::grey(samples[x]) * 0x01010101u; },
        width, 1);
    EXPECT_TRUE(samePixels("samples beside the rounding boundaries", simd::activeLevel(),
                           Pixels(bytes, width, 1), reference, Samples(samples, width, 1)));
}

// Samples outside [-1, 1] arise only from a broken field, but must still give a defined byte:
// the low 8 bits of the integral value, and mid grey where there is none.
TEST(RenderTest, EveryFloatHasADefinedGreyLevel) {
    using limits = std::numeric_limits<float>;
    const struct {
        float sample;
        int grey;  // -1: whatever the reference says
    } cases[] = {
        {limits::quiet_NaN(), 128},
        {-limits::quiet_NaN(), 128},
        {limits::infinity(), 128},
        {-limits::infinity(), 128},
        {limits::max(), 128},  // s * 127 overflows to infinity
        {-limits::max(), 128},
        {limits::denorm_min(), 128},
        {-limits::denorm_min(), 127},
        {2, 126},   // 254 + 128 = 382, and 382 mod 256 = 126
        {-2, 130},  // -254 + 128 = -126, and -126 mod 256 = 130
        {1e9f, -1},
        {-3e12f, -1},
        {1e30f, -1},
        {-2.5e36f, -1},
        {std::ldexp(1.0f, 100), 128},  // a multiple of 256 after scaling
    };
    std::vector<float> samples;
    for (const auto &c : cases) {
        samples.push_back(c.sample);
    }
    const auto bytes = convertSamples(std::uint32_t(samples.size()), 1, samples);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A grey of -1 takes oracle::grey's value; every other grey is reduced mod 256 before it
        // is compared.
        const int expected = cases[i].grey >= 0 ? cases[i].grey % 256 : oracle::grey(samples[i]);
        EXPECT_EQ(bytes[i * 4], expected) << "sample " << samples[i] << " at index " << i;
        // greyLevel on the single sample must agree with the byte convert wrote for it.
        EXPECT_EQ(greyLevel(samples[i]), expected) << "sample " << samples[i];
    }
}

}  // namespace
