#pragma once

#include "platform/LineSpans.h"

#include <QAbstractListModel>
#include <QStringList>
#include <functional>
#include <vector>

namespace quellmark {

// The entries of one list box. The display role may differ from the entry (a password is shown
// masked); every other role and every member gives the full text.
//
// Lines loaded from a file stay as the file's Windows-1252 bytes until something reads them: a
// list of 32,767 catalogue lines then costs little more memory than the file, and only the rows
// on screen are ever turned into text for display.
class ListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using DisplayFormatter = std::function<QString(const QString&)>;

    explicit ListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    QString text(int row) const;
    QStringList texts() const;
    void setDisplayFormatter(DisplayFormatter formatter);

    void append(const QString& text);
    void appendTexts(const QStringList& texts);
    // Takes lines read from a file; their bytes are decoded when first read.
    void appendLines(LineBlock block, qsizetype count);
    void replace(int row, const QString& text);
    void remove(int row);
    void clear();

private:
    // Eight bytes a line: where the line's bytes lie in m_bytes, or, once the entry has been
    // written as text, which of m_texts holds it.
    struct Entry {
        quint32 offset;
        quint32 length;
    };
    static constexpr quint32 kHeldAsText = 0xFFFFFFFF;

    Entry holdAsText(const QString& text);

    std::vector<Entry> m_entries;
    QByteArray m_bytes;
    std::vector<QString> m_texts;
    DisplayFormatter m_formatter;
};

} // namespace quellmark
