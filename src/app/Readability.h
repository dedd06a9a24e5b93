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
QColor readableAgainst(const QColor& wanted, const QColor& other, double least);

} // namespace quellmark
