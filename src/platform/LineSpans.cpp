#include "platform/LineSpans.h"

#include <cstring>

namespace quellmark {
namespace {
// A file is read whole in one go up to this size, and block by block beyond it.
constexpr qint64 kWholeReadLimit = 64 * 1024 * 1024;
constexpr std::size_t kSmallRead = 16 * 1024;
} // namespace

QByteArrayView nextLine(QByteArrayView bytes, qsizetype& pos) {
    const qsizetype start = pos;
    const qsizetype cr = bytes.indexOf('\r', start);
    if (cr < 0) {
        pos = bytes.size();
        return bytes.sliced(start);
    }
    pos = cr + 1;
    if (pos < bytes.size() && bytes[pos] == '\n')
        ++pos;
    return bytes.sliced(start, cr - start);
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
        const char* data = bytes.data();
        const std::size_t size = bytes.size();
        const void* found =
            scanFrom < size ? std::memchr(data + scanFrom, '\r', size - scanFrom) : nullptr;
        if (found) {
            const std::size_t cr = std::size_t(static_cast<const char*>(found) - data);
            if (cr + 1 >= size && !deviceDone) {
                // The LF that may belong to this line end is still unread.
                scanFrom = cr;
            } else {
                block.lines.push_back({quint32(lineStart), quint32(cr - lineStart)});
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
            if (lineStart < size) {
                block.lines.push_back({quint32(lineStart), quint32(size - lineStart)});
                lineStart = size;
            }
            break;
        }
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
