/*
 * Cuts a device's bytes into lines through one buffer: fill() appends a block, and readLine()
 * takes the bytes up to the next CR and moves m_pos past it. Bytes before m_pos are spent and
 * dropped by the next fill() that reads, so memory grows with the longest line, not the file.
 */
#include "platform/LineInput.h"

namespace quellmark {
namespace {
constexpr qint64 kBlockSize = 64 * 1024;
} // namespace

LineInput::LineInput(QIODevice& device)
    : m_device(device) {}

bool LineInput::fill() {
    if (m_deviceDone)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype oldSize = m_buffer.size();
    m_buffer.resize(oldSize + kBlockSize);
    const qint64 got = m_device.read(m_buffer.data() + oldSize, kBlockSize);
    if (got < 0) {
        m_failed = true;
        m_deviceDone = true;
        m_buffer.resize(oldSize);
        return false;
    }
    m_buffer.resize(oldSize + got);
    if (got == 0)
        m_deviceDone = true;
    return got > 0;
}

bool LineInput::atEnd() {
    while (m_pos >= m_buffer.size()) {
        if (!fill())
            return true;
    }
    return false;
}

std::optional<QByteArray> LineInput::readLine() {
    if (m_failed)
        return std::nullopt;
    qsizetype scanFrom = m_pos;
    for (;;) {
        const qsizetype cr = m_buffer.indexOf('\r', scanFrom);
        if (cr >= 0) {
            // Copied out before the fill() below, which may drop these bytes from the buffer.
            QByteArray line = m_buffer.sliced(m_pos, cr - m_pos);
            m_pos = cr + 1;
            // The LF may sit in the next block.
            if (m_pos >= m_buffer.size())
                fill();
            if (m_pos < m_buffer.size() && m_buffer[m_pos] == '\n')
                ++m_pos;
            return line;
        }
        // What is buffered holds no CR, so the search resumes where the new block starts: with 100
        // bytes and m_pos at 30, scanFrom is 100, then 70 after fill().
        scanFrom = m_buffer.size();
        const qsizetype consumed = m_pos;
        if (!fill()) {
            if (m_failed)
                return std::nullopt;
            QByteArray line = m_buffer.sliced(m_pos);
            m_pos = m_buffer.size();
            return line;
        }
        scanFrom -= consumed; // fill() dropped the consumed prefix
    }
}

} // namespace quellmark
