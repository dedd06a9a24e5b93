// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace quellmark {

// How much of an entry a list row draws and reads out to assistive technology. Laying out text
// costs in proportion to its length, and a bundle line may run to 64 MiB, so a row never lays
// out, masks or hands over more than this; the entry itself stays whole in the list.
//
// Enough to overfill any list: the widest list box is 321 pixels wide and the narrowest character
// a bundle can hold ("'", "i", "l") nearly 3 pixels in its font, so some 115 of them reach past
// the edge; the rest is room for a narrower font standing in, and even hair spaces, one pixel
// each, fill the list. Scaling changes both alike.
inline constexpr qsizetype kRowCharacters = 1024;

// Shown where a row stops short of its entry. Past the list's edge for every row with visible
// characters; it shows only where a long run of characters that take no width (soft hyphens,
// joiners) is cut.
inline constexpr QChar kRowEllipsis{0x2026};

struct RowHead {
    QStringView text; // the first kRowCharacters characters at most, never half a surrogate pair
    bool cut = false; // the entry goes on past them
};

// The start of `entry` that a row shows. Given only the first kRowCharacters + 1 characters of
// a longer entry, it answers as for the whole entry.
RowHead rowHeadOf(QStringView entry);

// The row's head as it stands, with an ellipsis where the entry goes on.
QString elidedRow(QStringView entry);

} // namespace quellmark
