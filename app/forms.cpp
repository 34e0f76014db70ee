// The forms' classes that uic makes from Main.ui and New.ui. Their target is built before the app
// library, so that moc finds them when it reads Main.h and New.h (see CMakeLists.txt).
#include "ui_Main.h"
#include "ui_New.h"
