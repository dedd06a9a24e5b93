#include "platform/LineSpans.h"

#include <cstring>

namespace quellmark {
namespace {
constexpr qint64 kBlockSize = 1024 * 1024;
// A file is read whole in one go up to this size, and block by block beyond it.
constexpr qint64 kWholeReadLimit = 64 * 1024 * 1024;
} // namespace

LineBlock readLineBlock(QIODevice& device, qsizetype maxLines) {
    LineBlock block;
    if (maxLines <= 0)
        return block;
    const qint64 expected =
        device.isSequential() ? 0 : qMin(device.size() - device.pos(), kWholeReadLimit);
    if (expected > 0) {
        block.bytes.reserve(expected);
        // Room for every line up front: a catalogue line is rarely shorter than 32 bytes.
        block.lines.reserve(std::size_t(qMin<qint64>(maxLines, expected / 32 + 1)));
    }

    qsizetype lineStart = 0;
    qsizetype scanFrom = 0;
    bool deviceDone = false;
    while (qsizetype(block.lines.size()) < maxLines) {
        const char* data = block.bytes.constData();
        const qsizetype size = block.bytes.size();
        const void* found =
            scanFrom < size ? std::memchr(data + scanFrom, '\r', size_t(size - scanFrom)) : nullptr;
        if (found) {
            const qsizetype cr = static_cast<const char*>(found) - data;
            if (cr + 1 >= size && !deviceDone) {
                // The LF that may belong to this line end is still unread.
                scanFrom = cr;
            } else {
                block.lines.push_back({lineStart, cr - lineStart});
                lineStart = cr + 1;
                if (lineStart < size && data[lineStart] == '\n')
                    ++lineStart;
                scanFrom = lineStart;
                continue;
            }
        } else {
            scanFrom = size;
        }
        if (deviceDone) {
            if (lineStart < size)
                block.lines.push_back({lineStart, size - lineStart});
            break;
        }
        const qsizetype oldSize = block.bytes.size();
        qint64 got = 0;
        if (oldSize < expected) {
            block.bytes.resize(expected);
            got = device.read(block.bytes.data() + oldSize, expected - oldSize);
            block.bytes.resize(oldSize + qMax<qint64>(got, 0));
        } else if (oldSize < kWholeReadLimit) {
            // Past the size the file had: read through a small buffer, so that the usual answer
            // (nothing more) costs no copy of what was read.
            char more[16 * 1024];
            got = device.read(more, qint64(sizeof more));
            if (got > 0)
                block.bytes.append(more, got);
        } else {
            block.bytes.resize(oldSize + kBlockSize);
            got = device.read(block.bytes.data() + oldSize, kBlockSize);
            block.bytes.resize(oldSize + qMax<qint64>(got, 0));
        }
        if (got < 0) {
            block.failed = true;
            break;
        }
        if (got == 0)
            deviceDone = true;
    }
    // What lies past the last line taken is not needed.
    block.bytes.truncate(lineStart > 0 && qsizetype(block.lines.size()) >= maxLines
                             ? lineStart
                             : block.bytes.size());
    block.bytes.squeeze();
    return block;
}

} // namespace quellmark
