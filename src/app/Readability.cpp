// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Readability.h"

#include <algorithm>
#include <cmath>

namespace quellmark {
namespace {

// Measures how well two colours read against each other and shifts one until it does. Each channel
// is made linear and weighted into a luminance, and two luminances give a ratio. readableAgainst
// tests blends from the wanted colour towards black or white against that ratio.
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor mix(const QColor& from, const QColor& to, double share) {
    // Channels are rounded, not cut: from 200 to 101 at share 0.25 gives 175.25, so 175. The
    // result is opaque whatever alpha went in.
    const auto channel = [share](int a, int b) {
        return int(std::lround(a + (b - a) * share));
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

} // namespace

double relativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& first, const QColor& second) {
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableAgainst(const QColor& wanted, const QColor& other, double least, double reach) {
    const auto reads = [&](const QColor& colour) {
        return contrastRatio(mix(other, colour, reach), other) >= least;
    };
    if (reads(wanted))
        return wanted;
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const QColor extreme =
        contrastRatio(black, other) >= contrastRatio(white, other) ? black : white;
    // Small steps keep the hue: a dark grey stays grey, a blue on a dark face becomes a light blue.
    constexpr int kSteps = 64;
    // Step 0 was tried above and step 64 is `extreme`, returned untested: a `least` of 21 against
    // mid grey is beyond every shade.
    for (int step = 1; step < kSteps; ++step) {
        const QColor shade = mix(wanted, extreme, double(step) / kSteps);
        if (reads(shade))
            return shade;
    }
    return extreme;
}

} // namespace quellmark
