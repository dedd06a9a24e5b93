// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the protected seeds of the open target's corpus; run it again after a change to the
// protected format:  fuzz_make_seeds fuzz/corpus/bundle_open

#include "FuzzEntries.h"

#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const std::pair<const char*, QByteArray> seeds[] = {
        {"protected-three-entries.bin", "A\r\nB\xACu\xACp\r\nC\r\n"},
        {"protected-empty-text.bin", ""},
        {"protected-blank-and-lone-lf.bin", "A\r\n\r\n\nB\nC\r\nlast"},
    };
    for (const auto& [name, text] : seeds) {
        const QByteArray bytes = quellmark::fuzz::protectWithTestKey(text);
        QFile file(folder.filePath(QLatin1String(name)));
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) ||
            file.write(bytes) != bytes.size())
            return 1;
    }
    return 0;
}
