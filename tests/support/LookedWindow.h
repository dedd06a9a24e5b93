// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/FormFixture.h"

#include <QMetaType>
#include <QPalette>
#include <memory>

namespace quellmark::testing {

// The desktop's own palette (Qt's light one on the offscreen platform; a KDE colour scheme when
// run under Qt's KDE platform theme), and KDE's Breeze Dark set on the application.
enum class Look { Desktop, Dark };

// The window as a program started on a desktop of one look draws it: built with the shipped data
// files after that look's palette is set on the application, and kept while the look stays.
class LookedWindow final {
public:
    // Takes the desktop's palette as it is now, so build it once the application is there.
    LookedWindow();
    ~LookedWindow();

    const QPalette& desktopPalette() const { return m_desktopPalette; }
    QPalette palette(Look look) const;
    // The window in that look; `built` says whether it was built just now.
    Form1& in(Look look, bool* built = nullptr);

private:
    QPalette m_desktopPalette;
    std::unique_ptr<FormFixture> m_fixture;
    Look m_look = Look::Desktop;
};

} // namespace quellmark::testing

Q_DECLARE_METATYPE(quellmark::testing::Look)
