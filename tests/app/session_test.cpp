// How the program meets the session it starts in: the platform it asks Qt for, the start-up
// messages it holds back, and the watchdog that ends a teardown that never finishes.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "app/Session.h"

namespace {

Q_LOGGING_CATEGORY(sessionTestCategory, "ondoria.session_test")

// Sets the given variables (a null value unsets one) for as long as it exists, then puts back
// what was there.
class Environment {
public:
    Environment(std::initializer_list<std::pair<const char *, const char *>> values) {
        for (const auto &[name, value] : values) {
            saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            set(name, value);
        }
    }
    ~Environment() {
        for (const Saved &variable : saved) {
            set(variable.name, variable.wasSet ? variable.value.constData() : nullptr);
        }
    }

    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

private:
    static void set(const char *name, const char *value) {
        if (value != nullptr) {
            qputenv(name, value);
        } else {
            qunsetenv(name);
        }
    }

    // What was there before; kept without std::optional, in which mingw's g++ 12 sees a
    // QByteArray destroyed uninitialised.
    struct Saved {
        const char *name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> saved;
};

std::optional<QByteArray> variable(const char *name) {
    return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                           : std::nullopt;
}

TEST(PlatformChoiceTest, TheUsersChoiceIsTheVariableOrQtsOptionWithOneDashOrTwo) {
    const struct {
        const char *name;
        const char *variable;  // QT_QPA_PLATFORM, or null for unset
        std::vector<const char *> arguments;
        bool chosen;
    } cases[] = {
        {"nothing", nullptr, {}, false},
        {"the variable", "wayland", {}, true},
        {"the variable empty", "", {}, false},
        {"one dash", nullptr, {"-platform", "xcb"}, true},
        {"two dashes", nullptr, {"--platform", "xcb"}, true},
        {"after other options", nullptr, {"-style", "fusion", "--platform", "wayland"}, true},
        {"the variable and the option", "xcb", {"-platform", "wayland"}, true},
        // Qt reads a name after the option; without one it chooses as if none were given.
        {"no name after it", nullptr, {"-platform"}, false},
        {"another option that starts alike", nullptr, {"-platformtheme", "gtk3"}, false},
        {"a plain argument", nullptr, {"platform"}, false},
    };
    for (const auto &c : cases) {
        const Environment environment{{"QT_QPA_PLATFORM", c.variable}};
        std::vector<char *> argv{const_cast<char *>("ondoria")};
        for (const char *argument : c.arguments) {
            argv.push_back(const_cast<char *>(argument));
        }
        argv.push_back(nullptr);
        EXPECT_EQ(platformChosen(int(argv.size()) - 1, argv.data()), c.chosen) << c.name;
    }
}

TEST(PlatformChoiceTest, GnomeWithAnXDisplayGetsX11FirstAndWaylandAfter) {
    const struct {
        const char *name;
        const char *display;
        const char *desktops;
        const char *platform;  // what QT_QPA_PLATFORM is set to, or null for left unset
    } cases[] = {
        {"GNOME", ":0", "GNOME", "xcb;wayland"},
        {"a list with GNOME last", ":0", "ubuntu:GNOME", "xcb;wayland"},
        {"a list with GNOME first", ":1", "GNOME:GNOME-Classic", "xcb;wayland"},
        {"GNOME Classic", ":0", "GNOME-Classic:GNOME", "xcb;wayland"},
        {"KDE", ":0", "KDE", nullptr},
        {"a desktop named like GNOME", ":0", "GNOME-Flashback-Lookalike", nullptr},
        {"no desktop named", ":0", nullptr, nullptr},
        {"GNOME without an X display", nullptr, "ubuntu:GNOME", nullptr},
        {"GNOME with DISPLAY empty", "", "GNOME", nullptr},
    };
    for (const auto &c : cases) {
        const Environment environment{{"QT_QPA_PLATFORM", nullptr},
                                      {"DISPLAY", c.display},
                                      {"XDG_CURRENT_DESKTOP", c.desktops}};
        preferCompositorFrames();
        const std::optional<QByteArray> expected =
            c.platform ? std::optional<QByteArray>(c.platform) : std::nullopt;
        EXPECT_EQ(variable("QT_QPA_PLATFORM"), expected) << c.name;
    }
}

// A message as a handler receives it.
struct Message {
    QtMsgType type;
    QByteArray category;
    QString text;

    bool operator==(const Message &) const = default;
};

void PrintTo(const Message &message, std::ostream *out) {
    *out << "{type " << message.type << ", category \"" << message.category.constData() << "\", \""
         << message.text.toStdString() << "\"}";
}

// The messages that reach the handler installed before each test.
QList<Message> received;

void receive(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    received.append({type, QByteArray(context.category), text});
}

class DisplayFailureReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        received.clear();
        outer = qInstallMessageHandler(receive);
    }
    void TearDown() override { qInstallMessageHandler(outer); }

private:
    QtMessageHandler outer = nullptr;
};

TEST_F(DisplayFailureReportTest, PassesQtsMessagesOnAtItsEndInOrderAndThenStepsAside) {
    const QList<Message> sent = {
        {QtDebugMsg, "default", QStringLiteral("first")},
        {QtWarningMsg, "ondoria.session_test", QStringLiteral("second")},
        {QtInfoMsg, "default", QStringLiteral("third")},
        {QtCriticalMsg, "ondoria.session_test", QStringLiteral("fourth")},
        {QtWarningMsg, "default", QStringLiteral("fifth")},
    };
    {
        const DisplayFailureReport report;
        qDebug("first");
        qCWarning(sessionTestCategory, "second");
        qInfo("third");
        qCCritical(sessionTestCategory, "fourth");
        qWarning("fifth");
        EXPECT_EQ(received, QList<Message>{}) << "passed on while the application is made";
    }
    EXPECT_EQ(received, sent);

    // The handler from before is back: messages go straight to it.
    received.clear();
    qWarning("afterwards");
    EXPECT_EQ(received, (QList<Message>{{QtWarningMsg, "default", QStringLiteral("afterwards")}}));
}

TEST_F(DisplayFailureReportTest, NoDisplaySaysWhatToSetAndEndsWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto fail = [](const char *display, const char *waylandDisplay) {
        const Environment environment{{"DISPLAY", display}, {"WAYLAND_DISPLAY", waylandDisplay}};
        const DisplayFailureReport report;
        qWarning("qt.qpa.xcb: could not connect to display");
        qFatal(
            "This application failed to start because no Qt platform plugin could be "
            "initialized. Reinstalling the application may fix this problem.");
    };
    EXPECT_EXIT(fail(nullptr, nullptr), ::testing::ExitedWithCode(1),
                "^ondoria: cannot open a window: no display could be reached \\(DISPLAY is not "
                "set, WAYLAND_DISPLAY is not set\\)\\.\nRun it in a desktop session, or set "
                "DISPLAY \\(X11\\) or WAYLAND_DISPLAY \\(Wayland\\) to a running display server, "
                "such as DISPLAY=:99 for Xvfb :99\\.\n$");
    EXPECT_EXIT(fail(":7", "wayland-3"), ::testing::ExitedWithCode(1),
                "\\(DISPLAY=:7, WAYLAND_DISPLAY=wayland-3\\)");
}

TEST(ExitWatchdogTest, EndsTheProcessWithStatusZeroWhenNotDisarmedInTime) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto stuckTeardown = [] {
        // Held in the buffer until something flushes it: the watchdog must, before it ends.
        static char buffer[256];
        std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
        const ExitWatchdog watchdog;
        std::fputs("teardown started", stderr);
        // The limit is a second; a teardown still going long after is stuck for good.
        std::this_thread::sleep_for(ExitWatchdog::limit * 60);
        std::_Exit(2);
    };
    EXPECT_EXIT(stuckTeardown(), ::testing::ExitedWithCode(0), "^teardown started$");
}

TEST(ExitWatchdogTest, DisarmedItLetsTheProcessGoOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto teardownInTime = [] {
        { const ExitWatchdog watchdog; }
        std::fputs("went on", stderr);
        std::_Exit(3);
    };
    EXPECT_EXIT(teardownInTime(), ::testing::ExitedWithCode(3), "^went on$");
}

}  // namespace
