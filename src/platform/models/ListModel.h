// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/text/LineSpans.h"

#include <QAbstractListModel>
#include <QStringList>
#include <functional>
#include <vector>

namespace quellmark {

// The entries of one list box. What the row shows may differ from the entry (a password is shown
// masked), and what assistive technology reads may differ again (said in words rather than in
// the row's symbols, and never with a password the row masks); the edit role and every member
// give the full text.
//
// Lines loaded from a file stay as the file's Windows-1252 bytes until something reads them: a
// list of 32,767 catalogue lines then costs little more memory than the file, and only the rows
// on screen are ever turned into text for display.
//
// The view and assistive technology see every entry from the start, so the scroll bar and the
// row count they report are true; with uniform item sizes the view asks only the rows on screen
// for their text, so a long list opens nearly as fast as a short one.
//
// A row shows and reads out only the start of its entry (RowText.h), so a long entry costs a
// row no more than a short one; a line read from a file is decoded no further for it.
class ListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // Is handed the entry's first kRowCharacters + 1 characters, or all of a shorter entry, and
    // must answer from those as it would for the whole entry (rowHeadOf tells where the row
    // stops and whether the entry goes on).
    using DisplayFormatter = std::function<QString(const QString&)>;

    explicit ListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int count() const { return static_cast<int>(m_entries.size()); }

    QString text(int row) const;
    QStringList texts() const;
    void setDisplayFormatter(DisplayFormatter formatter);
    // What assistive technology reads for a row; what the row shows when none is given.
    void setSpokenFormatter(DisplayFormatter formatter);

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

    Entry holdAsText(const QString& text);
    // What the formatters are handed for a row.
    QString rowStart(int row) const;
    QByteArrayView bytesOf(const Entry& entry) const;
    // Announces `rows` entries about to be appended; endInsertRows() follows once they are in.
    void beginAppend(qsizetype rows);

    std::vector<Entry> m_entries;
    LargeBuffer m_bytes;
    std::vector<QString> m_texts;
    DisplayFormatter m_formatter;
    DisplayFormatter m_spoken;
};

} // namespace quellmark
