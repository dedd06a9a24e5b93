#include "app/DataFiles.h"

#include <QFile>
#include <system_error>

namespace quellmark {

LineBlock readDataFile(const QString& path, qsizetype maxLines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readLineBlock(file, maxLines);
}

DataFileBatch::DataFileBatch(QStringList paths, qsizetype maxLines)
    : m_paths(std::move(paths))
    , m_maxLines(maxLines)
    , m_blocks(std::size_t(m_paths.size())) {
    try {
        m_helper = std::thread([this] { readUnstarted(); });
    } catch (const std::system_error&) {
        // No second thread to be had: take() reads every file itself.
    }
}

DataFileBatch::~DataFileBatch() {
    if (m_helper.joinable())
        m_helper.join();
}

void DataFileBatch::readUnstarted() {
    // Each file is claimed by exactly one thread, which alone writes its slot.
    for (qsizetype index = m_next++; index < m_paths.size(); index = m_next++)
        m_blocks[std::size_t(index)] = readDataFile(m_paths[index], m_maxLines);
}

std::vector<LineBlock> DataFileBatch::take() {
    readUnstarted();
    if (m_helper.joinable())
        m_helper.join();
    return std::move(m_blocks);
}

} // namespace quellmark
