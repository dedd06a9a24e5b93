#pragma once

#include <QByteArray>
#include <QIODevice>
#include <optional>

namespace quellmark {

// Reads lines the way the classic "Line Input" statement does, which every data file and bundle
// file we read was written for: a line ends at a CR, an LF right after that CR belongs to the line
// end, an LF anywhere else is an ordinary character, and the end of the data ends the last line.
// Callers test atEnd() before each read, so a final CR LF yields no extra empty line.
//
// The device is read in blocks, so a large file never has to fit in memory at once.
class LineInput final {
public:
    explicit LineInput(QIODevice& device);

    bool atEnd();
    // Empty optional when the device fails in mid-read; the lines read before stay valid.
    std::optional<QByteArray> readLine();

private:
    bool fill();

    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_deviceDone = false;
    bool m_failed = false;
};

} // namespace quellmark
