// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

namespace quellmark {

// WCAG 2 relative luminance (0 for black, 1 for white) and contrast ratio (1 to 21).
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& first, const QColor& second);

// The colour as asked for when it reads at least `least` against `other`; otherwise the nearest
// shade of it, towards black or white (whichever lies further from `other`), that does. Works
// both ways: a text colour against its background, or a background against its text.
// `reach` is how far from `other` towards the colour the text's pixels get, for strokes thinner
// than a pixel: such text reads as the blend, not as the colour it is drawn in.
QColor readableAgainst(const QColor& wanted, const QColor& other, double least, double reach = 1.0);

} // namespace quellmark
