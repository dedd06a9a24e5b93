// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FormFixture.h"

#include "app/DataFiles.h"
#include "support/FormControls.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

namespace quellmark::testing {

// Fills a temporary program folder and opens a real Form1 on it, wired to the recorders held here.
// Data files must be written before the window is opened, as it loads them then. The form is the
// last member, so it is destroyed before the recorders and the folder.
FormFixture::FormFixture() = default;

FormFixture::~FormFixture() {
    if (m_form) {
        // Let the window go the way the program lets it go: through its Quit, which a request
        // still waiting refuses, as it refuses the user's.
        controlsOf(*m_form).mnuQuit->trigger();
    }
}

// WriteOnly alone truncates in Qt, so a file of the same name is replaced.
void FormFixture::writeFile(const QString& name, const QByteArray& bytes) const {
    QFile file(QDir(folder()).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(file.fileName()));
}

void FormFixture::copyShippedData() const {
    QList<const char*> names(std::begin(kDataFiles), std::end(kDataFiles));
    names << "index.html";
    for (const char* name : names) {
        QFile source(QDir(QStringLiteral(QUELLMARK_SOURCE_DATA_DIR)).filePath(QLatin1String(name)));
        if (!source.open(QIODevice::ReadOnly))
            qFatal("missing shipped data file %s", name);
        writeFile(QLatin1String(name), source.readAll());
    }
}

Form1& FormFixture::open() {
    return openIn(folder());
}

Form1& FormFixture::openIn(const QString& programFolder) {
    Services services{messages, fileDialogs, shell, clipboard, keys};
    // When unset, the default in Services stands.
    if (passwordLifetime)
        services.passwordLifetime = *passwordLifetime;
    // Opening again replaces the earlier window without its Quit, which only the destructor
    // triggers.
    m_form = std::make_unique<Form1>(programFolder, services);
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qFatal("window not exposed");
    return *m_form;
}

} // namespace quellmark::testing
