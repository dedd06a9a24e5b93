// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Contrast.h"

#include <QHash>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace quellmark::testing {

namespace {

// Measures how readable drawn text is from the pixels of a picture. The linear() helper undoes the
// sRGB curve for one channel from 0 to 255, relativeLuminance() weighs the three channels, and
// contrastRatio() compares two colours. On top of these, readInk() counts the colours of an area,
// takes the commonest as background and picks the ink by its distance in luminance.
double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(QRgb colour) {
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

double contrastRatio(QRgb first, QRgb second) {
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    // The lighter colour always goes on top, so the order of the arguments does not matter. White
    // on black gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Rounds up: 2600 pixels give 5.2 and so 6, while 1000 give 2 and are raised to the minimum of 3.
int inkShare(int pixels) {
    return std::max(3, int(std::ceil(pixels * 0.002)));
}

InkReading readInk(const QImage& picture, const QRect& area, const QList<QRect>& excluded) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // Clipped to the picture so that no pixel outside it is asked for; an area wholly outside
    // leaves nothing to read.
    const QRect inside = area & image.rect();
    const auto read = [&](auto&& visit) {
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QPoint at(x, y);
                if (std::none_of(excluded.begin(), excluded.end(),
                                 [&](const QRect& over) { return over.contains(at); }))
                    visit(image.pixel(at));
            }
        }
    };

    InkReading reading;
    QHash<QRgb, int> counts;
    read([&](QRgb pixel) {
        // The mask drops the alpha byte, so a colour is counted by its red, green and blue alone.
        ++counts[pixel & RGB_MASK];
        ++reading.pixels;
    });
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            reading.background = it.key();
        }
    }
    // The colours from the furthest inwards, until enough pixels have been passed.
    const double ground = relativeLuminance(reading.background);
    QList<QRgb> colours;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        colours << it.key();
    const auto distance = [ground](QRgb colour) {
        return std::abs(relativeLuminance(colour) - ground);
    };
    std::sort(colours.begin(), colours.end(),
              [&](QRgb a, QRgb b) { return distance(a) > distance(b); });
    reading.ink = reading.background;
    const int needed = inkShare(reading.pixels);
    int passed = 0;
    // With 1000 pixels 3 are needed: if the furthest colour has 2 pixels and the next 40, the sum
    // goes 2, then 42, and the second is the ink.
    for (const QRgb colour : colours) {
        passed += counts.value(colour);
        reading.ink = colour;
        if (passed >= needed)
            break;
    }
    reading.contrast = contrastRatio(reading.ink, reading.background);
    return reading;
}

QRect devicePixelsIn(const QWidget& window, const QWidget& widget, const QRect& local) {
    const qreal ratio = window.devicePixelRatioF();
    const QRectF logical(widget.mapTo(&window, local.topLeft()), local.size());
    // Rounded outwards to whole pixels: at ratio 1.25 a span from 10 to 31 becomes 12.5 to 38.75
    // and is read from 12 to 39.
    return QRectF(logical.left() * ratio, logical.top() * ratio, logical.width() * ratio,
                  logical.height() * ratio)
        .toAlignedRect();
}

} // namespace quellmark::testing
