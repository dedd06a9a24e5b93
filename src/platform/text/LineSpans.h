// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/LargeBuffer.h"

#include <QByteArrayView>
#include <QIODevice>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace quellmark {

// Lines by the rule of the classic "Line Input" statement, which every data file and bundle file
// we read was written for: a line ends at a CR, an LF right after that CR belongs to the line end,
// an LF anywhere else is an ordinary character, and the end of the data ends the last line. The end
// of the data is tested before each line, so a final CR LF yields no extra empty line.

struct LineEnd {
    qsizetype length; // of the line, without its end
    qsizetype next;   // where the next line starts
};

// The end of the line that starts at `pos` (< bytes.size()), looking for its CR from `scanFrom`
// on (a caller that already scanned part of the line need not scan it again). Empty while the end
// is not in sight: no CR yet, or a CR as the last byte, whose LF may still come; once `complete`
// says no more bytes will come, the data's end ends the line.
std::optional<LineEnd> findLineEnd(QByteArrayView bytes, qsizetype pos, qsizetype scanFrom,
                                   bool complete);

// The line of a whole text in memory that starts at `pos`; `pos` moves past the line's end. Call
// only while pos < bytes.size().
QByteArrayView nextLine(QByteArrayView bytes, qsizetype& pos);

// Where a line lies in a block of bytes. Eight bytes a line, so that a list can keep a file's
// lines as they were read.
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
