#pragma once

// The cosine of the wave's angles, and so of every sample: glibc's cos, bit for bit, on every
// platform. glibc's cos is not correctly rounded (about 0.1 % of angles differ from the correctly
// rounded result by one unit), so no other library gives its bits. Built with glibc it is
// std::cos; a build whose C library is another (mingw-w64's on Windows computes with the x87
// fcos) carries glibc's own code (third_party/glibc-cos, ONDORIA_GLIBC_COSINE) and chooses among
// its variants on the processor as glibc does.
#if defined(ONDORIA_GLIBC_COSINE)

double waveCosine(double theta);

// The name of the variant waveCosine runs on this processor: sse2, fma or fma4.
const char *waveCosineVariant();

#else

#include <cmath>

inline double waveCosine(double theta) { return std::cos(theta); }

#endif
