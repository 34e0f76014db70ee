/* glibc's cos and sin as its x86-64 build compiles them for the sse2 variant
   (sysdeps/x86_64/fpu/multiarch/s_sin.c), under names of this port.  */
#define __cos ondoria_glibc_cos_sse2
#define __sin ondoria_glibc_sin_sse2
#include "s_sin.c"
