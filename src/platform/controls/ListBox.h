// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/models/EntryList.h"

#include <QListView>

namespace quellmark {

// The classic list box: unsorted, at most one selected entry, counts and indices from 0. A list
// view over the entries of an EntryList, a plain string model rather than item widgets, so a list
// of 32,767 entries fills in milliseconds. The members below are the entries' own: the list box
// keeps nothing of its own, and wherever its entries are asked for, a list box stands for them.
class ListBox final : public QListView {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = EntryList::kMaxEntries;

    explicit ListBox(QWidget* parent = nullptr);

    EntryList& entries() { return *m_entries; }
    const EntryList& entries() const { return *m_entries; }
    operator EntryList&() { return *m_entries; }
    operator const EntryList&() const { return *m_entries; }

    int ListCount() const { return m_entries->ListCount(); }
    QString List(int index) const { return m_entries->List(index); }
    void SetList(int index, const QString& text) { m_entries->SetList(index, text); }
    bool Selected(int index) const { return m_entries->Selected(index); }
    QString Text() const { return m_entries->Text(); }
    bool AddItem(const QString& text) { return m_entries->AddItem(text); }
    int AddItems(const QStringList& texts) { return m_entries->AddItems(texts); }
    int AddLines(LineBlock block) { return m_entries->AddLines(std::move(block)); }
    void RemoveItem(int index) { m_entries->RemoveItem(index); }
    void Clear() { m_entries->Clear(); }
    QStringList Entries() const { return m_entries->Entries(); }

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
    // Entered from the keyboard, the list is on a row, which a screen reader then reads; the row
    // is not selected by it.
    void focusInEvent(QFocusEvent* event) override;

private:
    // Tells assistive technology that the focus is on the current row.
    void announceCurrentRow();

    EntryList* m_entries;
    QWidget* m_frameOnTop;
};

} // namespace quellmark
