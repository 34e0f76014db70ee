#include "platform/ScrollBox.h"

#include <QFocusFrame>
#include <QKeyEvent>
#include <QScrollBar>

ScrollBox::ScrollBox(QWidget *parent) : QScrollArea(parent), focusFrame(new QFocusFrame(this)) {
    focusFrame->hide();
}

void ScrollBox::keyPressEvent(QKeyEvent *event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool home = event->key() == Qt::Key_Home;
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

// The frame follows the keyboard; the frame widget itself sits in the parent, around this one.
void ScrollBox::focusInEvent(QFocusEvent *event) {
    focusFrame->setWidget(this);
    QScrollArea::focusInEvent(event);
}

void ScrollBox::focusOutEvent(QFocusEvent *event) {
    focusFrame->setWidget(nullptr);
    QScrollArea::focusOutEvent(event);
}
