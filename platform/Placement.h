#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QString;
class QWidget;

// The top-left corner for a window of frameSize, frame included, wanted at designed: designed
// itself where the whole window fits in available there, otherwise the nearest place where it
// does (available's top-left corner for a window larger than available).
QPoint placeWithin(const QRect &available, QSize frameSize, QPoint designed);

// How much smaller than designedSize a window with frame around it is made to fit in available:
// nothing where it fits, otherwise what it runs over by, but no more than room in either
// direction (a window that cannot give up enough runs over, and placeWithin keeps its top-left
// corner on the area).
QSize shrinkToFit(const QRect &available, QMargins frame, QSize designedSize, QSize room);

// The work area a screen reports, in the window's own pixels. GNOME's compositor lays its outputs
// out in device pixels, unless its fractional scaling is on, and gives Wayland clients that size
// as the output's logical one while it shows their windows magnified by the output's ratio: there
// the reported area is divided by the ratio. Elsewhere the area is in the window's pixels already.
// platform is the platform plugin's name, desktops the session's desktop list (colon-separated).
QRect workAreaInWindowPixels(const QRect &reported, double ratio, const QString &platform,
                             const QString &desktops);

// What a window may give up of its designed size to fit a small work area: at most room, handed
// to shrink, which makes the window that much smaller than designed (an empty size gives all back).
struct Shrinkable {
    QSize room;
    std::function<void(QSize)> shrink;
};

// Keeps a window on the work area of its screen (the screen less the panels that the window
// manager reports): at its designed size and place where it fits, otherwise made smaller through
// shrinkable and moved as little as keeps it there. The window manager's frame is known only once
// it has framed the window, so until then a typical frame stands in, and the window is fitted
// again with the real one. Later the window follows its screen's work area: a panel that comes or
// goes, another screen, another scale; the place is then the user's, except to keep the window on
// the area when that shrinks. Where the platform does not let a window place itself (Wayland), only
// the size has an effect.
void placeOnScreen(QWidget *window, QPoint designed, Shrinkable shrinkable = {});
