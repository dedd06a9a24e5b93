#pragma once

#include <QByteArrayView>
#include <QString>

namespace quellmark {

// Replaces the file at `path` with `bytes`, mode 0600, or leaves it exactly as it was: the bytes go
// to a temporary file beside it, which takes the old file's place only once it is complete and on
// the disk. False when anything failed.
bool writeFileAtomically(const QString& path, QByteArrayView bytes);

} // namespace quellmark
