/*
 * Keeps one eight-byte record per row in m_entries, pointing either into the shared bytes of
 * m_bytes or, for text, into m_texts; text() tells them apart by the length and decodes bytes anew
 * at each read. Appending adds the records first and then lets revealAppended() raise m_shown, the
 * number of rows the view has been told of. Removing or replacing a row leaves its old bytes in
 * place, and only clear() gives them back.
 */
#include "platform/ListModel.h"

#include "platform/Cp1252.h"

namespace quellmark {

ListModel::ListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_shown;
}

bool ListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_shown < count();
}

void ListModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        reveal(m_shown + kRevealBatch);
}

void ListModel::reveal(int rows) {
    // fetchMore() may ask past the end: with 1500 entries and 1024 shown it asks for 2048, which
    // becomes 1500, so rows 1024 to 1499 are inserted.
    rows = qMin(rows, count());
    if (rows <= m_shown)
        return;
    beginInsertRows({}, m_shown, rows - 1);
    m_shown = rows;
    endInsertRows();
}

void ListModel::revealAppended(int oldCount) {
    // A view that still has rows to fetch gets to the new ones through fetchMore(), so nothing is
    // announced here.
    if (m_shown == oldCount)
        reveal(oldCount + kRevealBatch);
}

QString ListModel::text(int row) const {
    if (row < 0 || row >= count())
        return {};
    const Entry& entry = m_entries[std::size_t(row)];
    if (entry.length == kHeldAsText)
        return m_texts[entry.offset];
    return decodeCp1252(bytesOf(entry));
}

QStringList ListModel::texts() const {
    QStringList all;
    all.reserve(count());
    for (int row = 0; row < count(); ++row)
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
    if (m_shown > 0)
        emit dataChanged(index(0), index(m_shown - 1));
}

void ListModel::append(const QString& text) {
    const int oldCount = count();
    m_entries.push_back(holdAsText(text));
    revealAppended(oldCount);
}

void ListModel::appendTexts(const QStringList& texts) {
    if (texts.isEmpty())
        return;
    const int oldCount = count();
    m_entries.reserve(m_entries.size() + std::size_t(texts.size()));
    for (const QString& text : texts)
        m_entries.push_back(holdAsText(text));
    revealAppended(oldCount);
}

ListModel::Entry ListModel::holdAsText(const QString& text) {
    m_texts.push_back(text);
    return Entry{quint32(m_texts.size() - 1), kHeldAsText};
}

void ListModel::appendLines(LineBlock block, qsizetype count) {
    count = qMin<qsizetype>(count, qsizetype(block.lines.size()));
    if (count <= 0)
        return;
    const int oldCount = this->count();
    if (m_entries.empty() && m_bytes.isEmpty()) {
        // The usual case, a file into an empty list: the block becomes the list as it stands.
        m_bytes = std::move(block.bytes);
        block.lines.resize(std::size_t(count));
        m_entries = std::move(block.lines);
        revealAppended(oldCount);
        return;
    }
    // Spans count from the start of their own block, so the old size has to be taken before the
    // append moves the end.
    const std::size_t base = m_bytes.size();
    // Without room to keep the bytes together, every line is held as text instead.
    const bool together = m_bytes.append(block.bytes.data(), block.bytes.size());
    m_entries.reserve(m_entries.size() + std::size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const LineSpan& line = block.lines[std::size_t(i)];
        const std::size_t offset = base + line.offset;
        // The limit keeps the offset within 32 bits and the length below kHeldAsText: an offset of
        // 4,294,967,200 with a length of 100 ends past 4,294,967,294, so that line becomes text.
        if (together && offset + line.length <= kMaxLineBlockBytes) {
            m_entries.push_back(Entry{quint32(offset), line.length});
        } else {
            // Also past what eight bytes a line can address.
            m_entries.push_back(holdAsText(decodeCp1252(
                QByteArrayView(block.bytes.data() + line.offset, qsizetype(line.length)))));
        }
    }
    revealAppended(oldCount);
}

QByteArrayView ListModel::bytesOf(const Entry& entry) const {
    return QByteArrayView(m_bytes.data() + entry.offset, qsizetype(entry.length));
}

void ListModel::replace(int row, const QString& text) {
    // The row must exist, as nothing here checks it. The reference stays good through
    // holdAsText(), which grows m_texts and not m_entries.
    Entry& entry = m_entries[std::size_t(row)];
    if (entry.length == kHeldAsText)
        m_texts[entry.offset] = text;
    else
        entry = holdAsText(text);
    if (row < m_shown)
        emit dataChanged(index(row), index(row));
}

void ListModel::remove(int row) {
    // The view was never told of this row, so it goes without signals and m_shown stays.
    if (row >= m_shown) {
        m_entries.erase(m_entries.begin() + row);
        return;
    }
    beginRemoveRows({}, row, row);
    m_entries.erase(m_entries.begin() + row);
    // Lowered before endRemoveRows(), whose listeners may ask for rowCount() at once.
    --m_shown;
    endRemoveRows();
}

void ListModel::clear() {
    if (m_entries.empty())
        return;
    beginResetModel();
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_bytes = LargeBuffer();
    m_texts.clear();
    m_texts.shrink_to_fit();
    // Zero equals the old count of the next append, so that append reveals a first batch.
    m_shown = 0;
    endResetModel();
}

} // namespace quellmark
