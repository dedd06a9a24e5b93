// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace quellmark::testing {

// Stands in for the desktop's handler of every scheme a test may hand to QDesktopServices, so
// that what would have opened is recorded and no browser or file manager ever starts.
class UrlRecorder final : public QObject {
    Q_OBJECT
public:
    // Schemes the program's shell service could pass on if it let anything through.
    static QStringList everySchemeUnderTest();

    explicit UrlRecorder(QStringList schemes = everySchemeUnderTest());
    ~UrlRecorder() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url);

private:
    QStringList m_schemes;
};

} // namespace quellmark::testing
