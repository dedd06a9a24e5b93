// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DesktopFormFixture.h"

#include "support/FormControls.h"

#include <QAction>
#include <QTest>

namespace quellmark::testing {

// Opens a Form1 on the inner FormFixture's folder, joining that fixture's recorders with this
// one's shell and clipboard. The opener is declared before the shell, which takes its program, and
// the form last, so it goes before the services it was built with.
DesktopFormFixture::DesktopFormFixture(StandInOpener::Ending opening)
    : opener(opening)
    , shell(opener.program()) {}

DesktopFormFixture::~DesktopFormFixture() {
    if (m_form)
        controlsOf(*m_form).mnuQuit->trigger();
}

void DesktopFormFixture::writeFile(const QString& name, const QByteArray& bytes) const {
    m_folder.writeFile(name, bytes);
}

Form1& DesktopFormFixture::open() {
    Services services{m_folder.messages, m_folder.fileDialogs, shell, clipboard, m_folder.keys};
    if (passwordLifetime)
        services.passwordLifetime = *passwordLifetime;
    // On a second call the new window is built before the previous one is destroyed.
    m_form = std::make_unique<Form1>(m_folder.folder(), services);
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qFatal("window not exposed");
    return *m_form;
}

} // namespace quellmark::testing
