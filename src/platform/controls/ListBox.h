// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/controls/ListModel.h"

#include <QListView>

namespace quellmark {

// The classic list box: unsorted, at most one selected entry, counts and indices from 0. A list
// view over a plain string model rather than item widgets, so a list of 32,767 entries fills in
// milliseconds.
class ListBox final : public QListView {
    Q_OBJECT
public:
    // Counts and indices are 16-bit in the files and handlers this list serves.
    static constexpr int kMaxEntries = 32767;

    explicit ListBox(QWidget* parent = nullptr);

    int ListCount() const;
    QString List(int index) const;
    // Replaces the text in place: position and selection stay as they were.
    void SetList(int index, const QString& text);
    bool Selected(int index) const;
    // Text of the selected entry; empty when none is selected.
    QString Text() const;
    // False, and nothing added, once the list holds kMaxEntries.
    bool AddItem(const QString& text);
    // Appends in one step; returns how many were taken before the list was full.
    int AddItems(const QStringList& texts);
    // Appends lines read from a file in one step; returns how many were taken.
    int AddLines(LineBlock block);
    void RemoveItem(int index);
    void Clear();

    // Every entry's text, in order.
    QStringList Entries() const { return m_model->texts(); }
    void setDisplayFormatter(ListModel::DisplayFormatter formatter);
    void setSpokenFormatter(ListModel::DisplayFormatter formatter);

    // A list that is not on screen places no row anywhere, so assistive technology, which
    // judges whether a row is showing from its place, does not announce the rows of a hidden
    // list (or of a list in a hidden panel) as showing.
    QRect visualRect(const QModelIndex& index) const override;

signals:
    // A double-click on an entry, or Enter on the selected one.
    void DblClick();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Entered from the keyboard, the list is on a row, which a screen reader then reads.
    void focusInEvent(QFocusEvent* event) override;

private:
    // Tells assistive technology that the focus is on the current row.
    void announceCurrentRow();

    ListModel* m_model;
    QWidget* m_frameOnTop;
};

} // namespace quellmark
