/* glibc's cos and sin as its x86-64 build compiles them for the fma variant
   (sysdeps/x86_64/fpu/multiarch/s_sin-fma.c), under names of this port.  */
#define __cos ondoria_glibc_cos_fma
#define __sin ondoria_glibc_sin_fma
#include "s_sin.c"
