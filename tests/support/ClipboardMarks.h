// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <optional>

namespace quellmark::testing {

struct ExpectedMark {
    QString format;
    // Nothing where the format's presence alone says it.
    std::optional<QByteArray> value;
};

// The marks a copied password carries beside its text, in the order offered, as this system's
// clipboard managers read them. Spelt out here, not taken from the program, so that a mark
// misspelt, missing or of the wrong value fails.
const QList<ExpectedMark>& expectedSecretMarks();

// The copy's own token, which tells one copy from another.
inline const QString kCopyTokenFormat = QStringLiteral("application/x-quellmark-copy-token");

// Puts the marks on `data`, as another program that serves a copied password again offers them.
inline void addSecretMarks(QMimeData& data) {
    for (const ExpectedMark& mark : expectedSecretMarks())
        data.setData(mark.format, mark.value.value_or(QByteArrayLiteral("1")));
}

// Whether `data` holds every mark, each with its value; empty when so, else the mark at fault.
inline QString missingSecretMark(const QMimeData& data) {
    for (const ExpectedMark& mark : expectedSecretMarks()) {
        if (!data.hasFormat(mark.format) || (mark.value && data.data(mark.format) != *mark.value))
            return mark.format;
    }
    return {};
}

// Every format of a copied password, in the order offered: its text, the marks, the token.
inline QStringList secretCopyFormats() {
    QStringList formats{QStringLiteral("text/plain")};
    for (const ExpectedMark& mark : expectedSecretMarks())
        formats << mark.format;
    return formats << kCopyTokenFormat;
}

} // namespace quellmark::testing
