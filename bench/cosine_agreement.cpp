// How often the Windows build's frames differ from the Linux build's, and why: the program's
// frame (1000 x 1000 around (10, 10), no fall-off) asks for one cosine per distinct distance,
// 293,465 of them per tick. For every tick of a run of the animation (the phase as the frame
// update advances it), the angles go to glibc's cosine and another, and where their results
// differ the program checks whether the float sample and then the grey byte differ too,
// counting pixels by how many share the distance. Sampled ticks compare every cosine; the others
// only the angles whose float sample the two could round apart (differenceBound), all that can
// change a pixel.
//
//   cosine_agreement [options] compare LAMBDA...   figures per range of ticks, for each wavelength
//   cosine_agreement [options] hashes LAMBDA       one hash of the cosines' bits per tick
//   cosine_agreement [--cos NAME] cases            the same for the whole frames the tests use
//   cosine_agreement [--cos NAME] bits ANGLE...    the cosine of each angle, as C hex floats
//
// options:
//   --ticks N      ticks from the start (default 57600: a day at one tick per 1.5 s)
//   --stride K     every K-th tick compared cosine for cosine (default 1: all), for hashes the
//                  only ones hashed
//   --block B      ticks per row of the table (default 7200: 3 hours)
//   --first N      the first tick (default 1)
//   --cos NAME     the cosine to compare with glibc's, or to hash: libm (this build's std::cos),
//                  x87 (mingw-w64's cos, restated: the processor's fcos on the long double, with
//                  fprem1 reduction beyond its range, rounded to double), core (the core's
//                  waveCosine), and in a build with ONDORIA_GLIBC_COSINE port-sse2 and port-fma
//                  (one variant of glibc's code in the core, whatever this processor has)
//
// "compare" runs where glibc is the C library: its std::cos is the Linux build's cosine. The
// hashes of the x87 restatement, made here, and of libm, made by the Windows build under Wine,
// show that the restatement is the cosine the Windows build calls.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#if defined(ONDORIA_BENCH_MVEC)
#include <emmintrin.h>
#endif

#include "render/render.h"
#include "wave/cosine.h"
#include "wave/sine.h"

namespace {

// The program's frame.
constexpr std::uint32_t canvasSize = 1000;
constexpr std::uint32_t source = 10;
constexpr double phaseStep = 0.02;

#if defined(__x86_64__) && !defined(_WIN32)
// mingw-w64's cos (its libmingwex, math/x86), written out: the argument widened to long double,
// fcos, and where fcos leaves it unreduced (|x| >= 2^63) fprem1 by the processor's 2 pi first.
double x87Cos(double x) {
    long double v = x;
    __asm__(
        "fcos\n\t"
        "fnstsw %%ax\n\t"
        "testl $0x400, %%eax\n\t"
        "jz 1f\n\t"
        "fldpi\n\t"
        "fadd %%st(0), %%st\n\t"
        "fxch %%st(1)\n"
        "2:\n\t"
        "fprem1\n\t"
        "fnstsw %%ax\n\t"
        "testl $0x400, %%eax\n\t"
        "jnz 2b\n\t"
        "fstp %%st(1)\n\t"
        "fcos\n"
        "1:"
        : "+t"(v)
        :
        : "eax", "cc");
    return double(v);
}
constexpr bool haveX87 = true;
#else
double x87Cos(double x) { return std::cos(x); }
constexpr bool haveX87 = false;
#endif

double libmCos(double x) { return std::cos(x); }
double coreCos(double x) { return waveCosine(x); }

#if defined(ONDORIA_GLIBC_COSINE)
// The port's variants by name, whatever this processor would choose.
extern "C" {
double ondoria_glibc_cos_sse2(double);
double ondoria_glibc_cos_fma(double);
}
#endif

std::uint64_t bitsOf(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

std::uint32_t bitsOf(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Distance between two doubles of one sign in units in the last place.
std::uint64_t ulpDistance(double a, double b) {
    const std::int64_t ia = std::int64_t(bitsOf(a)), ib = std::int64_t(bitsOf(b));
    const auto ordered = [](std::int64_t i) {
        return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
    };
    const std::int64_t d = ordered(ia) - ordered(ib);
    return std::uint64_t(d < 0 ? -d : d);
}

// The distances of the frame's pixels, each once, with how many pixels share it.
struct Distances {
    std::vector<float> radius;
    std::vector<std::uint32_t> pixels;
};

Distances frameDistances() {
    const std::int64_t low = std::int64_t(source) - std::int64_t(canvasSize - 1);
    const std::int64_t high = source;
    const std::int64_t largest = 2 * low * low;
    std::vector<std::uint32_t> count(std::size_t(largest) + 1, 0);
    for (std::int64_t dx = low; dx <= high; ++dx) {
        for (std::int64_t dy = low; dy <= high; ++dy) {
            ++count[std::size_t(dx * dx + dy * dy)];
        }
    }
    Distances d;
    for (std::size_t s = 0; s < count.size(); ++s) {
        if (count[s] != 0) {
            // Exact below 2^24, and its correctly rounded root is float(hypot(dx, dy)).
            d.radius.push_back(std::sqrt(float(s)));
            d.pixels.push_back(count[s]);
        }
    }
    return d;
}

// The angle of the literal code, rounding for rounding.
double thetaOf(float r, float lambda, float phase) {
    return (double(r) * 2 * std::numbers::pi) / double(lambda) - double(phase) * double(lambda);
}

struct Options {
    long ticks = 57600, stride = 1, block = 7200, first = 1;
    double (*cosine)(double) = libmCos;
    const char *cosineName = "libm";
};

// What one range of ticks gave. Cosines are counted on the sampled ticks, float samples and
// pixels on all of them.
struct Tally {
    std::uint64_t ticks = 0, sampled = 0, cosines = 0, cosineDiffs = 0, floatDiffs = 0, pixels = 0,
                  pixelDiffs = 0, framesWithPixelDiffs = 0, maxUlp = 0, beyondBound = 0;
    double worstAngle = 0;
    void add(const Tally &t) {
        ticks += t.ticks;
        sampled += t.sampled;
        beyondBound += t.beyondBound;
        cosines += t.cosines;
        cosineDiffs += t.cosineDiffs;
        floatDiffs += t.floatDiffs;
        pixels += t.pixels;
        pixelDiffs += t.pixelDiffs;
        framesWithPixelDiffs += t.framesWithPixelDiffs;
        if (t.maxUlp > maxUlp) {
            maxUlp = t.maxUlp;
            worstAngle = t.worstAngle;
        }
    }
};

// Columns: the ticks and their phases; frames made, and of those sampled; of the sampled frames'
// cosines, the share that differ, their largest difference in units in the last place and the
// angle of it; of all frames, the float samples that differ (each distance once), the pixels that
// differ and the frames that show any ("shown"); and cosines found beyond the bounds the choice
// of angles rests on (must be 0).
void printHeader() {
    std::printf("%-13s %-21s %6s %6s %9s %10s %-24s %7s %7s %6s %s\n", "ticks", "phase", "frames",
                "sample", "cosines", "max ulp", "at angle", "floats", "pixels", "shown", "beyond");
}

void printRow(const char *what, const Tally &t, float phaseLow, float phaseHigh) {
    std::printf("%-13s %9.2f-%-11.2f %6" PRIu64 " %6" PRIu64 " %8.4f%% %10" PRIu64
                " %-24.17g %7" PRIu64 " %7" PRIu64 " %6" PRIu64 " %" PRIu64 "\n",
                what, double(phaseLow), double(phaseHigh), t.ticks, t.sampled,
                100.0 * double(t.cosineDiffs) / double(t.cosines ? t.cosines : 1), t.maxUlp,
                t.worstAngle, t.floatDiffs, t.pixelDiffs, t.framesWithPixelDiffs, t.beyondBound);
    std::fflush(stdout);
}

// A bound on how far the other cosine may lie from glibc's, generous by a factor of 16 or more:
// fcos reduces by a 66-bit pi, which is off by less than 2^-64 relative, so its result is off
// by less than |theta| * 2^-64 plus a few units of 2^-53 from the rounding to long double and
// then to double; glibc's is within one unit of 2^-53. Compare counts the differences beyond it
// wherever it compares them: any would show the choice of angles unsafe.
double differenceBound(double theta) { return std::fabs(theta) * 0x1p-60 + 0x1p-48; }

#if defined(ONDORIA_BENCH_MVEC)
// glibc's vector cosine, two lanes (the SSE2 one, which every x86-64 processor runs).
extern "C" __m128d _ZGVbN2v_cos(__m128d);
#endif

// Rough cosines to choose which angles need the two exact ones: glibc's vector cosine, within 4
// units of 2^-53 of its scalar one, where the build has it; else the scalar one itself.
constexpr double roughBound = 0x1p-49;
void roughCosines(const std::vector<double> &theta, std::vector<double> &cosine) {
    std::size_t i = 0;
#if defined(ONDORIA_BENCH_MVEC)
    for (; i + 2 <= theta.size(); i += 2) {
        _mm_storeu_pd(&cosine[i], _ZGVbN2v_cos(_mm_loadu_pd(&theta[i])));
    }
#endif
    for (; i < theta.size(); ++i) {
        cosine[i] = std::cos(theta[i]);
    }
}

// The phase after each tick, as the frame update advances it.
std::vector<float> phases(long ticks) {
    std::vector<float> p(std::size_t(ticks) + 1, 0.0f);
    for (long i = 1; i <= ticks; ++i) {
        p[std::size_t(i)] = float(double(p[std::size_t(i - 1)]) + phaseStep);
    }
    return p;
}

int compare(const Options &o, const std::vector<float> &lambdas) {
    const Distances d = frameDistances();
    const std::vector<float> phase = phases(o.first + o.ticks);
    std::printf("distinct distances per frame: %zu; ticks %ld..%ld, every %ld; glibc against %s\n",
                d.radius.size(), o.first, o.first + o.ticks - 1, o.stride, o.cosineName);
    int witnesses = 0;
    for (const float lambda : lambdas) {
        // The program's own sample for glibc's cosine: the restated angle must be the literal
        // code's.
        const Wave check{source, source, lambda, 0, phase[std::size_t(o.first)]};
        for (std::size_t i = 0; i < d.radius.size(); i += 997) {
            const float mine = float(std::cos(thetaOf(d.radius[i], lambda, check.phase)));
            if (bitsOf(mine) != bitsOf(sampleAt(check, d.radius[i]))) {
                std::fprintf(stderr, "the restated angle is not the literal code's\n");
                return 2;
            }
        }
        std::printf("\nwavelength %g\n", double(lambda));
        printHeader();
        // The first term of the angle depends on the distance alone.
        std::vector<double> ring(d.radius.size());
        for (std::size_t i = 0; i < ring.size(); ++i) {
            ring[i] = (double(d.radius[i]) * 2 * std::numbers::pi) / double(lambda);
        }
        std::vector<double> theta(ring.size()), rough(ring.size());
        Tally whole, row;
        long rowStart = o.first;
        for (long tick = o.first; tick < o.first + o.ticks; ++tick) {
            const float ph = phase[std::size_t(tick)];
            const double phaseTerm = double(ph) * double(lambda);
            for (std::size_t i = 0; i < ring.size(); ++i) {
                theta[i] = ring[i] - phaseTerm;
            }
            roughCosines(theta, rough);
            // Sampled ticks compare every cosine; the others only those whose float sample could
            // differ: where a value within the bound of the rough cosine could round to another
            // float. Elsewhere glibc's cosine and the other, both within the bound of it, round
            // to the same float, and no pixel can differ.
            const bool sampled = (tick - o.first) % o.stride == 0;
            Tally t;
            t.ticks = 1;
            t.sampled = sampled ? 1 : 0;
            bool framePixelDiff = false;
            for (std::size_t i = 0; i < d.radius.size(); ++i) {
                const double bound = differenceBound(theta[i]);
                const double margin = bound + roughBound;
                if (!sampled && float(rough[i] - margin) == float(rough[i] + margin)) {
                    continue;
                }
                const double glibc = std::cos(theta[i]);
                const float fl = float(glibc);
                if (std::fabs(rough[i] - glibc) > roughBound) {
                    ++t.beyondBound;
                }
                const double other = o.cosine(theta[i]);
                if (sampled) {
                    ++t.cosines;
                    t.pixels += d.pixels[i];
                }
                if (bitsOf(glibc) == bitsOf(other)) {
                    continue;
                }
                if (std::fabs(glibc - other) > bound) {
                    ++t.beyondBound;
                }
                if (sampled) {
                    ++t.cosineDiffs;
                }
                const std::uint64_t ulp = ulpDistance(glibc, other);
                if (ulp > t.maxUlp) {
                    t.maxUlp = ulp;
                    t.worstAngle = theta[i];
                }
                const float fo = float(other);
                if (bitsOf(fl) == bitsOf(fo)) {
                    continue;
                }
                ++t.floatDiffs;
                if (greyLevel(fl) != greyLevel(fo)) {
                    t.pixelDiffs += d.pixels[i];
                    framePixelDiff = true;
                    if (witnesses++ < 20) {
                        std::printf(
                            "  pixel differs: tick %ld phase %.9g r %.9g angle %a (%.17g) "
                            "glibc %a, %s %a, grey %d vs %d, %u pixels\n",
                            tick, double(ph), double(d.radius[i]), theta[i], theta[i], glibc,
                            o.cosineName, other, greyLevel(fl), greyLevel(fo), d.pixels[i]);
                    }
                }
            }
            t.framesWithPixelDiffs = framePixelDiff ? 1 : 0;
            row.add(t);
            const long next = tick + 1;
            const bool endOfRow =
                (next - 1) / o.block != (tick - 1) / o.block || next >= o.first + o.ticks;
            if (endOfRow) {
                const std::string name = std::to_string(rowStart) + "-" + std::to_string(tick);
                printRow(name.c_str(), row, phase[std::size_t(rowStart)], ph);
                whole.add(row);
                row = Tally{};
                rowStart = next;
            }
        }
        printRow("all", whole, phase[std::size_t(o.first)],
                 phase[std::size_t(o.first + o.ticks - 1)]);
    }
    return 0;
}

// FNV-1a over the bits of each tick's cosines, one line a tick.
int hashes(const Options &o, float lambda) {
    const Distances d = frameDistances();
    const std::vector<float> phase = phases(o.first + o.ticks);
    for (long tick = o.first; tick < o.first + o.ticks; tick += o.stride) {
        std::uint64_t h = 0xcbf29ce484222325u;
        for (const float r : d.radius) {
            h = (h ^ bitsOf(o.cosine(thetaOf(r, lambda, phase[std::size_t(tick)])))) *
                0x100000001b3u;
        }
        std::printf("%ld %016" PRIx64 "\n", tick, h);
    }
    return 0;
}

// The whole frames the tests hold the core to (tests/core/wave_test.cpp; the frame update's and
// the window tests' first ticks at their wavelengths), each pixel's cosine as the literal code
// asks for it.
int cases(const Options &o) {
    struct Case {
        const char *name;
        std::uint32_t width, height, sourceX, sourceY;
        float lambda, reach, phase;
    };
    std::vector<Case> frames = {
        {"1x1 at its source", 1, 1, 0, 0, 50, 0, 0.02f},
        {"3x7, source inside", 3, 7, 1, 5, 7.25f, 0, 0.5f},
        {"17x1, source right of the grid", 17, 1, 40, 0, 3, 0, 1},
        {"1023x9, fall-off 16", 1023, 9, 10, 4, 50, 16, 0.3f},
        {"64x64, fall-off 300", 64, 64, 10, 10, 20, 300, 2},
        {"40x30, source far below and right", 40, 30, 4000000000u, 3000000000u, 333, 0, 0.1f},
        {"40x30, far source off the floats", 40, 30, 50000017u, 30000011u, 333, 0, 0.1f},
        {"50x50, negative wavelength", 50, 50, 10, 10, -50, 0, 0.02f},
        {"50x50, wavelength 1e-3", 50, 50, 10, 10, 1e-3f, 0, 0.02f},
        {"50x50, wavelength 1e6", 50, 50, 10, 10, 1e6f, 0, 0.02f},
        {"50x50, large phase", 50, 50, 10, 10, 50, 0, 1e7f},
        {"default, wavelength 0.5, phase 0.42", 1000, 1000, 10, 10, 0.5f, 0, 0.42f},
        {"default, wavelength 7.25, phase 3", 1000, 1000, 10, 10, 7.25f, 0, 3},
    };
    const std::vector<float> phase = phases(10);
    static std::vector<std::string> names;
    names.reserve(50);
    for (const float lambda : {50.0f, 75.0f, 30.0f, -50.0f, 7.25f}) {
        for (int tick = 1; tick <= 10; ++tick) {
            char name[64];
            std::snprintf(name, sizeof name, "default, wavelength %g, tick %d", double(lambda),
                          tick);
            names.push_back(name);
            frames.push_back(
                {names.back().c_str(), 1000, 1000, 10, 10, lambda, 0, phase[std::size_t(tick)]});
        }
    }
    std::printf("%-40s %9s %9s %7s %7s\n", "frame", "pixels", "cosines", "floats", "greys");
    for (const Case &c : frames) {
        const Wave wave{c.sourceX, c.sourceY, c.lambda, c.reach, c.phase};
        std::uint64_t pixels = 0, cosines = 0, floats = 0, greys = 0;
        for (std::uint32_t x = 0; x < c.width; ++x) {
            for (std::uint32_t y = 0; y < c.height; ++y) {
                const double dx = double(c.sourceX) - double(x);
                const double dy = double(c.sourceY) - double(y);
                const float r = float(std::hypot(dx, dy));
                float a = 1;
                if (c.reach != 0) {
                    a = float(1.0 - std::sqrt(double(r) / double(c.reach)));
                    if (!(a >= 0)) {
                        a = 0;
                    }
                }
                const double theta = thetaOf(r, c.lambda, c.phase);
                const double glibc = std::cos(theta), other = o.cosine(theta);
                const float fl = float(glibc * double(a)), fo = float(other * double(a));
                if (bitsOf(fl) != bitsOf(sampleAt(wave, r))) {
                    std::fprintf(stderr, "%s: the restated sample is not the literal code's\n",
                                 c.name);
                    return 2;
                }
                ++pixels;
                cosines += bitsOf(glibc) != bitsOf(other);
                floats += bitsOf(fl) != bitsOf(fo);
                greys += greyLevel(fl) != greyLevel(fo);
            }
        }
        std::printf("%-40s %9" PRIu64 " %9" PRIu64 " %7" PRIu64 " %7" PRIu64 "\n", c.name, pixels,
                    cosines, floats, greys);
    }
    return 0;
}

int bits(const Options &o, const std::vector<double> &angles) {
    for (const double theta : angles) {
        std::printf("%a %a\n", theta, o.cosine(theta));
    }
    return 0;
}

int usage() {
    std::fprintf(
        stderr,
        "usage: cosine_agreement [--ticks N] [--stride K] [--block B] [--first N] "
        "[--cos libm|x87|core|port-sse2|port-fma] compare LAMBDA... | hashes LAMBDA | bits "
        "ANGLE... | cases\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        const std::string name = argv[i];
        const char *value = argv[i + 1];
        if (name == "--ticks") {
            o.ticks = std::atol(value);
        } else if (name == "--stride") {
            o.stride = std::atol(value);
        } else if (name == "--block") {
            o.block = std::atol(value);
        } else if (name == "--first") {
            o.first = std::atol(value);
        } else if (name == "--cos") {
            o.cosineName = value;
            if (std::strcmp(value, "libm") == 0) {
                o.cosine = libmCos;
            } else if (std::strcmp(value, "x87") == 0 && haveX87) {
                o.cosine = x87Cos;
            } else if (std::strcmp(value, "core") == 0) {
                o.cosine = coreCos;
#if defined(ONDORIA_GLIBC_COSINE)
            } else if (std::strcmp(value, "port-sse2") == 0) {
                o.cosine = ondoria_glibc_cos_sse2;
            } else if (std::strcmp(value, "port-fma") == 0) {
                o.cosine = ondoria_glibc_cos_fma;
#endif
            } else {
                return usage();
            }
        } else {
            return usage();
        }
    }
    if (i >= argc || o.ticks < 1 || o.stride < 1 || o.block < 1 || o.first < 1) {
        return usage();
    }
    const std::string mode = argv[i++];
    std::vector<float> lambdas;
    std::vector<double> angles;
    for (; i < argc; ++i) {
        lambdas.push_back(std::strtof(argv[i], nullptr));
        angles.push_back(std::strtod(argv[i], nullptr));
    }
    if (mode == "cases" && angles.empty()) {
        return cases(o);
    }
    if (mode == "bits" && !angles.empty()) {
        return bits(o, angles);
    }
    if (mode == "compare" && !lambdas.empty()) {
        return compare(o, lambdas);
    }
    if (mode == "hashes" && lambdas.size() == 1) {
        return hashes(o, lambdas[0]);
    }
    return usage();
}
