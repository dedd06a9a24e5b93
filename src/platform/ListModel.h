#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <functional>

namespace quellmark {

// The entries of one list box. The display role may differ from the entry (a password is shown
// masked); every other role and every member gives the full text.
class ListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using DisplayFormatter = std::function<QString(const QString&)>;

    explicit ListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QStringList& entries() const { return m_entries; }
    void setDisplayFormatter(DisplayFormatter formatter);

    void append(const QString& text);
    void appendAll(QStringList texts);
    void replace(int row, const QString& text);
    void remove(int row);
    void clear();

private:
    QStringList m_entries;
    DisplayFormatter m_formatter;
};

} // namespace quellmark
