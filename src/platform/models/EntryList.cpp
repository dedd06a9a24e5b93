// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/models/EntryList.h"

namespace quellmark {

// Keeps a list's entries in a ListModel and its selection in a selection model over the same rows,
// so handlers and views act on shared state. Changes to the text go through the model, which
// announces them. The limit on entries is applied here, before the model is called; additions past
// it are cut short or turned down. Both models are children of this object and go with it.
EntryList::EntryList(QObject* parent)
    : QObject(parent)
    , m_model(new ListModel(this))
    , m_selection(new QItemSelectionModel(m_model, this)) {}

int EntryList::ListCount() const {
    return m_model->count();
}

QString EntryList::List(int index) const {
    return m_model->text(index);
}

void EntryList::SetList(int index, const QString& text) {
    if (index >= 0 && index < ListCount())
        m_model->replace(index, text);
}

bool EntryList::Selected(int index) const {
    return m_selection->isSelected(m_model->index(index));
}

QString EntryList::Text() const {
    const QModelIndexList selected = m_selection->selectedIndexes();
    // Reads the first selected index only, which is enough while the view allows one selection.
    return selected.isEmpty() ? QString() : List(selected.first().row());
}

bool EntryList::AddItem(const QString& text) {
    if (ListCount() >= kMaxEntries)
        return false;
    m_model->append(text);
    return true;
}

int EntryList::AddItems(const QStringList& texts) {
    // With 32,765 entries held and 5 offered, 2 are taken, the first two; a full list takes 0.
    const qsizetype taken = qMin<qsizetype>(kMaxEntries - ListCount(), texts.size());
    m_model->appendTexts(taken == texts.size() ? texts : texts.first(taken));
    return static_cast<int>(taken);
}

int EntryList::AddLines(LineBlock block) {
    // Counted before the block is moved into the model, since its lines are gone from here
    // afterwards.
    const int taken =
        static_cast<int>(qMin<qsizetype>(kMaxEntries - ListCount(), qsizetype(block.lines.size())));
    m_model->appendLines(std::move(block), taken);
    return taken;
}

void EntryList::RemoveItem(int index) {
    if (index < 0 || index >= ListCount())
        return;
    // Left alone, the selection would pass on to a neighbour of the removed entry: a second
    // "Delete entry", or a downward walk that removes what is selected, would then take an entry
    // the user never picked.
    const QModelIndex item = m_model->index(index);
    if (m_selection->isSelected(item))
        m_selection->select(item, QItemSelectionModel::Deselect);
    if (m_selection->currentIndex() == item)
        m_selection->clearCurrentIndex();
    m_model->remove(index);
}

// The model's reset also makes the selection model forget its selection and current index.
void EntryList::Clear() {
    m_model->clear();
}

void EntryList::SelectOnly(int index) {
    // Also drops the current index, not just the selection.
    if (index < 0 || index >= ListCount()) {
        m_selection->clear();
        return;
    }
    m_selection->setCurrentIndex(m_model->index(index), QItemSelectionModel::ClearAndSelect);
}

} // namespace quellmark
