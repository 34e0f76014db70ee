#pragma once

#include <QScrollArea>

class QFocusFrame;

// A scroll area without a border of its own that still shows when it has the keyboard: the style's
// focus frame is drawn around it then, in the margin outside it. Besides the keys every scroll
// area answers to (arrows, Page Up, Page Down), Home and End scroll to the top and the bottom, and
// with Ctrl to the top-left and the bottom-right corner.
class ScrollBox : public QScrollArea {
    Q_OBJECT

public:
    explicit ScrollBox(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QFocusFrame *focusFrame;
};
