// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/UrlRecorder.h"

#include <QDesktopServices>

namespace quellmark::testing {

// Catches addresses opened through QDesktopServices by registering itself as the handler of each
// given scheme for as long as it lives.
QStringList UrlRecorder::everySchemeUnderTest() {
    return {QStringLiteral("http"),       QStringLiteral("https"),  QStringLiteral("file"),
            QStringLiteral("ftp"),        QStringLiteral("mailto"), QStringLiteral("data"),
            QStringLiteral("javascript"), QStringLiteral("about"),  QStringLiteral("smb")};
}

UrlRecorder::UrlRecorder(QStringList schemes)
    : m_schemes(std::move(schemes)) {
    // The parameter has been moved from, so the member is walked. Qt calls the handler by name, so
    // "open" must match the method below.
    for (const QString& scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlRecorder::~UrlRecorder() {
    for (const QString& scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlRecorder::open(const QUrl& url) {
    opened << url;
}

} // namespace quellmark::testing
