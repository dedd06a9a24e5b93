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
//
// The view is shown the entries a batch at a time, as it scrolls towards them (Qt's fetchMore), so
// a long list costs the view no more than a short one when the window opens. Everything but the
// view (count(), text(), the list box's members) always sees every entry.
class ListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using DisplayFormatter = std::function<QString(const QString&)>;

    explicit ListModel(QObject* parent = nullptr);

    // Rows shown to the view so far.
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Every entry, shown to the view or not.
    int count() const { return static_cast<int>(m_entries.size()); }
    // Shows the view the entries before `rows`.
    void reveal(int rows);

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
    // written as text, which of m_texts holds it. The same shape as a line read from a file, so a
    // list filled from one file keeps the spans it was read with.
    using Entry = LineSpan;
    static constexpr quint32 kHeldAsText = 0xFFFFFFFF;
    static_assert(kMaxLineBlockBytes < kHeldAsText);
    static constexpr int kRevealBatch = 1024;

    Entry holdAsText(const QString& text);
    QByteArrayView bytesOf(const Entry& entry) const;
    // After entries were appended: the view sees new ones at once when it already saw all before.
    void revealAppended(int oldCount);

    std::vector<Entry> m_entries;
    LargeBuffer m_bytes;
    std::vector<QString> m_texts;
    DisplayFormatter m_formatter;
    int m_shown = 0;
};

} // namespace quellmark
