#include "platform/Restore.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(ONDORIA_X11)
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace {

#if defined(ONDORIA_X11)
xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Qt knows nothing of shading (a window rolled up into its title bar): the window manager is
// asked, as the window's manager's own protocol has it, to take that state away.
void unshade(QWidget *window) {
    // Other platforms may offer the interface too (offscreen does), without a connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        window->windowHandle() == nullptr) {
        return;
    }
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    const xcb_atom_t shaded = atomNamed(connection, "_NET_WM_STATE_SHADED");
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (state == XCB_ATOM_NONE || shaded == XCB_ATOM_NONE || screen == nullptr) {
        return;
    }
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = state;
    constexpr std::uint32_t removeState = 0;
    constexpr std::uint32_t fromApplication = 1;
    message.data.data32[0] = removeState;
    message.data.data32[1] = shaded;
    message.data.data32[3] = fromApplication;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}
#else
void unshade(QWidget *) {}
#endif

}  // namespace

void bringBack(QWidget *window) {
    // A minimised window is mapped again (X11) or restored (Windows) as its state leaves
    // minimised; only then can it take the keyboard.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    unshade(window);
    window->raise();
    window->activateWindow();
}
