/* Stands in for glibc's fenv_private.h in this port. glibc's cos sets round-to-nearest for its
   duration and restores the caller's mode afterwards; the core never leaves round-to-nearest, so
   the mode is already the one glibc sets, and the port leaves it alone.  */
#pragma once
#define SET_RESTORE_ROUND_53BIT(mode)
