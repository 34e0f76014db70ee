/* Stands in for glibc's include/endian.h in this port: which half of a double holds its sign
   and exponent. Windows runs little-endian on every processor it supports.  */
#pragma once
#define LITTLE_ENDI 1
#define HIGH_HALF 1
#define LOW_HALF 0
