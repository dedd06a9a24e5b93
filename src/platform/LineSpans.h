#pragma once

#include "platform/LargeBuffer.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QtGlobal>
#include <vector>

namespace quellmark {

// Where a line lies in a block of bytes, by the same rule as LineInput. Eight bytes a line, so
// that a list can keep a file's lines as they were read.
struct LineSpan {
    quint32 offset;
    quint32 length;
};

struct LineBlock {
    LargeBuffer bytes;
    std::vector<LineSpan> lines;
    // The device failed in mid-read, or the block reached the most one block can address; the
    // lines before stay valid.
    bool failed = false;
};

// The most bytes one block holds: every offset and length fits in a LineSpan, with the largest
// value left over as a marker for the list model.
inline constexpr std::size_t kMaxLineBlockBytes = 0xFFFFFFFE;

// The line of a whole text in memory that starts at `pos`, by the same rule; `pos` moves past the
// line's end. Call only while pos < bytes.size(), which is the rule's own end-of-file test: a text
// that ends in CR LF yields no extra empty line.
QByteArrayView nextLine(QByteArrayView bytes, qsizetype& pos);

// Reads at most maxLines lines from the device in one block, without a separate allocation per
// line: filling a long list this way costs little more than reading the file.
LineBlock readLineBlock(QIODevice& device, qsizetype maxLines);

} // namespace quellmark
