// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Expected.h"
#include "platform/files/FileFailure.h"

#include <QByteArrayView>
#include <QString>

namespace quellmark {

// Replaces the file at `path` with `bytes`, readable and writable by its owner alone (mode 0600; on
// Windows an access list for the user alone), or leaves it exactly as it was: the bytes go to a
// temporary file beside it, which takes the old file's place only once it is complete and on the
// disk. Only the last step, making the rename itself last, can fail with the file replaced, and
// the failure says so.
Expected<Done, FileFailure> writeFileAtomically(const QString& path, QByteArrayView bytes);

} // namespace quellmark
