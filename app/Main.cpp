#include "app/Main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/New.h"
#include "platform/Bitmap.h"
#include "platform/Fonts.h"
#include "platform/Placement.h"
#include "platform/Restore.h"
#include "platform/SysUtils.h"

// Fixed settings of the animation.
constexpr double phaseStep = 0.02;
constexpr float fallOff = 0;  // 0: amplitude 1 everywhere

std::uint32_t canvasWidth = 1000;
std::uint32_t canvasHeight = 1000;
std::uint32_t sourceX = 10;
std::uint32_t sourceY = 10;
render *renderer = nullptr;
float phase = 0;
sine waveField(canvasWidth, canvasHeight);

namespace {
// Made right after the field it is bound to, and alive until the process ends.
const bool rendererMade = (renderer = new render(&waveField), true);

// Every message about a bad wavelength says what the field accepts.
Exception notANumber(const QString &text) {
    return Exception(
        QStringLiteral("'%1' is not a valid number. Type the wavelength in pixels, with "
                       "'.' as the decimal point (for example 50 or 12.5).")
            .arg(QuotedText(text)));
}

Exception tooLarge(const QString &text) {
    return Exception(QStringLiteral("The wavelength '%1' is too large. Type a wavelength in pixels "
                                    "below 3.4e38 (for example 50 or 12.5).")
                         .arg(QuotedText(text)));
}

Exception zero(const QString &text) {
    return Exception(QStringLiteral("The wavelength '%1' is 0 or too close to 0. Type a wavelength "
                                    "in pixels other than 0 (for example 50 or 12.5).")
                         .arg(QuotedText(text)));
}

}  // namespace

float wavelengthFrom(const QString &text) {
    double value = 0;
    // Too large for double or too large for a float: the user sees one fault either way.
    try {
        value = StrToFloat(text);
    } catch (const EOverflow &) {
        throw tooLarge(text);
    } catch (const EConvertError &) {
        throw notANumber(text);
    }
    // Values from here up round to infinity in single precision.
    constexpr double floatOverflow = 0x1.ffffffp+127;
    if (std::fabs(value) >= floatOverflow) {
        throw tooLarge(text);
    }
    const float lambda = float(value);
    if (lambda == 0) {
        throw zero(text);
    }
    return lambda;
}

QImage frameUpdate(const QString &wavelengthText,
                   const std::function<void(const QString &)> &showPhase) {
    phase = float(double(phase) + phaseStep);
    showPhase(FloatToStr(phase));
    const float lambda = wavelengthFrom(wavelengthText);
    waveField.compute(sourceX, sourceY, lambda, fallOff, phase);
    const std::uint8_t *pixels = renderer->convert();
    const auto [width, height] = renderer->getSize();
    return CreateBitmap(width, height, 1, 32, pixels);
}

ErrorPlace errorPlaceFor(const QString &platformName, bool waylandSession) {
    const bool x11 = platformName == QLatin1String("xcb");
    return platformName.startsWith(QLatin1String("wayland")) || (x11 && waylandSession)
               ? ErrorPlace::InMainWindow
               : ErrorPlace::OwnBox;
}

bool inWaylandSession() {
    return qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// How often the running animation makes a frame.
constexpr int frameIntervalMs = 1500;
// Where the window first appears, where the screen has room for it there.
constexpr QPoint windowPosition(221, 112);
// The least of the picture that a window fitted to a small work area still shows; below this the
// window runs over the area instead.
constexpr QSize leastPictureArea(64, 64);
// A phase read-out as wide as they come, which the row below the picture keeps room for.
const QString widestPhase = QStringLiteral("0.0199999995529652");

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent),
      Timer1(new QTimer(this)),
      errorPlace(errorPlaceFor(QGuiApplication::platformName(), inWaylandSession())) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setupUi(this);
    useDesignFont(this);
    for (QLabel *label : {StaticText1, StaticText2}) {
        fitTextToWidth(label);
    }
    // The window is exactly as large as the central area and the menu bar above it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
    designedPictureArea = ScrollBox1->size();
    designedClientArea = centralWidget()->size();
    for (QWidget *control :
         centralWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control != ScrollBox1) {
            designedPlaces.append({control, control->pos()});
        }
    }
    placeOnScreen(this, windowPosition,
                  {pictureAreaRoom(), [this](QSize givenUp) { givePictureAreaUp(givenUp); }});
    ScrollBox1->viewport()->setBackgroundRole(QPalette::Window);
    showPhase(Label1->text());

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(frameIntervalMs);
    // Coarse timers may fire up to 5 % early.
    Timer1->setTimerType(Qt::PreciseTimer);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(New1, &QAction::triggered, this, &TForm1::New1Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
}

QSize TForm1::pictureAreaRoom() const {
    // The controls below the picture stay whole: the phase read-out with room for its widest text.
    int rowEnd = 0;
    for (const QWidget *control :
         {static_cast<QWidget *>(Button1), static_cast<QWidget *>(Edit1),
          static_cast<QWidget *>(StaticText1), static_cast<QWidget *>(StaticText2)}) {
        rowEnd = std::max(rowEnd, control->geometry().right() + 1);
    }
    rowEnd = std::max(rowEnd, Label1->x() + Label1->fontMetrics().horizontalAdvance(widestPhase));
    const int margin = ScrollBox1->x();
    const int widthRoom = std::min(designedPictureArea.width() - leastPictureArea.width(),
                                   designedClientArea.width() - (rowEnd + margin));
    return {std::max(widthRoom, 0), designedPictureArea.height() - leastPictureArea.height()};
}

void TForm1::givePictureAreaUp(QSize givenUp) {
    ScrollBox1->resize(designedPictureArea - givenUp);
    // The row below the picture moves up with the picture area's lower edge.
    for (const auto &[control, place] : designedPlaces) {
        control->move(place.x(), place.y() - givenUp.height());
    }
    centralWidget()->setFixedSize(designedClientArea - givenUp);
    layout()->activate();
}

void TForm1::Button1Click() {
    if (Timer1->isActive()) {
        Timer1->stop();
        Button1->setText(QStringLiteral("Start"));
    } else {
        Timer1->start();
        Button1->setText(QStringLiteral("Stop"));
    }
}

void TForm1::showPhase(const QString &text) {
    Label1->setText(text);
    // The label fits its text, whatever the font's width.
    Label1->adjustSize();
    // Assistive technology reads the label by its name, "Phase", and the value from here.
    Label1->setAccessibleDescription(text);
}

void TForm1::Timer1Timer() {
    const auto showPhase = [this](const QString &text) { this->showPhase(text); };
    // Nothing may leave a handler: an exception thrown through Qt's event loop is undefined.
    try {
        Image1->setPicture(frameUpdate(Edit1->text(), showPhase));
        // The fault the box reports has gone.
        hideError();
    } catch (...) {
        showError(std::current_exception());
    }
}

void TForm1::showError(std::exception_ptr error) noexcept {
    try {
        QString message;
        try {
            std::rethrow_exception(error);
        } catch (const Exception &e) {
            message = e.Message();
        } catch (const std::bad_alloc &) {
            message = QStringLiteral("Not enough memory to make the next frame.");
        } catch (const std::exception &e) {
            message = QString::fromUtf8(e.what());
        } catch (...) {
            message = QStringLiteral("The next frame could not be made.");
        }
        // One box, reused: a bad wavelength fails again at every tick, and a new box each time
        // would bury the window.
        if (!errorMessage) {
            errorMessage = makeErrorBox();
        }
        errorMessage->setText(message);
        if (errorMessage->isVisible()) {
            return;
        }
        errorMessage->show();
        if (errorPanel) {
            errorPanel->show();
            errorPanel->raise();
        } else if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            // Above the program's other windows, the New canvas dialog among them, so that the
            // whole message shows: X11 window managers may stack a window shown without the
            // keyboard below the active one (KWin does). On X11 raising only restacks; on
            // Windows it would also activate the box, which comes on top there anyway.
            errorMessage->raise();
        }
    } catch (...) {
        // Showing the error failed as well, for want of memory; the next tick tries again.
    }
}

QMessageBox *TForm1::makeErrorBox() {
    QMessageBox *box = nullptr;
    if (errorPlace == ErrorPlace::InMainWindow) {
        // A raised panel over the top-left of the picture, below the menu bar, clear of the row
        // of controls wherever the picture area leaves room for it.
        errorPanel = new QFrame(centralWidget());
        errorPanel->setObjectName(QStringLiteral("errorPanel"));
        errorPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        errorPanel->setAutoFillBackground(true);
        auto *panelLayout = new QVBoxLayout(errorPanel);
        panelLayout->setSizeConstraint(QLayout::SetFixedSize);
        box = new QMessageBox(QMessageBox::Critical, windowTitle(), QString(), QMessageBox::Ok,
                              errorPanel);
        // A dialog makes itself a window of its own unless told otherwise, and a message box
        // would block the window it is in.
        box->setWindowFlags(Qt::Widget);
        box->setModal(false);
        panelLayout->addWidget(box);
        // OK, or Escape in the box, hides the box; the panel goes with it.
        connect(box, &QDialog::finished, errorPanel, &QWidget::hide);
        errorPanel->installEventFilter(this);
    } else {
        box = new QMessageBox(QMessageBox::Critical, windowTitle(), QString(), QMessageBox::Ok,
                              this);
        // Modality would make a window of the box in the main window too, so it is set here.
        box->setWindowModality(Qt::NonModal);
        if (QGuiApplication::platformName() == QLatin1String("windows")) {
            // Shown without activation, a box may still be given the keyboard by the system
            // that manages the windows (Wine's window manager does): on Windows it takes none,
            // and is clicked. It goes by itself at the next good frame.
            box->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        }
    }
    box->setObjectName(QStringLiteral("errorMessage"));
    // The user is probably typing the correction into the wavelength field: the box must not
    // take the keyboard from it.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    // The message quotes what the user typed: it is shown as typed, never read as markup that
    // could load files or images.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void TForm1::hideError() {
    if (errorPanel) {
        errorPanel->hide();
    } else if (errorMessage) {
        errorMessage->hide();
    }
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    // The panel takes its size from the box once that is laid out, and its place from its size.
    if (watched == errorPanel && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        const QRect picture = ScrollBox1->geometry();
        const int margin = ScrollBox1->x();
        const int bottom = std::max(picture.top(), picture.bottom() + 1 - errorPanel->height());
        errorPanel->move(picture.left() + margin, std::min(picture.top() + margin, bottom));
    }
    return QMainWindow::eventFilter(watched, event);
}

// Ends the event loop at once rather than calling exit() from inside it: main then returns 0 with
// the windows and the application torn down in order, where exit() would run static destructors
// under a live QApplication.
void TForm1::Exit1Click() { QCoreApplication::exit(0); }

void TForm1::New1Click() {
    // Shown already, it may lie behind other windows, minimised or shaded: it comes back as it
    // was first shown, in front, with the keyboard.
    bringBack(Form2);
}

void TForm1::closeEvent(QCloseEvent *event) {
    // The main window's end is the program's end, whatever other window is still shown.
    event->accept();
    QCoreApplication::exit(0);
}
