// Preloaded into the program by the tests that start it in a Wayland session: no library it
// loads at run time is unloaded again. Qt's Wayland plugin loads a GL driver through EGL at start
// and unloads it at once; what the driver's globals held then looks leaked to the leak checker,
// and its call stacks point into a module that is gone, so no suppression can name them. Kept
// loaded, the driver's globals are scanned like any library's and its frames have names. Nothing
// else changes for the tests: a library that stays loaded behaves as one loaded again.
#include <dlfcn.h>

__attribute__((visibility("default"))) int dlclose(void *handle) {
    (void)handle;
    return 0;
}
