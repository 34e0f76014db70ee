#pragma once

#include <QScrollArea>

class FocusRing;

// A scroll area without a border of its own that still shows when it has the keyboard: a ring in
// the palette's highlight colour is drawn around it then, in the margin outside it, so that it
// covers no pixel of what it shows and stands out against any grey. Besides the keys every scroll
// area answers to (arrows, Page Up, Page Down), Home and End scroll to the top and the bottom, and
// with Ctrl to the top-left and the bottom-right corner.
class ScrollBox : public QScrollArea {
    Q_OBJECT

public:
    explicit ScrollBox(QWidget *parent = nullptr);

    // How far the ring reaches out from the area's edge.
    static constexpr int focusRingWidth = 2;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeFocusRing();

    FocusRing *focusRing = nullptr;  // made the first time the area takes the keyboard
};
