#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "render/render.h"
#include "wave/cosine.h"
#include "wave/sine.h"

// The wave's cosine gives glibc's bits on every platform. The expected values are glibc 2.36's
// cos on Linux (x86-64, and the same on arm64), recorded with bench/cosine_agreement's "bits"
// mode; a build computing with another library's cos (mingw-w64's fcos-based one, a correctly
// rounded one, fdlibm's) gets some of them wrong.

namespace {

std::uint64_t bitsOf(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

struct Angle {
    const char *what;
    double theta, glibc;
};

void expectCosine(const char *table, std::size_t index, const Angle &a, double expected) {
    const double got = waveCosine(a.theta);
    EXPECT_EQ(bitsOf(got), bitsOf(expected))
        << table << " [" << index << "] " << a.what << ": cos(" << std::hexfloat << a.theta
        << ") is " << got << ", glibc gives " << expected << std::defaultfloat;
}

TEST(CosineTest, EveryAngleGetsGlibcsBits) {
    const Angle angles[] = {
        // Each of glibc's ranges: the tiny one, the direct polynomial, the one about pi / 2,
        // Cody-Waite reduction and, from 105414350 on, the long reduction.
        {"below 2^-27", 0x1p-30, 0x1p+0},
        {"0.75", 0x1.8p-1, 0x1.769fec655211fp-1},
        {"1", 0x1p+0, 0x1.14a280fb5068cp-1},
        {"2", 0x1p+1, -0x1.aa22657537205p-2},
        {"10", 0x1.4p+3, -0x1.ad9ac890c6b1fp-1},
        {"2^1000 * 1.5", 0x1.8p+1000, -0x1.f158b96136f62p-1},
        // Angles of the program's frames where mingw-w64's cos is farthest from glibc's (beside
        // zeros of the cosine), at the ticks named, and at large wavelengths within 200 ticks
        // (at 1e20 the fourth, where the grey differs).
        {"wavelength 50, ticks 1-10", 0x1.179a0bed44c0cp+7, 0x1.c31b4ee115dfep-21},
        {"wavelength 50, ticks 1-100", -0x1.b7d2ae419e39ep+5, -0x1.0adb48d36e71fp-27},
        {"wavelength 50, ticks 101-200", -0x1.0e2d4dc4deef6p+6, -0x1.3f7d593dba1a5p-24},
        {"wavelength 50, first 3 hours", -0x1.29c39aa95afacp+12, 0x1.7f0938cbd4996p-29},
        {"wavelength 12.5, first 3 hours", -0x1.69ad04c8a05b8p+10, 0x1.2f5c55fafdb71p-28},
        {"wavelength 1000, ticks 1-100", -0x1.5c52f742e8e54p+10, -0x1.eff778e4d5c68p-23},
        {"wavelength 1000, ticks 101-200", -0x1.b220fb5188a12p+11, -0x1.203a2a6dfbeb2p-26},
        {"wavelength 1e9", -0x1.da73ddef439p+31, 0x1.7777567c16324p-12},
        {"wavelength 1e10", -0x1.59b4eb60d40cp+34, 0x1.f45e7295b3d77p-6},
        {"wavelength 1e11", -0x1.bf08d7310454p+37, 0x1.8e8403880ddbbp-12},
        {"wavelength 1e20, fourth tick", -0x1.bc16d663b4ep+62, 0x1.fa6660457d2dep-1},
        // glibc rounds these the other way from the exact cosine: a correctly rounded cos
        // differs here.
        {"misrounded, 102", 0x1.9772f08d75a26p+6, 0x1.e5d9dfa6f388cp-3},
        {"misrounded, 61", 0x1.e8ce32b65ec3bp+5, -0x1.470a3d44fcadap-3},
        {"misrounded, 208898", 0x1.9801217bdf44p+17, 0x1.735ae018c78ep-2},
        {"misrounded, 676823", 0x1.4a7af37d6541dp+19, 0x1.c548e833d6146p-2},
        {"misrounded, long reduction", 0x1.62aba1095a79bp+28, -0x1.683c242c95986p-3},
        {"misrounded, long reduction, 8e8", 0x1.85991116cd617p+29, -0x1.2cdba240cf888p-3},
    };
    for (std::size_t i = 0; i < std::size(angles); ++i) {
        expectCosine("angles", i, angles[i], angles[i].glibc);
    }
}

// Whether glibc computes with fused multiply-adds here: its x86-64 build chooses that code
// where the processor has FMA with AVX2, or FMA4; on arm64 it always does.
bool glibcFuses() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    return (__builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2")) ||
           __builtin_cpu_supports("fma4");
#elif defined(__aarch64__)
    return true;
#else
    return false;
#endif
}

TEST(CosineTest, TheProcessorChoosesGlibcsVariantAsGlibcDoes) {
#if !defined(__x86_64__) && !defined(__aarch64__)
    GTEST_SKIP() << "the variants are recorded for x86-64 and arm64";
#endif
    // Angles where glibc's code with fused multiply-adds and its plain code differ by a unit:
    // so a picture on Linux itself depends on the processor, and the Windows build follows.
    struct Variants {
        Angle fused;
        double plain;
    } angles[] = {
        {{"36", 0x1.1ed1c1592b679p+5, -0x1.16f26a4036df1p-2}, -0x1.16f26a4036dfp-2},
        {{"180", 0x1.672f02c5b025bp+7, -0x1.bc0f3669f3c5bp-1}, -0x1.bc0f3669f3c5cp-1},
        {{"86848", 0x1.534092563891bp+16, -0x1.7412eec204a6p-1}, -0x1.7412eec204a61p-1},
        {{"772838", 0x1.78dcdab66bf75p+19, 0x1.36fdf27451f46p-1}, 0x1.36fdf27451f47p-1},
        {{"long reduction", 0x1.9451869805475p+28, 0x1.839ca4d973368p-2}, 0x1.839ca4d973369p-2},
    };
    const bool fused = glibcFuses();
    for (std::size_t i = 0; i < std::size(angles); ++i) {
        expectCosine(fused ? "fused" : "plain", i, angles[i].fused,
                     fused ? angles[i].fused.glibc : angles[i].plain);
    }
}

// A pixel the user sees: wavelength 1e20 at the fourth tick is one grey everywhere, 254 with
// glibc's cosine and 253 with mingw-w64's.
TEST(CosineTest, TheFourthFrameAtWavelength1e20IsGlibcsGrey) {
    float phase = 0;
    for (int tick = 0; tick < 4; ++tick) {
        phase = float(double(phase) + 0.02);
    }
    const Wave wave{10, 10, 1e20f, 0, phase};
    for (const float r : {0.0f, 1.0f, 1398.6f}) {
        const float sample = sampleAt(wave, r);
        EXPECT_EQ(sample, float(0x1.fa6660457d2dep-1)) << "r " << r;
        EXPECT_EQ(greyLevel(sample), 254) << "r " << r;
    }
}

}  // namespace
