/*
 * Gives a borderless scroll area a highlight-coloured focus ring and Home/End scrolling. The ring
 * is a sibling widget made on the area's first focus-in. It is shown and raised on focus-in,
 * hidden on focus-out, and refitted on every move or resize.
 */
#include "platform/ScrollBox.h"

#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>

// The ring: a sibling of the area, just larger than it and shaped to the band outside it, so that
// it neither paints over the area nor takes its clicks.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget *parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    void surround(const QRect &area) {
        const int width = ScrollBox::focusRingWidth;
        setGeometry(area.adjusted(-width, -width, width, width));
        // The mask keeps only the outer band. For a 100x50 area the ring is 104x54, and its 100x50
        // hole lies exactly over the area.
        setMask(QRegion(rect()) - QRegion(rect().adjusted(width, width, -width, -width)));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
    }
};

ScrollBox::ScrollBox(QWidget *parent) : QScrollArea(parent) {}

void ScrollBox::keyPressEvent(QKeyEvent *event) {
    // The keypad flag is dropped so that keypad Home and End act like the main keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool home = event->key() == Qt::Key_Home;
    // Other keys, and Home or End with Shift or Alt, keep the default handling.
    if ((!home && event->key() != Qt::Key_End) ||
        (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier)) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    const auto to = home ? QAbstractSlider::SliderToMinimum : QAbstractSlider::SliderToMaximum;
    verticalScrollBar()->triggerAction(to);
    if (modifiers == Qt::ControlModifier) {
        horizontalScrollBar()->triggerAction(to);
    }
    event->accept();
}

void ScrollBox::focusInEvent(QFocusEvent *event) {
    // The ring needs the area's parent to be its sibling. An area with no parent gets no ring.
    if (focusRing == nullptr && parentWidget() != nullptr) {
        focusRing = new FocusRing(parentWidget());
    }
    if (focusRing != nullptr) {
        placeFocusRing();
        focusRing->show();
        // Raising keeps the ring above siblings that would otherwise cover its band.
        focusRing->raise();
    }
    QScrollArea::focusInEvent(event);
}

void ScrollBox::focusOutEvent(QFocusEvent *event) {
    if (focusRing != nullptr) {
        focusRing->hide();
    }
    QScrollArea::focusOutEvent(event);
}

// The ring follows the area when the window is fitted to a smaller screen.
void ScrollBox::moveEvent(QMoveEvent *event) {
    placeFocusRing();
    QScrollArea::moveEvent(event);
}

void ScrollBox::resizeEvent(QResizeEvent *event) {
    placeFocusRing();
    QScrollArea::resizeEvent(event);
}

void ScrollBox::placeFocusRing() {
    if (focusRing != nullptr) {
        // The area's geometry is in its parent's coordinates, which the ring shares as a sibling.
        focusRing->surround(geometry());
    }
}
