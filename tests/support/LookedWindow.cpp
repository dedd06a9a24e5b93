// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LookedWindow.h"

#include "support/DarkPalette.h"

#include <QApplication>

namespace quellmark::testing {

// Keeps at most one fixture, reusing its window while the look stays the same and replacing it
// when the look changes.
LookedWindow::LookedWindow()
    : m_desktopPalette(QApplication::palette()) {}

LookedWindow::~LookedWindow() = default;

QPalette LookedWindow::palette(Look look) const {
    return look == Look::Desktop ? m_desktopPalette : darkDesktopPalette();
}

Form1& LookedWindow::in(Look look, bool* built) {
    const bool build = !m_fixture || m_look != look;
    if (built)
        *built = build;
    if (!build)
        return m_fixture->form();
    // The old window goes first, so the palette change never reaches it; references to it end
    // here.
    m_fixture.reset();
    QApplication::setPalette(palette(look));
    m_look = look;
    m_fixture = std::make_unique<FormFixture>();
    m_fixture->copyShippedData();
    return m_fixture->open();
}

} // namespace quellmark::testing
