// Preloaded into the program by the exit tests: the Wayland display's teardown never returns,
// as it does at times on its own (it waits for its event thread without a limit), so that
// whatever ends the process despite it is seen to work every time rather than once in a while.
#include <unistd.h>

struct wl_display;

extern "C" __attribute__((visibility("default"))) void wl_display_disconnect(wl_display *) {
    for (;;) {
        pause();
    }
}
