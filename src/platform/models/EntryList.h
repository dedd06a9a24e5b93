// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/models/ListModel.h"

#include <QItemSelectionModel>
#include <QObject>

namespace quellmark {

// The entries of one list and which of them is selected: what the handlers read and change. The
// list box on screen is a view over exactly this, so what a handler changes is what the user sees
// and nothing holds a second copy. Unsorted, counts and indices from 0; the view lets the user
// select one entry at most.
class EntryList final : public QObject {
    Q_OBJECT
public:
    // Counts and indices are 16-bit in the files and handlers a list serves.
    static constexpr int kMaxEntries = 32767;

    explicit EntryList(QObject* parent = nullptr);

    ListModel* model() const { return m_model; }
    QItemSelectionModel* selection() const { return m_selection; }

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
    // The selection goes with the entry; it never passes to a neighbour.
    void RemoveItem(int index);
    void Clear();
    // Every entry's text, in order.
    QStringList Entries() const { return m_model->texts(); }

    // Makes the entry the one selected and current, as a click on its row does; an index outside
    // the list leaves nothing selected.
    void SelectOnly(int index);

private:
    ListModel* m_model;
    QItemSelectionModel* m_selection;
};

} // namespace quellmark
