// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DarkPalette.h"

namespace quellmark::testing {

// Builds a fixed dark palette from a few base colours, first for all colour groups and then with
// its own values for disabled widgets.
QPalette darkDesktopPalette() {
    const QColor window(49, 54, 59), view(35, 38, 41), text(239, 240, 241);
    const QColor disabledText(98, 102, 106), highlight(61, 174, 233);
    // The arguments are, in order, window text, button, light, dark, mid, text, bright text, base
    // and window.
    QPalette palette(text, window, window.lighter(130), window.darker(150), window.darker(120),
                     text, text, view, window);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, text);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Link, QColor(41, 128, 185));
    // These must follow the calls above, since setColor() without a group writes the disabled
    // group as well.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, window.lighter(120));
    return palette;
}

} // namespace quellmark::testing
