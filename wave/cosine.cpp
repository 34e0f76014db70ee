#include "wave/cosine.h"

extern "C" {
double ondoria_glibc_cos_sse2(double);
double ondoria_glibc_cos_fma(double);
double ondoria_glibc_cos_fma4(double);
}

namespace {

using Variant = double (*)(double);

struct Choice {
    Variant cos;
    const char *name;
};

// glibc's selector (sysdeps/x86_64/fpu/multiarch/ifunc-avx-fma4.h): FMA with AVX2, else FMA4,
// else the plain code (its AVX variant is the plain code in other encodings, with the same
// results). libgcc's checks, like glibc's, count a feature only where the system saves the wider
// registers.
Choice choose() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2")) {
        return {ondoria_glibc_cos_fma, "fma"};
    }
    if (__builtin_cpu_supports("fma4")) {
        return {ondoria_glibc_cos_fma4, "fma4"};
    }
    return {ondoria_glibc_cos_sse2, "sse2"};
}

const Choice &chosen() {
    static const Choice choice = choose();
    return choice;
}

}  // namespace

double waveCosine(double theta) { return chosen().cos(theta); }

const char *waveCosineVariant() { return chosen().name; }
