#pragma once

#include <QByteArray>
#include <QIODevice>
#include <vector>

namespace quellmark {

// Where each line of a block of bytes lies, by the same rule as LineInput.
struct LineSpan {
    qsizetype offset;
    qsizetype length;
};

struct LineBlock {
    QByteArray bytes;
    std::vector<LineSpan> lines;
    bool failed = false; // the device failed in mid-read; the lines before stay valid
};

// Reads at most maxLines lines from the device in one block, without a separate allocation per
// line: filling a long list this way costs little more than reading the file.
LineBlock readLineBlock(QIODevice& device, qsizetype maxLines);

} // namespace quellmark
