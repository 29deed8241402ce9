// The size the main window opens with on a given screen.
#pragma once

#include <QRect>
#include <QSize>

// `wanted` where it fits into `available` together with the window frame (`frame`: what the
// frame adds to the window's size), otherwise as much of it as fits.
QSize fittedWindowSize(const QSize& wanted, const QRect& available, const QSize& frame);

// The top-left corner that centres a frame of `frameSize` on `available`, moved so that the
// frame's top-left corner (its title bar and menus) stays on the screen.
QPoint centredTopLeft(const QSize& frameSize, const QRect& available);

// Where a shown window goes when its frame `frame` (the window manager's, now known) does not
// lie inside `available`: the client area `window` shrunk by what the frame adds, down to
// `wanted` at most, and centred. `window` unchanged when the frame lies inside.
QRect refittedGeometry(const QRect& window, const QRect& frame, const QRect& available,
                       const QSize& wanted);
