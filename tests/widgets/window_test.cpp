// The main window and the New canvas dialog, driven through their widgets.
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <cstring>
#include <memory>

#include "app/Main.h"
#include "app/New.h"
#include "platform/Placement.h"
#include "platform/SysUtils.h"
#include "reference_frame.h"

namespace {

// The phase after n ticks: n additions, each rounded to single precision.
float phaseAfter(int ticks) {
    float value = 0;
    for (int i = 0; i < ticks; ++i) {
        value = float(double(value) + 0.02);
    }
    return value;
}

// The timer's own signal, as the event loop would deliver it, without waiting 1.5 s.
void tick() { QVERIFY(QMetaObject::invokeMethod(Form1->Timer1, "timeout")); }

bool sameAsReference(const QImage &picture, int ticks, float lambda) {
    const std::vector<std::uint8_t> expected = referenceFrame(ticks, lambda);
    for (int y = 0; y < picture.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int grey = expected[std::size_t(y) * 1000 + std::size_t(x)];
            if (row[x] != qRgb(grey, grey, grey)) {
                qWarning("pixel (%d, %d): shown %08x, core %d", x, y, row[x], grey);
                return false;
            }
        }
    }
    return true;
}

// The message boxes shown, as windows of their own or inside another window.
QList<QMessageBox *> visibleMessageBoxes() {
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
            boxes.append(box);
        }
    }
    return boxes;
}

// The widgets that Tab visits, in order, starting from first.
QList<QWidget *> tabChain(QWidget *first) {
    QList<QWidget *> chain;
    QWidget *widget = first;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()) {
            chain.append(widget);
        }
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return chain;
}

// The offscreen platform's screens, each where its rectangle puts it on the desktop, the first
// the primary; the whole of a screen is its work area. Resizing one stands for a panel that comes
// or goes, or another scale.
void setScreens(const QList<QRect> &screens) {
    using SetConfiguration = void (*)(const QJsonObject &, QPlatformNativeInterface *);
    QPlatformNativeInterface *platform = QGuiApplication::platformNativeInterface();
    const auto setConfiguration = reinterpret_cast<SetConfiguration>(
        platform->nativeResourceForIntegration("setConfiguration"));
    QVERIFY(setConfiguration != nullptr);
    QJsonArray configured;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        // The platform knows a screen by its name: the first keeps that of the platform's own
        // screen, so it is changed rather than replaced.
        const QString name = i == 0 ? QString() : QStringLiteral("screen %1").arg(i + 1);
        const QRect &screen = screens[i];
        configured.append(QJsonObject{{"name", name},
                                      {"x", screen.x()},
                                      {"y", screen.y()},
                                      {"width", screen.width()},
                                      {"height", screen.height()}});
    }
    setConfiguration(QJsonObject{{"screens", configured}}, platform);
    const auto workAreas = [] {
        QList<QRect> areas;
        for (const QScreen *screen : QGuiApplication::screens()) {
            areas.append(screen->availableGeometry());
        }
        return areas;
    };
    QTRY_COMPARE(workAreas(), screens);
}

void setScreenSize(QSize size) { setScreens({QRect(QPoint(0, 0), size)}); }

// The offscreen platform's screen as the tests start with it.
constexpr QSize usualScreen(800, 800);

// The least of the picture, across and down, that the main window shows on any work area.
constexpr int leastPicture = 64;

QString describe(const QRect &rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        phase = 0;
        mainWindow = std::make_unique<TForm1>();
        Form1 = mainWindow.get();
        Form1->show();
        dialog = std::make_unique<TForm2>(mainWindow.get());
        Form2 = dialog.get();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void cleanup() {
        Form2 = nullptr;
        dialog.reset();
        Form1 = nullptr;
        mainWindow.reset();
        if (QGuiApplication::screens().size() != 1 ||
            QGuiApplication::primaryScreen()->availableGeometry().size() != usualScreen) {
            setScreenSize(usualScreen);
        }
    }

    void startState() {
        QVERIFY(Form1->Image1->picture().isNull());
        QCOMPARE(Form1->Label1->text(), QStringLiteral("Label1"));
        QCOMPARE(Form1->Edit1->text(), QStringLiteral("50"));
        QCOMPARE(Form1->Button1->text(), QStringLiteral("Start"));
        QVERIFY(!Form1->Timer1->isActive());
        QCOMPARE(Form1->Timer1->interval(), 1500);
        QCOMPARE(Form1->Timer1->timerType(), Qt::PreciseTimer);
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Ondoria"));
        QVERIFY(Form1->Edit1->validator() == nullptr);
        QVERIFY(Form1->findChildren<QStatusBar *>().isEmpty());
        QVERIFY(Form1->findChildren<QToolBar *>().isEmpty());
        QCOMPARE(Form1->ScrollBox1->frameShape(), QFrame::NoFrame);
        QCOMPARE(Form1->Image1->cursor().shape(), Qt::CrossCursor);
        QCOMPARE(Form1->Image1->parentWidget(), Form1->ScrollBox1->viewport());
        QVERIFY(!Form2->isVisible());
        QCOMPARE(Form2->windowTitle(), QStringLiteral("New canvas"));
        QVERIFY(Form2->Edit1->text().isEmpty());
        QVERIFY(Form2->Edit2->text().isEmpty());
        QVERIFY(Form1->errorBox() == nullptr);
    }

    void menu() {
        QCOMPARE(Form1->MainMenu1->actions(), QList<QAction *>{Form1->File1->menuAction()});
        QCOMPARE(Form1->File1->title(), QStringLiteral("&File"));
        const QList<QAction *> items = Form1->File1->actions();
        QCOMPARE(items, (QList<QAction *>{Form1->New1, Form1->Save1, Form1->N1, Form1->Exit1}));
        QCOMPARE(Form1->New1->text(), QStringLiteral("&New..."));
        QCOMPARE(Form1->Save1->text(), QStringLiteral("&Save"));
        QVERIFY(Form1->N1->isSeparator());
        QCOMPARE(Form1->Exit1->text(), QStringLiteral("E&xit"));

        // Save does nothing: no window, no frame, no phase.
        const QWidgetList before = QApplication::topLevelWidgets();
        Form1->Save1->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::topLevelWidgets(), before);
        QVERIFY(Form1->Image1->picture().isNull());
        QCOMPARE(phase, 0.0f);
    }

    // The labels keep their designed sizes; whatever face stands in for the designed font, the
    // whole text must show.
    void labelsShowTheirWholeText() {
        const QList<QLabel *> labels = {Form1->Label1, Form1->StaticText1, Form1->StaticText2,
                                        Form2->Label1, Form2->StaticText1, Form2->StaticText2};
        for (QLabel *label : labels) {
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(needed <= label->contentsRect().width(),
                     qPrintable(QStringLiteral("%1 of %2 needs %3 px, has %4")
                                    .arg(label->objectName(), label->window()->objectName())
                                    .arg(needed)
                                    .arg(label->contentsRect().width())));
        }
        const QRect dialogLabel = Form2->Label1->geometry();
        QVERIFY(Form2->rect().contains(dialogLabel));
    }

    void geometry_data() {
        QTest::addColumn<bool>("inDialog");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("expected");
        const struct {
            bool inDialog;
            const char *name;
            QRect expected;
        } cases[] = {
            {false, "Button1", {8, 520, 89, 25}},   {false, "StaticText1", {128, 520, 40, 17}},
            {false, "Edit1", {168, 520, 41, 21}},   {false, "ScrollBox1", {8, 8, 505, 497}},
            {false, "Image1", {0, 0, 265, 241}},    {false, "StaticText2", {224, 520, 37, 17}},
            {true, "Label1", {8, 8, 188, 13}},      {true, "Edit1", {48, 32, 41, 21}},
            {true, "Edit2", {48, 56, 41, 21}},      {true, "Button1", {40, 88, 49, 25}},
            {true, "Button2", {96, 88, 65, 25}},    {true, "StaticText1", {8, 32, 32, 17}},
            {true, "StaticText2", {8, 56, 38, 17}},
        };
        for (const auto &c : cases) {
            QTest::addRow("%s.%s", c.inDialog ? "Form2" : "Form1", c.name)
                << c.inDialog << QString::fromLatin1(c.name) << c.expected;
        }
    }

    void geometry() {
        QFETCH(bool, inDialog);
        QFETCH(QString, name);
        QFETCH(QRect, expected);
        QWidget *form = inDialog ? static_cast<QWidget *>(Form2) : Form1;
        auto *widget = form->findChild<QWidget *>(name);
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->geometry(), expected);
    }

    void windows() {
        // The client area below the menu bar, fixed, and the window where it was placed.
        QCOMPARE(Form1->centralWidget()->size(), QSize(523, 555));
        QCOMPARE(Form1->centralWidget()->y(), Form1->MainMenu1->height());
        QCOMPARE(Form1->size(), QSize(523, 555 + Form1->MainMenu1->height()));
        QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
        QCOMPARE(Form1->pos(), QPoint(221, 112));
        QVERIFY(!(Form1->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(Form1->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(Form1->windowFlags() & Qt::WindowSystemMenuHint);
        QCOMPARE(Form1->Label1->pos(), QPoint(264, 520));

        QCOMPARE(Form2->size(), QSize(203, 121));
        QCOMPARE(Form2->minimumSize(), Form2->maximumSize());
        QCOMPARE(Form2->pos(), QPoint(516, 231));
        const Qt::WindowFlags buttons = Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                        Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
        QVERIFY(!(Form2->windowFlags() & buttons));
        QVERIFY(Form2->isWindow());
        QVERIFY(!Form2->testAttribute(Qt::WA_QuitOnClose));
        // A dialog of the main window's, so window managers keep it above that window; shown,
        // it blocks nothing.
        QCOMPARE(Form2->parentWidget(), Form1);
        Form1->New1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        QCOMPARE(Form2->windowHandle()->type(), Qt::Dialog);
        QCOMPARE(Form2->windowHandle()->transientParent(), Form1->windowHandle());
        QVERIFY(!Form2->isModal());
        QCOMPARE(QGuiApplication::modalWindow(), nullptr);

        QCOMPARE(tabChain(Form1->Button1),
                 (QList<QWidget *>{Form1->Button1, Form1->Edit1, Form1->ScrollBox1}));
        QCOMPARE(tabChain(Form2->Edit1),
                 (QList<QWidget *>{Form2->Edit1, Form2->Edit2, Form2->Button1, Form2->Button2}));
    }

    void startStop() {
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QCOMPARE(Form1->Button1->text(), QStringLiteral("Stop"));
        QVERIFY(Form1->Timer1->isActive());
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QCOMPARE(Form1->Button1->text(), QStringLiteral("Start"));
        QVERIFY(!Form1->Timer1->isActive());
        QCoreApplication::processEvents();
        QVERIFY(Form1->Image1->picture().isNull());
        QCOMPARE(Form1->Label1->text(), QStringLiteral("Label1"));
        QCOMPARE(phase, 0.0f);
    }

    void tickShowsFrame() {
        tick();
        const QImage &picture = Form1->Image1->picture();
        QCOMPARE(picture.size(), QSize(1000, 1000));
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        QVERIFY(sameAsReference(picture, 1, 50));
        QCOMPARE(Form1->Label1->text(), FloatToStr(phaseAfter(1)));
        QCOMPARE(Form1->Label1->text(), QStringLiteral("0.0199999995529652"));
        // The label grew to its text; the image took the picture's size, so the area scrolls.
        QVERIFY(Form1->Label1->width() >= Form1->Label1->sizeHint().width());
        QCOMPARE(Form1->Label1->pos(), QPoint(264, 520));
        QCOMPARE(Form1->Image1->geometry(), QRect(0, 0, 1000, 1000));
        QVERIFY(Form1->ScrollBox1->horizontalScrollBar()->maximum() > 0);
        QVERIFY(Form1->ScrollBox1->verticalScrollBar()->maximum() > 0);

        // Shown unscaled, from the top-left corner; scrolled to the end, the bottom-right
        // corner of the picture fills the area.
        QWidget *viewport = Form1->ScrollBox1->viewport();
        const auto shown = [viewport] {
            return viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        QCOMPARE(shown(), picture.copy(QRect(QPoint(0, 0), viewport->size())));
        Form1->ScrollBox1->horizontalScrollBar()->setValue(1000);
        Form1->ScrollBox1->verticalScrollBar()->setValue(1000);
        const QPoint end(1000 - viewport->width(), 1000 - viewport->height());
        QCOMPARE(shown(), picture.copy(QRect(end, viewport->size())));
    }

    void wavelengthChangeTakesEffect() {
        tick();
        Form1->Edit1->setText(QStringLiteral("20.5"));
        tick();
        QVERIFY(sameAsReference(Form1->Image1->picture(), 2, 20.5f));
    }

    void badWavelength_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ErrorPlace>("place");
        const std::pair<const char *, QString> texts[] = {
            {"empty", QString()},
            {"letters", QStringLiteral("abc")},
            {"trailing garbage", QStringLiteral("50px")},
            {"comma", QStringLiteral("50,5")},
            {"zero", QStringLiteral("0")},
        };
        for (const auto &[name, text] : texts) {
            QTest::addRow("%s, own box", name) << text << ErrorPlace::OwnBox;
            QTest::addRow("%s, in the window", name) << text << ErrorPlace::InMainWindow;
        }
    }

    void badWavelength() {
        QFETCH(QString, text);
        QFETCH(ErrorPlace, place);
        Form1->errorPlace = place;
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        tick();
        const qint64 goodFrame = Form1->Image1->picture().cacheKey();

        Form1->Edit1->setText(text);
        tick();
        QCOMPARE(Form1->Image1->picture().cacheKey(), goodFrame);
        QCOMPARE(Form1->Label1->text(), FloatToStr(phaseAfter(2)));
        QCOMPARE(visibleMessageBoxes(), QList<QMessageBox *>{Form1->errorBox()});
        QVERIFY(Form1->errorBox()->text().contains(text));
        QCOMPARE(Form1->errorBox()->isWindow(), place == ErrorPlace::OwnBox);
        // Whether a box of its own leaves the keyboard to the wavelength field is checked under a
        // real X server: the offscreen platform activates every window it shows.
        QVERIFY(!Form1->errorBox()->isModal());

        // The next tick fails again: the same box carries the new message.
        Form1->Edit1->setText(text + QStringLiteral("x"));
        tick();
        QCOMPARE(visibleMessageBoxes(), QList<QMessageBox *>{Form1->errorBox()});
        QVERIFY(Form1->errorBox()->text().contains(text + QStringLiteral("x")));
        QCOMPARE(Form1->Label1->text(), FloatToStr(phaseAfter(3)));
        QCOMPARE(Form1->Image1->picture().cacheKey(), goodFrame);
        QVERIFY(Form1->Timer1->isActive());

        // Dismissed, it comes back at the next error; in the main window nothing of it stays.
        Form1->errorBox()->accept();
        QVERIFY(visibleMessageBoxes().isEmpty());
        if (place == ErrorPlace::InMainWindow) {
            QVERIFY(!Form1->errorBox()->parentWidget()->isVisible());
        }
        tick();
        QCOMPARE(visibleMessageBoxes(), QList<QMessageBox *>{Form1->errorBox()});
        // A good text gives frames again, and the box goes away by itself.
        Form1->Edit1->setText(QStringLiteral("50"));
        tick();
        QVERIFY(sameAsReference(Form1->Image1->picture(), 5, 50));
        QVERIFY(visibleMessageBoxes().isEmpty());
        // The next error brings it back.
        Form1->Edit1->setText(text);
        tick();
        QCOMPARE(visibleMessageBoxes(), QList<QMessageBox *>{Form1->errorBox()});
    }

    // In a Wayland session the message is inside the main window, whether the program shows its
    // windows natively, in any of Qt's variants of Wayland, or through XWayland; elsewhere it is a
    // box of its own.
    void errorPlaceForPlatforms_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("waylandSession");
        QTest::addColumn<ErrorPlace>("place");
        QTest::newRow("wayland") << QStringLiteral("wayland") << true << ErrorPlace::InMainWindow;
        QTest::newRow("wayland-egl") << QStringLiteral("wayland-egl") << true
                                     << ErrorPlace::InMainWindow;
        QTest::newRow("wayland, session unknown")
            << QStringLiteral("wayland") << false << ErrorPlace::InMainWindow;
        QTest::newRow("xwayland") << QStringLiteral("xcb") << true << ErrorPlace::InMainWindow;
        QTest::newRow("x11") << QStringLiteral("xcb") << false << ErrorPlace::OwnBox;
        QTest::newRow("windows") << QStringLiteral("windows") << false << ErrorPlace::OwnBox;
        QTest::newRow("offscreen") << QStringLiteral("offscreen") << true << ErrorPlace::OwnBox;
    }

    void errorPlaceForPlatforms() {
        QFETCH(QString, platform);
        QFETCH(bool, waylandSession);
        QFETCH(ErrorPlace, place);
        QCOMPARE(errorPlaceFor(platform, waylandSession), place);
    }

    // The session's kind as its environment tells it.
    void waylandSessionFromTheEnvironment_data() {
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<bool>("wayland");
        QTest::newRow("wayland session") << QByteArray("wayland") << QByteArray("wayland-0") << true;
        QTest::newRow("only the type") << QByteArray("wayland") << QByteArray() << true;
        QTest::newRow("only the display") << QByteArray() << QByteArray("wayland-0") << true;
        QTest::newRow("x11 session") << QByteArray("x11") << QByteArray() << false;
        QTest::newRow("nothing told") << QByteArray() << QByteArray() << false;
    }

    void waylandSessionFromTheEnvironment() {
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(bool, wayland);
        const QByteArray savedType = qgetenv("XDG_SESSION_TYPE");
        const QByteArray savedDisplay = qgetenv("WAYLAND_DISPLAY");
        qputenv("XDG_SESSION_TYPE", sessionType);
        qputenv("WAYLAND_DISPLAY", waylandDisplay);
        const bool told = inWaylandSession();
        qputenv("XDG_SESSION_TYPE", savedType);
        qputenv("WAYLAND_DISPLAY", savedDisplay);
        QCOMPARE(told, wayland);
    }

    // Inside the main window the message takes nothing from the user: what is typed goes on
    // into the wavelength field, Stop and File > Exit still answer, and the row of controls and
    // the phase read-out stay uncovered.
    void messageInTheWindowLeavesTheKeyboard() {
        Form1->errorPlace = ErrorPlace::InMainWindow;
        QApplication::setActiveWindow(Form1);
        Form1->Edit1->setFocus();
        QTRY_VERIFY(Form1->Edit1->hasFocus());
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        Form1->Edit1->setFocus();
        Form1->Edit1->setText(QStringLiteral("x"));
        tick();
        QCOMPARE(visibleMessageBoxes(), QList<QMessageBox *>{Form1->errorBox()});
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), Form1->Edit1);
        // Keys go to the window, as the window system hands them over, and reach the field.
        QTest::keyClick(Form1->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Form1->windowHandle(), '4');
        QTest::keyClick(Form1->windowHandle(), '0');
        QCOMPARE(Form1->Edit1->text(), QStringLiteral("40"));

        // Over the picture, clear of the controls below it.
        QWidget *panel = Form1->errorBox()->parentWidget();
        QTRY_VERIFY(Form1->ScrollBox1->geometry().contains(panel->geometry()));
        for (QWidget *control : std::initializer_list<QWidget *>{
                 Form1->Button1, Form1->Edit1, Form1->Label1, Form1->StaticText1,
                 Form1->StaticText2}) {
            QVERIFY2(!panel->geometry().intersects(control->geometry()),
                     qPrintable(control->objectName()));
        }

        // The first good tick takes the message away.
        tick();
        QVERIFY(visibleMessageBoxes().isEmpty());
        QVERIFY(!panel->isVisible());
        QVERIFY(sameAsReference(Form1->Image1->picture(), 2, 40));

        // With the message up again, Stop and Exit answer.
        Form1->Edit1->setText(QStringLiteral("y"));
        tick();
        QCOMPARE(visibleMessageBoxes(), QList<QMessageBox *>{Form1->errorBox()});
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QVERIFY(!Form1->Timer1->isActive());
        QTimer::singleShot(0, Form1, [] { Form1->Exit1->trigger(); });
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // Text that would be markup, or is long enough to make a huge box, is shown as a short
    // plain quote, in one box on the screen, and loads nothing.
    void hostileWavelength_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("bold") << QStringLiteral("<b>x</b>");
        // An image of 400 by 400 pixels: read as markup, the box would grow to hold it.
        QTest::newRow("image") << QStringLiteral("<img src=\"p.png\">");
        QTest::newRow("long") << QString(10000, QLatin1Char('x'));
        QTest::newRow("long words") << QStringLiteral("abc ").repeated(12000);
        QTest::newRow("lines") << QStringLiteral("x\n").repeated(40);
    }

    void hostileWavelength() {
        QFETCH(QString, text);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QImage big(400, 400, QImage::Format_RGB32);
        big.fill(Qt::red);
        QVERIFY(big.save(folder.filePath(QStringLiteral("p.png"))));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));

        Form1->Edit1->setText(text);
        tick();
        tick();
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(visibleMessageBoxes(), QList<QMessageBox *>{Form1->errorBox()});
        QMessageBox *box = Form1->errorBox();
        QCOMPARE(Form1->Label1->text(), FloatToStr(phaseAfter(2)));
        QVERIFY2(box->text().startsWith(QLatin1Char('\'') + QuotedText(text) + QLatin1Char('\'')),
                 qPrintable(box->text()));
        // Shown as it stands: the label's text is the message itself, characters and all.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label != nullptr);
        QVERIFY2(label->sizeHint().height() < 100,
                 qPrintable(QStringLiteral("%1 px tall").arg(label->sizeHint().height())));
        const QRect screen = box->screen()->availableGeometry();
        QVERIFY2(screen.contains(box->frameGeometry()),
                 qPrintable(QStringLiteral("box at %1,%2, %3 by %4")
                                .arg(box->frameGeometry().x())
                                .arg(box->frameGeometry().y())
                                .arg(box->frameGeometry().width())
                                .arg(box->frameGeometry().height())));
    }

    void stopAndStartCarryThePhaseOn() {
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        tick();
        tick();
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QCOMPARE(Form1->Label1->text(), FloatToStr(phaseAfter(2)));
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        tick();
        QCOMPARE(Form1->Label1->text(), FloatToStr(phaseAfter(3)));
        QVERIFY(sameAsReference(Form1->Image1->picture(), 3, 50));
    }

    void runningTimerDeliversFrames() {
        // The real timer, made fast: the handler is connected to it.
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        Form1->Timer1->setInterval(1);
        QTRY_VERIFY(!Form1->Image1->picture().isNull());
        // With the dialog shown the animation goes on.
        Form1->New1->trigger();
        QVERIFY(Form2->isVisible());
        const float shownAt = phase;
        QTRY_VERIFY(phase > shownAt);
        QVERIFY(Form1->isEnabled());
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QVERIFY(!Form1->Timer1->isActive());
    }

    void newCanvasDialog() {
        Form1->New1->trigger();
        Form1->New1->trigger();
        QVERIFY(Form2->isVisible());
        int shownDialogs = 0;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            shownDialogs += qobject_cast<TForm2 *>(widget) && widget->isVisible();
        }
        QCOMPARE(shownDialogs, 1);
        QVERIFY(QTest::qWaitForWindowExposed(Form2));

        QTest::keyClicks(Form2->Edit1, QStringLiteral("640"));
        QTest::keyClicks(Form2->Edit2, QStringLiteral("480"));
        // Escape and Enter trigger nothing, wherever the keyboard is: neither closes the dialog
        // nor presses a button.
        const QSignalSpy okPressed(Form2->Button1, &QPushButton::clicked);
        const QSignalSpy cancelPressed(Form2->Button2, &QPushButton::clicked);
        for (QWidget *target : std::initializer_list<QWidget *>{
                 Form2->Edit1, Form2->Edit2, Form2->Button1, Form2->Button2, Form2}) {
            target->setFocus();
            for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
                QTest::keyClick(target, key);
                QTest::keyClick(target, key, Qt::KeypadModifier);
            }
        }
        QCOMPARE(okPressed.count(), 0);
        QCOMPARE(cancelPressed.count(), 0);
        QVERIFY(Form2->isVisible());
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(Form2->isVisible());
        QVERIFY(Form1->Image1->picture().isNull());

        // Shown already, New... brings it forward with the keyboard.
        Form1->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), Form1);
        Form1->New1->trigger();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(Form2));

        QTest::mouseClick(Form2->Button2, Qt::LeftButton);
        QVERIFY(!Form2->isVisible());
        Form1->New1->trigger();
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form2->Edit1->text(), QStringLiteral("640"));
        QCOMPARE(Form2->Edit2->text(), QStringLiteral("480"));
    }

    // Whatever the window manager made of the shown dialog, New... brings it back: in its
    // normal state, with the keyboard.
    void newBringsTheDialogBack() {
        Form1->New1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        Form2->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(Form2->isMinimized());
        QApplication::setActiveWindow(Form1);
        QTRY_COMPARE(QApplication::activeWindow(), Form1);

        Form1->New1->trigger();
        QVERIFY(Form2->isVisible());
        QVERIFY(!Form2->isMinimized());
        QCOMPARE(Form2->windowHandle()->windowStates(), Qt::WindowNoState);
        QTRY_COMPARE(QApplication::activeWindow(), Form2);
    }

    void placement_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("designed");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1024, 768);
        const QSize window(525, 600);
        // 1366 by 768 at 125 %: the window at its designed place runs off the bottom.
        const QRect scaled(0, 0, 1092, 614);
        QTest::newRow("fits") << screen << window << QPoint(221, 112) << QPoint(221, 112);
        QTest::newRow("just fits")
            << QRect(0, 0, 746, 712) << window << QPoint(221, 112) << QPoint(221, 112);
        QTest::newRow("too low") << scaled << window << QPoint(221, 112) << QPoint(221, 14);
        QTest::newRow("too far right")
            << QRect(0, 0, 700, 768) << window << QPoint(221, 112) << QPoint(175, 112);
        QTest::newRow("panel at the top")
            << QRect(0, 30, 1024, 600) << window << QPoint(221, 12) << QPoint(221, 30);
        QTest::newRow("second screen") << QRect(1024, 0, 800, 600) << QSize(200, 150)
                                       << QPoint(1700, 500) << QPoint(1624, 450);
        QTest::newRow("larger than the screen")
            << QRect(0, 0, 400, 300) << window << QPoint(221, 112) << QPoint(0, 0);
    }

    void placement() {
        QFETCH(QRect, available);
        QFETCH(QSize, frame);
        QFETCH(QPoint, designed);
        QFETCH(QPoint, expected);
        QCOMPARE(placeWithin(available, frame, designed), expected);
    }

    // The designed window has the frame around it; each case gives the size it is made smaller
    // by and the place of its frame.
    void fitting_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("expectedGivenUp");
        QTest::addColumn<QPoint>("expectedPlace");
        const QMargins openbox(1, 22, 1, 1);
        const QSize room(150, 433);
        const struct {
            const char *name;
            QRect available;
            QMargins frame;
            QSize room;
            QSize givenUp;
            QPoint place;
        } cases[] = {
            {"fits", {0, 0, 1024, 768}, openbox, room, {0, 0}, {221, 112}},
            {"just fits", {0, 0, 525, 599}, openbox, room, {0, 0}, {0, 0}},
            {"one pixel short", {0, 0, 525, 598}, openbox, room, {0, 1}, {0, 0}},
            // 1920 by 1080 at 200 %, a 36-pixel panel at the bottom.
            {"200 % with a panel", {0, 0, 960, 522}, {1, 16, 1, 1}, room, {0, 71}, {221, 0}},
            {"1024 by 600 with a panel", {0, 0, 1024, 570}, openbox, room, {0, 29}, {221, 0}},
            {"panel at the top", {0, 30, 1024, 570}, openbox, room, {0, 29}, {221, 30}},
            {"panel at the left", {48, 0, 976, 570}, openbox, room, {0, 29}, {221, 0}},
            {"second screen", {1024, 0, 1024, 570}, openbox, room, {0, 29}, {1024, 0}},
            // Wayland: the whole output, and no frame that the program knows of.
            {"whole output", {0, 0, 960, 540}, {}, room, {0, 36}, {221, 0}},
            {"too narrow", {0, 0, 500, 768}, openbox, room, {25, 0}, {0, 112}},
            {"too small for the room", {0, 0, 300, 100}, openbox, room, {150, 433}, {0, 0}},
            {"nothing to give up", {0, 0, 1024, 570}, openbox, {0, 0}, {0, 0}, {221, 0}},
            {"no room at all", {0, 0, 1024, 570}, openbox, {-5, -5}, {0, 0}, {221, 0}},
        };
        for (const auto &c : cases) {
            QTest::newRow(c.name) << c.available << c.frame << c.room << c.givenUp << c.place;
        }
    }

    void fitting() {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QSize, room);
        QFETCH(QSize, expectedGivenUp);
        QFETCH(QPoint, expectedPlace);
        const QSize designed(523, 576);
        const QSize givenUp = shrinkToFit(available, frame, designed, room);
        QCOMPARE(givenUp, expectedGivenUp);
        const QSize frameSize = (designed - givenUp).grownBy(frame);
        QCOMPARE(placeWithin(available, frameSize, QPoint(221, 112)), expectedPlace);
    }

    // The work area in the window's pixels, from what the screen reports: GNOME's compositor
    // reports its output in device pixels to native Wayland windows, which it magnifies.
    void workAreaUnits_data() {
        QTest::addColumn<QRect>("reported");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("desktops");
        QTest::addColumn<QRect>("expected");
        const QRect fullHd(0, 0, 1920, 1080);
        const QRect half(0, 0, 960, 540);
        const struct {
            const char *name;
            QRect reported;
            double ratio;
            const char *platform;
            const char *desktops;
            QRect expected;
        } cases[] = {
            {"GNOME native at 200 %", fullHd, 2, "wayland", "GNOME", half},
            {"GNOME among other desktops", fullHd, 2, "wayland-egl", "ubuntu:GNOME", half},
            {"GNOME, second output to the right", {1920, 0, 1920, 1080}, 2, "wayland", "GNOME",
             {960, 0, 960, 540}},
            {"GNOME native at 300 %", {0, 0, 3840, 2160}, 3, "wayland", "GNOME",
             {0, 0, 1280, 720}},
            {"GNOME native at 100 %", fullHd, 1, "wayland", "GNOME", fullHd},
            {"GNOME through XWayland", fullHd, 2, "xcb", "GNOME", fullHd},
            {"KWin native at 200 %", half, 2, "wayland", "KDE", half},
            {"sway native at 200 %", half, 2, "wayland", "", half},
            {"a desktop named like GNOME", half, 2, "wayland", "GNOME-Flashback-Like", half},
            {"X11 at 125 %", {0, 0, 1092, 614}, 1.25, "xcb", "XFCE", {0, 0, 1092, 614}},
        };
        for (const auto &c : cases) {
            QTest::newRow(c.name) << c.reported << c.ratio << QString::fromLatin1(c.platform)
                                  << QString::fromLatin1(c.desktops) << c.expected;
        }
    }

    void workAreaUnits() {
        QFETCH(QRect, reported);
        QFETCH(double, ratio);
        QFETCH(QString, platform);
        QFETCH(QString, desktops);
        QFETCH(QRect, expected);
        QCOMPARE(workAreaInWindowPixels(reported, ratio, platform, desktops), expected);
    }

    // The real window on a work area that changes under it, as when a panel comes or the scale
    // changes: each step is a screen size and the height and width the picture area gives up.
    // The phase read-out shows its widest text, which the row keeps room for.
    void windowFollowsTheWorkArea_data() {
        QTest::addColumn<QList<QSize>>("screens");
        QTest::newRow("made on a small screen") << QList<QSize>{
            {1024, 500}, usualScreen, {480, 800}, {300, 200}, {300, 120}, usualScreen};
        QTest::newRow("made on a large screen")
            << QList<QSize>{usualScreen, {1024, 500}, {1024, 560}, usualScreen};
    }

    void windowFollowsTheWorkArea() {
        QFETCH(QList<QSize>, screens);
        cleanup();
        setScreenSize(screens.first());
        init();
        tick();
        QCOMPARE(Form1->Label1->text(), QStringLiteral("0.0199999995529652"));
        const QSize designed(523, 555 + Form1->MainMenu1->height());
        const QRect designedArea(8, 8, 505, 497);
        // The row below the picture, all of it at the same height.
        const int rowGap = 520 - designedArea.bottom();
        const auto whole = [](const QWidget *control) {
            return control->parentWidget()->rect().contains(control->geometry());
        };
        for (const QSize screen : screens) {
            setScreenSize(screen);
            const QRect available = Form1->screen()->availableGeometry();
            const QMargins frame = Form1->windowHandle()->frameMargins();
            const QString step =
                QStringLiteral("on %1x%2").arg(screen.width()).arg(screen.height());
            // The window gives up what it runs over by, or all its room, and no more.
            const QSize expected = designed.boundedTo(available.size().shrunkBy(frame))
                                       .expandedTo(designed - Form1->pictureAreaRoom());
            QTRY_COMPARE_WITH_TIMEOUT(Form1->size(), expected, 5000);
            const QRect frameGeometry = Form1->frameGeometry();
            if (expected.boundedTo(available.size().shrunkBy(frame)) == expected) {
                QVERIFY2(
                    available.contains(frameGeometry),
                    qPrintable(step + QStringLiteral(": the frame at ") + describe(frameGeometry)));
            } else {
                QCOMPARE(frameGeometry.topLeft(), available.topLeft());
            }
            QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
            // The picture area gave it up; the row below it moved up with it, whole.
            const QRect area = Form1->ScrollBox1->geometry();
            QCOMPARE(area.topLeft(), designedArea.topLeft());
            QCOMPARE(designedArea.size() - area.size(), designed - Form1->size());
            // However small the work area, some of the picture shows: a window that runs over
            // the bottom of the area has given up all it may.
            QVERIFY2(area.width() >= leastPicture && area.height() >= leastPicture,
                     qPrintable(step + QStringLiteral(": the picture area at ") + describe(area)));
            if (frameGeometry.bottom() > available.bottom()) {
                QCOMPARE(area.height(), leastPicture);
            }
            for (QWidget *control :
                 {static_cast<QWidget *>(Form1->Button1),
                  static_cast<QWidget *>(Form1->StaticText1), static_cast<QWidget *>(Form1->Edit1),
                  static_cast<QWidget *>(Form1->StaticText2),
                  static_cast<QWidget *>(Form1->Label1)}) {
                // Whole, and as far from the right edge as the picture area is from the left.
                QVERIFY2(whole(control) && control->geometry().right() + 1 + designedArea.x() <=
                                               control->parentWidget()->width(),
                         qPrintable(step + QLatin1Char(' ') + control->objectName() +
                                    QStringLiteral(" at ") + describe(control->geometry())));
                QCOMPARE(control->y() - area.bottom(), rowGap);
            }
            QVERIFY(whole(Form1->MainMenu1));
        }
        // Back on a screen with room, everything is where it was designed.
        QCOMPARE(Form1->size(), designed);
        QCOMPARE(Form1->Button1->geometry(), QRect(8, 520, 89, 25));
        QCOMPARE(Form1->ScrollBox1->geometry(), designedArea);
    }

    // Once shown, the window's place is the user's: when the work area changes, a window the user
    // moved stays where they put it, or moves as little as keeps it on the area. Each case gives
    // the place the user chose, the new screen and the place expected; -1 stands for against the
    // area's right or bottom edge.
    void movedWindowKeepsItsPlace_data() {
        QTest::addColumn<QPoint>("moved");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("the area grows") << QPoint(100, 50) << QSize(1024, 900) << QPoint(100, 50);
        QTest::newRow("the area shrinks around it")
            << QPoint(30, 20) << QSize(700, 700) << QPoint(30, 20);
        QTest::newRow("the area shrinks under it")
            << QPoint(250, 200) << QSize(800, 700) << QPoint(250, -1);
        QTest::newRow("the area narrows under it")
            << QPoint(250, 10) << QSize(600, 800) << QPoint(-1, 10);
    }

    void movedWindowKeepsItsPlace() {
        QFETCH(QPoint, moved);
        QFETCH(QSize, screen);
        QFETCH(QPoint, expected);
        const QSize designed = Form1->size();
        Form1->move(moved);
        QTRY_COMPARE(Form1->pos(), moved);
        setScreenSize(screen);
        const QRect available = Form1->screen()->availableGeometry();
        const QSize frameSize = Form1->frameGeometry().size();
        const QPoint place(
            expected.x() < 0 ? available.right() + 1 - frameSize.width() : expected.x(),
            expected.y() < 0 ? available.bottom() + 1 - frameSize.height() : expected.y());
        QTRY_COMPARE(Form1->pos(), place);
        QCOMPARE(Form1->size(), designed);
        QVERIFY2(available.contains(Form1->frameGeometry()),
                 qPrintable(describe(Form1->frameGeometry())));
    }

    // Dragged onto another screen, the window keeps the place the user drags it to while its
    // size follows the new screen's work area; from then on it follows that area, and no longer
    // the one it left. Each case gives the other screen and where the user puts the window on it.
    void windowMovedToAnotherScreen_data() {
        QTest::addColumn<QRect>("other");
        QTest::addColumn<QPoint>("moved");
        QTest::newRow("as large, to the right") << QRect(800, 0, 1024, 768) << QPoint(900, 50);
        QTest::newRow("smaller, to the right") << QRect(800, 0, 1024, 500) << QPoint(900, 50);
        QTest::newRow("smaller, below") << QRect(0, 800, 800, 500) << QPoint(100, 820);
    }

    void windowMovedToAnotherScreen() {
        QFETCH(QRect, other);
        QFETCH(QPoint, moved);
        const QRect primary(QPoint(0, 0), usualScreen);
        setScreens({primary, other});
        const QSize designed = Form1->size();
        const QMargins frame = Form1->windowHandle()->frameMargins();
        // What the window gives up on an area: what it runs over by, or all its room.
        const auto fitted = [&](const QRect &area) {
            return designed.boundedTo(area.size().shrunkBy(frame))
                .expandedTo(designed - Form1->pictureAreaRoom());
        };

        Form1->move(moved);
        QTRY_COMPARE(Form1->screen()->geometry(), other);
        QTRY_COMPARE(Form1->size(), fitted(other));
        QCOMPARE(Form1->pos(), moved);

        // The new screen's area shrinks from the bottom: the window follows it.
        const QRect smaller = other.adjusted(0, 0, 0, -100);
        setScreens({primary, smaller});
        QTRY_COMPARE(Form1->size(), fitted(smaller));
        QTRY_VERIFY2(smaller.contains(Form1->frameGeometry()),
                     qPrintable(describe(Form1->frameGeometry())));
        QCOMPARE(Form1->x(), moved.x());
        const QRect shown = Form1->geometry();

        // The area of the screen it left changes: nothing happens to it.
        setScreens({QRect(0, 0, 400, 300), smaller});
        QCoreApplication::processEvents();
        QCOMPARE(Form1->geometry(), shown);
        QCOMPARE(Form1->screen()->geometry(), smaller);
    }

    // A window manager may frame the window only after it is shown, as a reparenting one on X11
    // does; the window is fitted again with the real frame as soon as that comes, be it with the
    // Show or with a later Move. Here the platform frames the window only when it moves.
    void windowFittedAgainWhenTheFrameComes() {
        cleanup();
        setScreenSize({1024, 500});
        mainWindow = std::make_unique<TForm1>();
        Form1 = mainWindow.get();
        // Without a frame when shown...
        const Qt::WindowFlags designedFlags = Form1->windowFlags();
        Form1->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QWindow *window = Form1->windowHandle();
        QVERIFY(window->frameMargins().isNull());
        const QRect available = Form1->screen()->availableGeometry();
        // Until then it leaves room for a title bar, rather than first appear cut off.
        const QRect withTitleBar(Form1->pos(), Form1->size().grownBy(QMargins(1, 24, 1, 1)));
        QVERIFY2(available.contains(withTitleBar), qPrintable(describe(withTitleBar)));
        const QSize beforeFrame = Form1->size();
        // ... and framed when the window manager moves it into its frame.
        window->setFlags(designedFlags);
        window->handle()->setGeometry(window->geometry().translated(1, 1));
        QTRY_VERIFY(!window->frameMargins().isNull());

        const QSize designed(523, 555 + Form1->MainMenu1->height());
        const QSize expected = designed.boundedTo(available.size().shrunkBy(window->frameMargins()))
                                   .expandedTo(designed - Form1->pictureAreaRoom());
        QVERIFY2(expected != beforeFrame, "the typical frame fits the window as the real one does");
        QTRY_COMPARE(Form1->size(), expected);
        // At its designed place again, as near as the area lets it: just as tall as the area.
        QTRY_COMPARE(Form1->pos(), QPoint(221, 0));
        QTRY_VERIFY2(available.contains(Form1->frameGeometry()),
                     qPrintable(describe(Form1->frameGeometry())));

        // After that the window is the user's to move.
        Form1->move(100, 0);
        QTRY_COMPARE(Form1->pos(), QPoint(100, 0));
        QCoreApplication::processEvents();
        QCOMPARE(Form1->pos(), QPoint(100, 0));
        QCOMPARE(Form1->size(), expected);
    }

    // The window is made on the screen its designed place lies on, and fitted to that screen's
    // area, whichever screen is the primary one and wherever the window was before it was placed.
    void windowMadeOnTheScreenOfItsPlace() {
        cleanup();
        // Two screens one above the other, the primary below; the designed place lies on the
        // upper one, and the middle of a window at 0, 0 on the lower one.
        const QRect upper(0, 0, 800, 250);
        setScreens({QRect(0, 250, 1024, 768), upper});
        init();
        QCOMPARE(Form1->screen()->geometry(), upper);
        QVERIFY2(upper.contains(Form1->frameGeometry()),
                 qPrintable(describe(Form1->frameGeometry())));
    }

    // The dialog has nothing to give up: it is small enough for any work area, and kept on it.
    void dialogOnASmallWorkArea() {
        cleanup();
        setScreenSize({600, 300});
        init();
        // Made while the main window is framed, it is placed with that frame from the start, and
        // does not jump when it is shown with its own.
        const QPoint placed = Form2->pos();
        Form1->New1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        QCOMPARE(Form2->pos(), placed);
        const QRect available = Form2->screen()->availableGeometry();
        QTRY_VERIFY2(available.contains(Form2->frameGeometry()),
                     qPrintable(describe(Form2->frameGeometry())));
        QCOMPARE(Form2->size(), QSize(203, 121));
    }

    // The picture's scroll area shows that it has the keyboard, and answers to the keys.
    // The focus ring shows in a colour, so that it stands out against any grey the picture may
    // have at its edge, and it lies in the margin: no pixel of the picture changes for it.
    void scrollAreaFocus() {
        tick();
        QScrollArea *area = Form1->ScrollBox1;
        const QImage unfocused = Form1->centralWidget()->grab().toImage();
        const QColor highlight = area->palette().color(QPalette::Active, QPalette::Highlight);
        QVERIFY(highlight.red() != highlight.green() || highlight.green() != highlight.blue());

        area->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(area->hasFocus());
        QImage focused;
        const QRect ring = area->geometry().adjusted(-2, -2, 2, 2);
        const auto ringShown = [&] {
            focused = Form1->centralWidget()->grab().toImage();
            return focused.pixelColor(ring.topLeft()) == highlight;
        };
        QTRY_VERIFY(ringShown());
        for (int y = ring.top() - 1; y <= ring.bottom() + 1; ++y) {
            for (int x = ring.left() - 1; x <= ring.right() + 1; ++x) {
                const bool onRing = ring.contains(x, y) && !area->geometry().contains(x, y);
                const QColor expected = onRing ? highlight : unfocused.pixelColor(x, y);
                if (focused.pixelColor(x, y) != expected) {
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, not %4 %5")
                                         .arg(x)
                                         .arg(y)
                                         .arg(focused.pixelColor(x, y).name(),
                                              expected.name(),
                                              onRing ? "on the ring" : "as unfocused")));
                }
            }
        }

        // The ring follows the area when a smaller screen makes it smaller, or it moves.
        const auto ringAroundArea = [&] {
            const QImage shown = Form1->centralWidget()->grab().toImage();
            const QRect inside = area->geometry();
            const QRect around = inside.adjusted(-2, -2, 2, 2);
            for (int y = around.top(); y <= around.bottom(); ++y) {
                for (int x = around.left(); x <= around.right(); ++x) {
                    const bool onRing = !inside.contains(x, y);
                    if ((shown.pixelColor(x, y) == highlight) != onRing) {
                        qWarning("(%d, %d) is %s", x, y, qPrintable(shown.pixelColor(x, y).name()));
                        return false;
                    }
                }
            }
            return true;
        };
        setScreenSize(QSize(800, 400));
        QTRY_VERIFY(area->height() < 400);
        QTRY_VERIFY(ringAroundArea());
        area->move(area->pos() + QPoint(1, 1));
        QTRY_VERIFY(ringAroundArea());

        // Gone with the keyboard.
        Form1->Button1->setFocus(Qt::TabFocusReason);
        const auto highlightAround = [&] {
            const QImage shown = Form1->centralWidget()->grab().toImage();
            const QRect around = area->geometry().adjusted(-2, -2, 2, 2);
            for (int y = around.top(); y <= around.bottom(); ++y) {
                for (int x = around.left(); x <= around.right(); ++x) {
                    if (!area->geometry().contains(x, y) && shown.pixelColor(x, y) == highlight) {
                        return true;
                    }
                }
            }
            return false;
        };
        QTRY_VERIFY(!highlightAround());
    }

    void scrollAreaKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Where each key leaves the scroll bars, from 200, 200: a step, a page, an end.
        QTest::addColumn<QString>("horizontal");
        QTest::addColumn<QString>("vertical");
        const struct {
            const char *name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char *horizontal;
            const char *vertical;
        } cases[] = {
            {"Down", Qt::Key_Down, {}, "same", "+step"},
            {"Up", Qt::Key_Up, {}, "same", "-step"},
            {"Right", Qt::Key_Right, {}, "+step", "same"},
            {"Left", Qt::Key_Left, {}, "-step", "same"},
            {"Page Down", Qt::Key_PageDown, {}, "same", "+page"},
            {"Page Up", Qt::Key_PageUp, {}, "same", "-page"},
            {"Home", Qt::Key_Home, {}, "same", "min"},
            {"End", Qt::Key_End, {}, "same", "max"},
            {"keypad Home", Qt::Key_Home, Qt::KeypadModifier, "same", "min"},
            {"keypad End", Qt::Key_End, Qt::KeypadModifier, "same", "max"},
            {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, "min", "min"},
            {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, "max", "max"},
            {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier, "same", "same"},
        };
        for (const auto &c : cases) {
            QTest::newRow(c.name) << int(c.key) << int(c.modifiers)
                                  << QString::fromLatin1(c.horizontal)
                                  << QString::fromLatin1(c.vertical);
        }
    }

    void scrollAreaKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, horizontal);
        QFETCH(QString, vertical);
        tick();
        QScrollArea *area = Form1->ScrollBox1;
        area->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(area->hasFocus());
        const auto expected = [](const QScrollBar *bar, const QString &how) {
            const int start = 200;
            const int moved = how == QLatin1String("same")    ? start
                              : how == QLatin1String("+step") ? start + bar->singleStep()
                              : how == QLatin1String("-step") ? start - bar->singleStep()
                              : how == QLatin1String("+page") ? start + bar->pageStep()
                              : how == QLatin1String("-page") ? start - bar->pageStep()
                              : how == QLatin1String("min")   ? bar->minimum()
                                                              : bar->maximum();
            return std::clamp(moved, bar->minimum(), bar->maximum());
        };
        QScrollBar *across = area->horizontalScrollBar();
        QScrollBar *down = area->verticalScrollBar();
        across->setValue(200);
        down->setValue(200);
        QTest::keyClick(area, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(across->value(), expected(across, horizontal));
        QCOMPARE(down->value(), expected(down, vertical));
        // The picture moved with the scroll bars.
        QCOMPARE(Form1->Image1->pos(), QPoint(-across->value(), -down->value()));
    }

    void closingMainWindowEndsTheLoop() {
        Form1->New1->trigger();
        QTimer::singleShot(0, Form1, [] { Form1->close(); });
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void exitEndsTheLoop() {
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        Form1->Timer1->setInterval(1);
        Form1->New1->trigger();
        QTimer::singleShot(20, Form1, [] { Form1->Exit1->trigger(); });
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

private:
    std::unique_ptr<TForm1> mainWindow;
    std::unique_ptr<TForm2> dialog;
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
