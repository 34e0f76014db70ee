#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// How the program meets the desktop session it starts in: which platform it asks Qt for, what it
// says when no display can be opened, and how it makes sure the process ends.

// Whether the user chose Qt's platform, with QT_QPA_PLATFORM or -platform; the program then
// leaves the choice and its failures to Qt.
bool platformChosen(int argc, char *argv[]);

// Under GNOME's Wayland session, asks Qt for X11 through XWayland first when a display is there:
// Qt's own Wayland title bars draw buttons the windows do not have and clip their titles, while
// the compositor's X11 frames honour the window's flags. Call before the application is made.
void preferCompositorFrames();

// While it exists, holds back Qt's messages; a fatal one (no platform could open a display) is
// replaced by two lines that say what to set, and the process ends with status 1. Make it just
// before the application object and destroy it once that exists: the held messages are passed
// on then. Qt's own words would be an abort, with advice to reinstall the program.
class DisplayFailureReport {
public:
    DisplayFailureReport();
    ~DisplayFailureReport();

    DisplayFailureReport(const DisplayFailureReport &) = delete;
    DisplayFailureReport &operator=(const DisplayFailureReport &) = delete;

private:
    struct Message {
        QtMsgType type;
        QByteArray category;
        QString text;
    };

    static void hold(QtMsgType type, const QMessageLogContext &context, const QString &text);

    QtMessageHandler previous = nullptr;
    bool holding = true;
    std::mutex mutex;
    QList<Message> held;
};

// Once armed, ends the process with status 0 when it is not disarmed within the limit. The
// platform's teardown after the event loop may wait forever (Qt's Wayland display waits for its
// event thread without a limit); nothing is left to save by then, but the teardown still runs
// in full when it ends in time, so leak checkers see it. Destroying the watchdog disarms it.
class ExitWatchdog {
public:
    static constexpr std::chrono::milliseconds limit{1000};

    ExitWatchdog();
    ~ExitWatchdog();

    ExitWatchdog(const ExitWatchdog &) = delete;
    ExitWatchdog &operator=(const ExitWatchdog &) = delete;

private:
    std::mutex mutex;
    std::condition_variable disarm;
    bool disarmed = false;
    std::thread watcher;
};
