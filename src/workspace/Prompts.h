// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quellmark {

// The workspace handlers' messages, word for word, in one place: the twin handlers of both
// workspaces and their tests say exactly the same words.
inline const QString kListEmpty = QStringLiteral("List empty!");
inline const QString kFiveEntriesAdded =
    QStringLiteral("Five entries added! Delete one and click 'Add' button again!");
inline const QString kNoUsername = QStringLiteral("No username!");
inline const QString kNoPassword = QStringLiteral("No password!");
inline const QString kSeparatorInDetails =
    QStringLiteral("Username and password cannot contain '\u00AC'!");
inline const QString kDetailsAdded = QStringLiteral("Details added!");

} // namespace quellmark
