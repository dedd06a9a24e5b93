#pragma once

#include "platform/LargeBuffer.h"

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

// Reads at most maxLines lines from the device in one block, without a separate allocation per
// line: filling a long list this way costs little more than reading the file.
LineBlock readLineBlock(QIODevice& device, qsizetype maxLines);

} // namespace quellmark
