/* Stands in for glibc's math-underflow.h in this port: raising the underflow flag for a tiny
   argument of sin changes no result.  */
#pragma once
#define math_check_force_underflow(x) ((void) (x))
