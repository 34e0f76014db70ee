/* Stands in for glibc's libm-alias-double.h in this port: the functions get the names the
   variant files give them, and no public aliases.  */
#pragma once
#define libm_alias_double(from, to)
