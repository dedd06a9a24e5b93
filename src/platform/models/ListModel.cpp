// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/models/ListModel.h"

#include "platform/models/RowText.h"
#include "platform/text/Cp1252.h"

namespace quellmark {

// Keeps list entries in two forms behind one Qt model and turns them into text on demand. An entry
// is a span into m_bytes or, when its length is kHeldAsText, an index into m_texts; text() and
// rowStart() hide the difference. Appended strings and replaced lines go to m_texts, while lines
// from a file stay as bytes where they fit. data() formats only the start of an entry for display
// and speech, but gives the whole text for editing.
ListModel::ListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

// Qt wants the last row, not a count: 3 rows added to 5 are announced as 5 to 7. rows must be at
// least 1.
void ListModel::beginAppend(qsizetype rows) {
    beginInsertRows({}, count(), count() + int(rows) - 1);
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

// The one character past kRowCharacters lets a formatter see that the entry goes on. The row must
// exist; data() checks that first.
QString ListModel::rowStart(int row) const {
    constexpr qsizetype kHanded = kRowCharacters + 1;
    const Entry& entry = m_entries[std::size_t(row)];
    if (entry.length == kHeldAsText)
        return m_texts[entry.offset].left(kHanded);
    // One character a byte.
    const QByteArrayView bytes = bytesOf(entry);
    return decodeCp1252(bytes.first(qMin(bytes.size(), kHanded)));
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // A screen reader, or any program on the accessibility bus, gets the row in words, or what
    // the row shows: never a password the row masks.
    if (role == Qt::AccessibleTextRole && m_spoken)
        return m_spoken(rowStart(index.row()));
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const QString start = rowStart(index.row());
        return m_formatter ? m_formatter(start) : elidedRow(start);
    }
    if (role == Qt::EditRole)
        return text(index.row());
    return {};
}

void ListModel::setDisplayFormatter(DisplayFormatter formatter) {
    m_formatter = std::move(formatter);
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1));
}

void ListModel::setSpokenFormatter(DisplayFormatter formatter) {
    m_spoken = std::move(formatter);
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {Qt::AccessibleTextRole});
}

void ListModel::append(const QString& text) {
    beginAppend(1);
    m_entries.push_back(holdAsText(text));
    endInsertRows();
}

void ListModel::appendTexts(const QStringList& texts) {
    if (texts.isEmpty())
        return;
    beginAppend(texts.size());
    m_entries.reserve(m_entries.size() + std::size_t(texts.size()));
    for (const QString& text : texts)
        m_entries.push_back(holdAsText(text));
    endInsertRows();
}

// The new text's index becomes the entry's offset: with 3 texts already held, it is 3.
ListModel::Entry ListModel::holdAsText(const QString& text) {
    m_texts.push_back(text);
    return Entry{quint32(m_texts.size() - 1), kHeldAsText};
}

void ListModel::appendLines(LineBlock block, qsizetype count) {
    count = qMin<qsizetype>(count, qsizetype(block.lines.size()));
    if (count <= 0)
        return;
    beginAppend(count);
    // Both must be empty: the block's spans count from 0 and would point at the wrong bytes behind
    // older ones.
    if (m_entries.empty() && m_bytes.isEmpty()) {
        // The usual case, a file into an empty list: the block becomes the list as it stands.
        m_bytes = std::move(block.bytes);
        block.lines.resize(std::size_t(count));
        m_entries = std::move(block.lines);
        endInsertRows();
        return;
    }
    // New spans shift by the bytes already held: with 100 of them, a line at offset 10 moves to
    // 110.
    const std::size_t base = m_bytes.size();
    // Without room to keep the bytes together, every line is held as text instead.
    const bool together = m_bytes.append(block.bytes.data(), block.bytes.size());
    m_entries.reserve(m_entries.size() + std::size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const LineSpan& line = block.lines[std::size_t(i)];
        const std::size_t offset = base + line.offset;
        // The bound keeps offset within 32 bits before it is narrowed, and the length clear of
        // kHeldAsText.
        if (together && offset + line.length <= kMaxLineBlockBytes) {
            m_entries.push_back(Entry{quint32(offset), line.length});
        } else {
            // Also past what eight bytes a line can address.
            m_entries.push_back(holdAsText(decodeCp1252(
                QByteArrayView(block.bytes.data() + line.offset, qsizetype(line.length)))));
        }
    }
    endInsertRows();
}

QByteArrayView ListModel::bytesOf(const Entry& entry) const {
    return QByteArrayView(m_bytes.data() + entry.offset, qsizetype(entry.length));
}

// A line still held as bytes moves to m_texts, and its old bytes stay behind in m_bytes. The row
// must exist.
void ListModel::replace(int row, const QString& text) {
    Entry& entry = m_entries[std::size_t(row)];
    if (entry.length == kHeldAsText)
        m_texts[entry.offset] = text;
    else
        entry = holdAsText(text);
    emit dataChanged(index(row), index(row));
}

// Only the entry goes: its bytes or text stay put, because other entries address m_bytes and
// m_texts by position.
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
    // clear() alone keeps the vector's capacity; this asks for the memory back.
    m_entries.shrink_to_fit();
    m_bytes = LargeBuffer();
    m_texts.clear();
    m_texts.shrink_to_fit();
    endResetModel();
}

} // namespace quellmark
