// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DataFiles.h"

#include <QFile>

namespace quellmark {

LineBlock readDataFile(const QString& path, qsizetype maxLines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readLineBlock(file, maxLines);
}

} // namespace quellmark
