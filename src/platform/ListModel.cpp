#include "platform/ListModel.h"

#include "platform/Cp1252.h"

namespace quellmark {

ListModel::ListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QString ListModel::text(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    const Entry& entry = m_entries[std::size_t(row)];
    if (entry.length == kHeldAsText)
        return m_texts[entry.offset];
    return decodeCp1252(QByteArrayView(m_bytes).sliced(entry.offset, entry.length));
}

QStringList ListModel::texts() const {
    QStringList all;
    all.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        all.append(text(row));
    return all;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_formatter ? m_formatter(text(index.row())) : text(index.row());
    if (role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return text(index.row());
    return {};
}

void ListModel::setDisplayFormatter(DisplayFormatter formatter) {
    m_formatter = std::move(formatter);
    if (!m_entries.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

void ListModel::append(const QString& text) {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_entries.push_back(holdAsText(text));
    endInsertRows();
}

void ListModel::appendTexts(const QStringList& texts) {
    if (texts.isEmpty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(texts.size()) - 1);
    m_entries.reserve(m_entries.size() + std::size_t(texts.size()));
    for (const QString& text : texts)
        m_entries.push_back(holdAsText(text));
    endInsertRows();
}

ListModel::Entry ListModel::holdAsText(const QString& text) {
    m_texts.push_back(text);
    return Entry{quint32(m_texts.size() - 1), kHeldAsText};
}

void ListModel::appendLines(LineBlock block, qsizetype count) {
    count = qMin<qsizetype>(count, qsizetype(block.lines.size()));
    if (count <= 0)
        return;
    const qsizetype base = m_bytes.size();
    if (m_bytes.isEmpty())
        m_bytes = std::move(block.bytes);
    else
        m_bytes.append(block.bytes);
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(count) - 1);
    m_entries.reserve(m_entries.size() + std::size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const LineSpan& line = block.lines[std::size_t(i)];
        const qsizetype offset = base + line.offset;
        if (offset + line.length < qsizetype(kHeldAsText)) {
            m_entries.push_back(Entry{quint32(offset), quint32(line.length)});
        } else {
            // Past what eight bytes a line can address: hold the line as text instead.
            m_entries.push_back(
                holdAsText(decodeCp1252(QByteArrayView(m_bytes).sliced(offset, line.length))));
        }
    }
    endInsertRows();
}

void ListModel::replace(int row, const QString& text) {
    Entry& entry = m_entries[std::size_t(row)];
    if (entry.length == kHeldAsText)
        m_texts[entry.offset] = text;
    else
        entry = holdAsText(text);
    emit dataChanged(index(row), index(row));
}

void ListModel::remove(int row) {
    beginRemoveRows({}, row, row);
    m_entries.erase(m_entries.begin() + row);
    endRemoveRows();
}

void ListModel::clear() {
    if (m_entries.empty())
        return;
    beginResetModel();
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_bytes.clear();
    m_texts.clear();
    m_texts.shrink_to_fit();
    endResetModel();
}

} // namespace quellmark
