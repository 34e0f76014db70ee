#include "app/Session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool platformChosen(int argc, char *argv[]) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        return true;
    }
    // Qt reads its options with one dash or two, and the platform's name from the next argument;
    // without a name it chooses as though none had been given.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return true;
        }
    }
    return false;
}

void preferCompositorFrames() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return;
    }
    // A list of names, such as "ubuntu:GNOME".
    const QList<QByteArray> desktops = qgetenv("XDG_CURRENT_DESKTOP").toLower().split(':');
    if (desktops.contains("gnome")) {
        // Wayland stays as the fallback should the X11 display not answer.
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    }
}

namespace {

DisplayFailureReport *activeReport = nullptr;

// A variable's value for the message, or that it is not set.
QByteArray described(const char *name) {
    const QByteArray value = qgetenv(name);
    return QByteArray(name) + (value.isEmpty() ? QByteArray(" is not set") : "=" + value);
}

}  // namespace

DisplayFailureReport::DisplayFailureReport() {
    activeReport = this;
    previous = qInstallMessageHandler(&DisplayFailureReport::hold);
}

DisplayFailureReport::~DisplayFailureReport() {
    // Put back first: a message that comes while the held ones are passed on goes straight out.
    qInstallMessageHandler(previous);
    QList<Message> messages;
    {
        const std::lock_guard lock(mutex);
        holding = false;
        messages.swap(held);
    }
    activeReport = nullptr;
    for (const Message &message : messages) {
        const QMessageLogContext context(
            nullptr, 0, nullptr,
            message.category.isNull() ? nullptr : message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

void DisplayFailureReport::hold(QtMsgType type, const QMessageLogContext &context,
                                const QString &text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr,
                     "ondoria: cannot open a window: no display could be reached (%s, %s).\n"
                     "Run it in a desktop session, or set DISPLAY (X11) or WAYLAND_DISPLAY "
                     "(Wayland) to a running display server, such as DISPLAY=:99 for Xvfb :99.\n",
                     described("DISPLAY").constData(), described("WAYLAND_DISPLAY").constData());
        std::fflush(nullptr);
        std::_Exit(1);
    }
    DisplayFailureReport *report = activeReport;
    if (report) {
        const std::lock_guard lock(report->mutex);
        if (report->holding) {
            report->held.append(
                {type, context.category ? QByteArray(context.category) : QByteArray(), text});
            return;
        }
    }
    // Another thread's message, just as the report ended.
    qt_message_output(type, context, text);
}

ExitWatchdog::ExitWatchdog()
    : watcher([this] {
          std::unique_lock lock(mutex);
          if (!disarm.wait_for(lock, limit, [this] { return disarmed; })) {
              std::fflush(nullptr);
              std::_Exit(0);
          }
      }) {}

ExitWatchdog::~ExitWatchdog() {
    {
        const std::lock_guard lock(mutex);
        disarmed = true;
    }
    disarm.notify_one();
    watcher.join();
}
