// The forms' classes that uic makes from Main.ui and New.ui. Compiling them here makes them, and
// makes them before the units whose headers include them (see CMakeLists.txt).
#include "ui_Main.h"
#include "ui_New.h"
