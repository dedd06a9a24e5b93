// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <algorithm>
#include <cstring>

namespace quellmark::testing {

// A pipe-like stream that hands out at most `step` bytes a read, so line ends fall across reads,
// and that fails every read from byte `failAt` on (never, when negative). It reads the caller's
// bytes in place: they must outlive the device. Open, unbuffered, from the start.
class TricklingDevice final : public QIODevice {
public:
    TricklingDevice(QByteArrayView bytes, qint64 step, qint64 failAt = -1)
        : m_bytes(bytes)
        , m_step(step)
        , m_failAt(failAt) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (m_failAt >= 0 && m_pos >= m_failAt)
            return -1;
        qint64 n = std::min({maxSize, m_step, qint64(m_bytes.size()) - m_pos});
        if (m_failAt >= 0)
            n = std::min(n, m_failAt - m_pos);
        if (n > 0) // an empty view may have no data at all to copy from
            std::memcpy(data, m_bytes.data() + m_pos, std::size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArrayView m_bytes;
    qint64 m_step;
    qint64 m_failAt;
    qint64 m_pos = 0;
};

} // namespace quellmark::testing
