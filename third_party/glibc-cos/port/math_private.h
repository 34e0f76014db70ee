/* Stands in for glibc's math_private.h in this port: the few attributes and macros its cos
   uses.  */
#pragma once
#include <errno.h>
#define __set_errno(value) (errno = (value))
#define attribute_hidden
#ifndef __always_inline
# define __always_inline __inline __attribute__ ((__always_inline__))
#endif
