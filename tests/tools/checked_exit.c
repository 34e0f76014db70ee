// Preloaded into the program by the tests that start it in a Wayland session: a process that
// ends through _Exit, as the program's exit watchdog ends a teardown that takes too long, is
// first checked for leaks when the leak checker is in it. The checker otherwise runs only on a
// normal exit, and a sanitized program's teardown on a busy machine often outlasts the watchdog:
// leaks in the program would go unseen. A report ends the process as on a normal exit.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>

__attribute__((visibility("default"), noreturn)) void _Exit(int status) {
    void (*check)(void) = (void (*)(void))dlsym(RTLD_DEFAULT, "__lsan_do_leak_check");
    if (check != NULL) {
        check();
    }
    void (*end)(int) = (void (*)(int))dlsym(RTLD_NEXT, "_Exit");
    end(status);
    abort();  // not reached: the real _Exit does not return
}
