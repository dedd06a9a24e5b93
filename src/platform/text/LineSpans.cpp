// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/LineSpans.h"

#include <cstring>

namespace quellmark {
namespace {
// A file is read whole in one go up to this size, and block by block beyond it.
constexpr qint64 kWholeReadLimit = 64 * 1024 * 1024;
constexpr std::size_t kSmallRead = 16 * 1024;
} // namespace

std::optional<LineEnd> findLineEnd(QByteArrayView bytes, qsizetype pos, qsizetype scanFrom,
                                   bool complete) {
    const qsizetype cr = bytes.indexOf('\r', std::max(pos, scanFrom));
    if (cr < 0 || (cr + 1 == bytes.size() && !complete)) {
        if (!complete)
            return std::nullopt;
        return LineEnd{bytes.size() - pos, bytes.size()};
    }
    const qsizetype afterCr = cr + 1;
    const bool lf = afterCr < bytes.size() && bytes[afterCr] == '\n';
    return LineEnd{cr - pos, lf ? afterCr + 1 : afterCr};
}

QByteArrayView nextLine(QByteArrayView bytes, qsizetype& pos) {
    const LineEnd end = *findLineEnd(bytes, pos, pos, true);
    const QByteArrayView line = bytes.sliced(pos, end.length);
    pos = end.next;
    return line;
}

LineBlock readLineBlock(QIODevice& device, qsizetype maxLines) {
    LineBlock block;
    if (maxLines <= 0)
        return block;
    const qint64 expected =
        device.isSequential() ? 0 : qMin(device.size() - device.pos(), kWholeReadLimit);
    if (expected > 0) {
        if (!block.bytes.reserve(std::size_t(expected))) {
            block.failed = true;
            return block;
        }
        // Room for every line up front: a catalogue line is rarely shorter than 32 bytes.
        block.lines.reserve(std::size_t(qMin<qint64>(maxLines, expected / 32 + 1)));
    }

    LargeBuffer& bytes = block.bytes;
    std::size_t lineStart = 0;
    std::size_t scanFrom = 0;
    bool deviceDone = false;
    while (qsizetype(block.lines.size()) < maxLines) {
        const std::size_t size = bytes.size();
        if (lineStart < size) {
            const QByteArrayView view(bytes.data(), qsizetype(size));
            if (const std::optional<LineEnd> end =
                    findLineEnd(view, qsizetype(lineStart), qsizetype(scanFrom), deviceDone)) {
                block.lines.push_back({quint32(lineStart), quint32(end->length)});
                lineStart = std::size_t(end->next);
                scanFrom = lineStart;
                continue;
            }
            // Up to here the line holds no CR but perhaps its last byte, whose LF may follow.
            scanFrom = size - 1;
        }
        if (deviceDone)
            break;
        if (size >= kMaxLineBlockBytes) {
            block.failed = true;
            break;
        }
        const std::size_t most = kMaxLineBlockBytes - size;
        qint64 got = 0;
        if (size < bytes.capacity()) {
            got = device.read(bytes.data() + size, qint64(qMin(bytes.capacity() - size, most)));
            if (got > 0)
                bytes.setSize(size + std::size_t(got));
        } else {
            // Past the room reserved: read through a small buffer, so that the usual answer
            // (nothing more) costs no growth.
            char more[kSmallRead];
            got = device.read(more, qint64(qMin(sizeof more, most)));
            if (got > 0 && !bytes.append(more, std::size_t(got))) {
                block.failed = true;
                break;
            }
        }
        if (got < 0) {
            block.failed = true;
            break;
        }
        if (got == 0)
            deviceDone = true;
    }
    // What lies past the last line taken is not needed.
    bytes.setSize(lineStart);
    bytes.squeeze();
    return block;
}

} // namespace quellmark
