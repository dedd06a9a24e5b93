// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Expected.h"

#include <QByteArrayView>
#include <QString>

namespace quellmark {

// Replaces the file at `path` with `bytes`, mode 0600, or leaves it exactly as it was: the bytes go
// to a temporary file beside it, which takes the old file's place only once it is complete and on
// the disk. A failure carries the system's own words for it.
Expected<Done, QString> writeFileAtomically(const QString& path, QByteArrayView bytes);

} // namespace quellmark
