// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>

namespace quellmark::testing {

// WCAG 2 relative luminance of an sRGB colour, and the contrast ratio of two colours (1 to 21).
double relativeLuminance(QRgb colour);
double contrastRatio(QRgb first, QRgb second);

// The text in an area of a rendered picture, read from its pixels: the background is the most
// common colour, the ink the colour that a small share of the area's pixels (0.2 %, at least 3)
// reach in luminance away from it. Anti-aliased edges never reach the full ink colour, so the far
// end rather than an average stands for the text; but the thin strokes of a small serif reach it
// in only a handful of pixels, and a handful of pixels is not what a reader sees.
struct InkReading {
    QRgb background = 0;
    QRgb ink = 0;
    double contrast = 1.0;
    int pixels = 0; // how many pixels were read
};

// How many pixels of an area of `pixels` must reach a colour for it to count as the ink.
int inkShare(int pixels);

// area and excluded are in the picture's own (device) pixels; pixels inside an excluded rectangle
// (something drawn over the text) are not read.
InkReading readInk(const QImage& picture, const QRect& area, const QList<QRect>& excluded = {});

// A widget's rectangle in device pixels of a grab of window (which must be an ancestor).
QRect devicePixelsIn(const QWidget& window, const QWidget& widget, const QRect& local);

} // namespace quellmark::testing
