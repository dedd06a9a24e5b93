// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/CommonDialog.h"

#include <QStringList>

namespace quellmark {

// Remembers the filter, folder and file name between dialogs and passes them to the file dialog
// service as one request. A confirmed choice is written back to FileName, which the next request
// offers again, while a cancelled dialog leaves the fields alone. The filter is translated into
// Qt's form for each request.
CommonDialog::CommonDialog(FileDialogService& service)
    : m_service(service) {}

FileDialogRequest CommonDialog::request() const {
    return FileDialogRequest{qtNameFilter(Filter), InitDir, FileName};
}

bool CommonDialog::ShowOpen() {
    FileDialogRequest open = request();
    // A file saved under a name without the offered ending must still be found.
    open.filter += QStringLiteral(";;All files (*)");
    const std::optional<QString> chosen = m_service.getOpenFileName(open);
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}

bool CommonDialog::ShowSave() {
    const std::optional<QString> chosen = m_service.getSaveFileName(request());
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}

QString qtNameFilter(const QString& classicFilter) {
    const QStringList parts = classicFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs, so a description left without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts.at(i);
        const QString patterns =
            QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        // "Text|*.txt;*.md" gives "Text (*.txt *.md)"; a description that already contains the
        // patterns is kept.
        filters << (description.contains(patterns)
                        ? description
                        : QStringLiteral("%1 (%2)").arg(description, patterns));
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace quellmark
