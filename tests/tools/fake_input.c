// Types keys into a KWin session through its fake-input protocol, as xdotool does on X11: KWin
// offers no virtual-keyboard protocol, so wtype cannot reach it. The words are xdotool's:
//   fake_input key alt+f ctrl+a Tab type '<b>x</b>' key Escape
// "key" presses each combination in turn, modifiers first; "type" types each character of the
// text with the US layout KWin starts with. Each combination is pressed and released in one
// batch, so that a busy machine cannot stretch the press into an auto-repeat, and the
// compositor has taken it before the next is sent. The session must allow the protocol to test
// clients (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1).
#include <linux/input-event-codes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static struct org_kde_kwin_fake_input *fake_input;

static void global_added(void *data, struct wl_registry *registry, uint32_t name,
                         const char *interface, uint32_t version) {
    (void)data;
    // Keys came with the fourth version.
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
    }
}

static void global_removed(void *data, struct wl_registry *registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global_added, global_removed};

struct named_key {
    const char *name;
    uint32_t code;
};

// The keys the tests press by name, with xdotool's names.
static const struct named_key named_keys[] = {
    {"ctrl", KEY_LEFTCTRL},   {"alt", KEY_LEFTALT},     {"shift", KEY_LEFTSHIFT},
    {"super", KEY_LEFTMETA},  {"Tab", KEY_TAB},         {"Escape", KEY_ESC},
    {"space", KEY_SPACE},     {"Return", KEY_ENTER},    {"BackSpace", KEY_BACKSPACE},
    {"Delete", KEY_DELETE},   {"Left", KEY_LEFT},       {"Right", KEY_RIGHT},
    {"Up", KEY_UP},           {"Down", KEY_DOWN},       {"Home", KEY_HOME},
    {"End", KEY_END},         {"F4", KEY_F4},
};

// The US layout's printable characters: the key, and whether Shift is held for it.
static const char letters[] = "qwertyuiop" "asdfghjkl" "zxcvbnm";
static const uint32_t letter_codes[] = {
    KEY_Q, KEY_W, KEY_E, KEY_R, KEY_T, KEY_Y, KEY_U, KEY_I, KEY_O, KEY_P, KEY_A, KEY_S, KEY_D,
    KEY_F, KEY_G, KEY_H, KEY_J, KEY_K, KEY_L, KEY_Z, KEY_X, KEY_C, KEY_V, KEY_B, KEY_N, KEY_M};
static const char plain_symbols[] = "1234567890-=[];'`\\,./ ";
static const char shifted_symbols[] = "!@#$%^&*()_+{}:\"~|<>? ";
static const uint32_t symbol_codes[] = {
    KEY_1,     KEY_2,          KEY_3,          KEY_4,         KEY_5,          KEY_6,
    KEY_7,     KEY_8,          KEY_9,          KEY_0,         KEY_MINUS,      KEY_EQUAL,
    KEY_LEFTBRACE, KEY_RIGHTBRACE, KEY_SEMICOLON, KEY_APOSTROPHE, KEY_GRAVE, KEY_BACKSLASH,
    KEY_COMMA, KEY_DOT,        KEY_SLASH,      KEY_SPACE};

// The key that types the character, and whether Shift is held; 0 for a character the layout
// has not.
static uint32_t character_key(char c, int *shift) {
    const char *found;
    *shift = 0;
    if (c >= 'A' && c <= 'Z') {
        *shift = 1;
        c = (char)(c - 'A' + 'a');
    }
    if (c != '\0' && (found = strchr(letters, c)) != NULL) {
        return letter_codes[found - letters];
    }
    if (c != '\0' && c != ' ' && (found = strchr(shifted_symbols, c)) != NULL) {
        *shift = 1;
        return symbol_codes[found - shifted_symbols];
    }
    if (c != '\0' && (found = strchr(plain_symbols, c)) != NULL) {
        return symbol_codes[found - plain_symbols];
    }
    return 0;
}

static uint32_t key_named(const char *name, size_t length) {
    size_t i;
    int shift;
    for (i = 0; i < sizeof named_keys / sizeof named_keys[0]; ++i) {
        if (strlen(named_keys[i].name) == length && strncmp(named_keys[i].name, name, length) == 0) {
            return named_keys[i].code;
        }
    }
    // A single character names its own key, as "f" in alt+f.
    if (length == 1) {
        uint32_t code = character_key(name[0], &shift);
        if (code != 0 && !shift) {
            return code;
        }
    }
    return 0;
}

// Presses the keys in order and releases them in the opposite order, then waits until the
// compositor has taken them.
static int press(struct wl_display *display, const uint32_t *codes, size_t count) {
    size_t i;
    for (i = 0; i < count; ++i) {
        org_kde_kwin_fake_input_keyboard_key(fake_input, codes[i], WL_KEYBOARD_KEY_STATE_PRESSED);
    }
    for (i = count; i-- > 0;) {
        org_kde_kwin_fake_input_keyboard_key(fake_input, codes[i], WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    return wl_display_roundtrip(display) >= 0;
}

// Presses a combination such as ctrl+a.
static int press_combination(struct wl_display *display, const char *combination) {
    uint32_t codes[8];
    size_t count = 0;
    const char *part = combination;
    for (;;) {
        const char *end = strchr(part, '+');
        size_t length = end ? (size_t)(end - part) : strlen(part);
        uint32_t code = key_named(part, length);
        if (code == 0 || count == sizeof codes / sizeof codes[0]) {
            fprintf(stderr, "fake_input: no key '%s'\n", combination);
            return 0;
        }
        codes[count++] = code;
        if (!end) {
            break;
        }
        part = end + 1;
    }
    return press(display, codes, count);
}

static int type_text(struct wl_display *display, const char *text) {
    for (; *text; ++text) {
        int shift;
        uint32_t code = character_key(*text, &shift);
        uint32_t codes[2] = {KEY_LEFTSHIFT, code};
        if (code == 0) {
            fprintf(stderr, "fake_input: the layout has no key for '%c'\n", *text);
            return 0;
        }
        if (!press(display, shift ? codes : codes + 1, shift ? 2 : 1)) {
            return 0;
        }
    }
    return 1;
}

int main(int argc, char *argv[]) {
    struct wl_display *display;
    struct wl_registry *registry;
    int ok = 1, i;
    const char *mode = NULL;
    if (argc < 3) {
        fprintf(stderr, "usage: fake_input key COMBINATION... | type TEXT ...\n");
        return 2;
    }
    display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "fake_input: cannot connect to the Wayland display\n");
        return 1;
    }
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!fake_input) {
        fprintf(stderr, "fake_input: the compositor offers no org_kde_kwin_fake_input 4\n");
        ok = 0;
    } else {
        org_kde_kwin_fake_input_authenticate(fake_input, "ondoria tests", "type keys");
        for (i = 1; ok && i < argc; ++i) {
            if (strcmp(argv[i], "key") == 0 || strcmp(argv[i], "type") == 0) {
                mode = argv[i];
            } else if (!mode) {
                fprintf(stderr, "fake_input: '%s' comes before key or type\n", argv[i]);
                ok = 0;
            } else if (strcmp(mode, "key") == 0) {
                ok = press_combination(display, argv[i]);
            } else {
                ok = type_text(display, argv[i]);
            }
        }
        org_kde_kwin_fake_input_destroy(fake_input);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return ok ? 0 : 1;
}
