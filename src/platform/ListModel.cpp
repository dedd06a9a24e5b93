#include "platform/ListModel.h"

namespace quellmark {

ListModel::ListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const QString& text = m_entries.at(index.row());
    if (role == Qt::DisplayRole)
        return m_formatter ? m_formatter(text) : text;
    if (role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return text;
    return {};
}

void ListModel::setDisplayFormatter(DisplayFormatter formatter) {
    m_formatter = std::move(formatter);
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(static_cast<int>(m_entries.size()) - 1));
}

void ListModel::append(const QString& text) {
    const int row = static_cast<int>(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(text);
    endInsertRows();
}

void ListModel::appendAll(QStringList texts) {
    if (texts.isEmpty())
        return;
    const int first = static_cast<int>(m_entries.size());
    beginInsertRows({}, first, first + static_cast<int>(texts.size()) - 1);
    if (m_entries.isEmpty())
        m_entries = std::move(texts);
    else
        m_entries.append(std::move(texts));
    endInsertRows();
}

void ListModel::replace(int row, const QString& text) {
    m_entries[row] = text;
    emit dataChanged(index(row), index(row));
}

void ListModel::remove(int row) {
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    endRemoveRows();
}

void ListModel::clear() {
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

} // namespace quellmark
