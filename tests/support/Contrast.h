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
// common colour, the ink the pixel furthest from it in luminance. Anti-aliased edges never reach
// the full ink colour, so the extreme pixel rather than an average stands for the text.
struct InkReading {
    QRgb background = 0;
    QRgb ink = 0;
    double contrast = 1.0;
    int pixels = 0; // how many pixels were read
};

// area and excluded are in the picture's own (device) pixels; pixels inside an excluded rectangle
// (something drawn over the text) are not read.
InkReading readInk(const QImage& picture, const QRect& area, const QList<QRect>& excluded = {});

// A widget's rectangle in device pixels of a grab of window (which must be an ancestor).
QRect devicePixelsIn(const QWidget& window, const QWidget& widget, const QRect& local);

} // namespace quellmark::testing
