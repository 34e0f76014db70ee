#include "platform/Placement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

QPoint placeWithin(const QRect &available, QSize frameSize, QPoint designed) {
    const auto fit = [](int wanted, int length, int start, int room) {
        return std::max(start, std::min(wanted, start + room - length));
    };
    return {fit(designed.x(), frameSize.width(), available.x(), available.width()),
            fit(designed.y(), frameSize.height(), available.y(), available.height())};
}

QSize shrinkToFit(const QRect &available, QMargins frame, QSize designedSize, QSize room) {
    const QSize overflow = designedSize.grownBy(frame) - available.size();
    return {std::clamp(overflow.width(), 0, std::max(room.width(), 0)),
            std::clamp(overflow.height(), 0, std::max(room.height(), 0))};
}

QRect workAreaInWindowPixels(const QRect &reported, double ratio, const QString &platform,
                             const QString &desktops) {
    const bool gnome = desktops.split(QLatin1Char(':')).contains(QStringLiteral("GNOME"));
    if (!platform.startsWith(QStringLiteral("wayland")) || !gnome || !(ratio > 1)) {
        return reported;
    }
    const auto scaled = [ratio](int length) { return int(std::floor(length / ratio)); };
    return {scaled(reported.x()), scaled(reported.y()), scaled(reported.width()),
            scaled(reported.height())};
}

namespace {

// A title bar and thin borders, as common window managers draw them at this scale; generous
// rather than tight, since a window shown too large for the work area would first appear cut off,
// and on Wayland, where the compositor draws the frame and never tells its size, stay so. Plasma's
// title bar and lower edge take 37 pixels.
constexpr QMargins typicalFrame(4, 40, 4, 4);

// The frame the window has, or the one another window of the program has (the window manager
// draws them alike), or a typical one while none is framed yet.
QMargins frameAround(const QWidget *window) {
    const auto known = [](const QWidget *widget) {
        const QWindow *handle = widget->windowHandle();
        return handle != nullptr ? handle->frameMargins() : QMargins();
    };
    if (const QMargins own = known(window); !own.isNull()) {
        return own;
    }
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (const QMargins theirs = known(other);
            other != window && other->isVisible() && !theirs.isNull()) {
            return theirs;
        }
    }
    return typicalFrame;
}

// Fits the window to its screen's work area whenever the area or the frame may have changed.
class WorkAreaFit : public QObject {
public:
    WorkAreaFit(QWidget *window, QPoint designed, Shrinkable shrinkable)
        : QObject(window),
          window(window),
          designed(designed),
          designedSize(window->size()),
          shrinkable(std::move(shrinkable)) {
        QScreen *screen = QGuiApplication::screenAt(designed);
        fit(screen != nullptr ? screen : window->screen(), designed, true);
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == window && (event->type() == QEvent::Show || event->type() == QEvent::Move)) {
            follow(window->windowHandle());
            // Placed once more with the real frame, as soon as the window manager has drawn it;
            // after that the window is the user's to move.
            if (!framed && window->windowHandle() != nullptr &&
                !window->windowHandle()->frameMargins().isNull()) {
                framed = true;
                fit(window->screen(), designed, true);
            }
        }
        return false;
    }

private:
    // Watches the window's screen, from the time the window has a native counterpart.
    void follow(QWindow *handle) {
        if (handle == nullptr || handle == watchedWindow) {
            return;
        }
        watchedWindow = handle;
        connect(handle, &QWindow::screenChanged, this, [this](QScreen *screen) {
            // The user may be dragging the window across: its size follows, its place is theirs.
            fit(screen, window->pos(), false);
            watchScreen(screen);
        });
        watchScreen(handle->screen());
    }

    void watchScreen(QScreen *screen) {
        disconnect(screenWatch);
        if (screen != nullptr) {
            screenWatch = connect(screen, &QScreen::availableGeometryChanged, this,
                                  [this, screen] { fit(screen, window->pos(), true); });
        }
    }

    void fit(const QScreen *screen, QPoint wanted, bool place) {
        const QRect available =
            screen != nullptr
                ? workAreaInWindowPixels(screen->availableGeometry(), screen->devicePixelRatio(),
                                         QGuiApplication::platformName(),
                                         qEnvironmentVariable("XDG_CURRENT_DESKTOP"))
                : QRect(wanted, window->size());
        const QMargins frame = frameAround(window);
        const QSize givenUp = shrinkToFit(available, frame, designedSize, shrinkable.room);
        if (shrinkable.shrink && givenUp != shrunk) {
            shrinkable.shrink(givenUp);
            shrunk = givenUp;
        }
        if (place) {
            const QPoint where = placeWithin(available, window->size().grownBy(frame), wanted);
            if (where != window->pos()) {
                window->move(where);
            }
        }
    }

    QWidget *window;
    QPoint designed;
    QSize designedSize;
    Shrinkable shrinkable;
    QSize shrunk{0, 0};
    bool framed = false;
    QPointer<QWindow> watchedWindow;
    QMetaObject::Connection screenWatch;
};

}  // namespace

void placeOnScreen(QWidget *window, QPoint designed, Shrinkable shrinkable) {
    new WorkAreaFit(window, designed, std::move(shrinkable));
}
