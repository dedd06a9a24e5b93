// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>

namespace quellmark::testing {

// KDE's Breeze Dark, as Qt's KDE platform theme hands it to an application: dark faces, light
// text, and disabled text at a third of the way from the face to the text.
QPalette darkDesktopPalette();

} // namespace quellmark::testing
