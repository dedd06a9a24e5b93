// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/ListBox.h"

#include <QAccessible>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <functional>

namespace quellmark {

namespace {

// A see-through layer over the whole list that draws the list's frame once more, above the rows.
// At a fractional scale factor (1.5) the desktop style draws the frame's one-pixel bottom line
// half a pixel up, where the row area's edge, rounded outwards, then paints over it; drawn above
// the rows it stays whole. Clicks, wheel and focus go through to the list beneath.
class FrameOnTop final : public QWidget {
public:
    FrameOnTop(QWidget* parent, std::function<void(QPainter*)> draw)
        : QWidget(parent)
        , m_draw(std::move(draw)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_draw(&painter);
    }

private:
    std::function<void(QPainter*)> m_draw;
};

} // namespace

ListBox::ListBox(QWidget* parent)
    : QListView(parent)
    , m_entries(new EntryList(this)) {
    setModel(m_entries->model());
    // The entries' own selection, so that what a handler selects is what the view shows.
    QItemSelectionModel* made = selectionModel();
    setSelectionModel(m_entries->selection());
    delete made;
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A classic list box cuts a long entry off at its edge; an ellipsis would also cost every
    // painted row a second text layout.
    setTextElideMode(Qt::ElideNone);
    connect(this, &QListView::doubleClicked, this, [this](const QModelIndex&) { emit DblClick(); });
    m_frameOnTop = new FrameOnTop(this, [this](QPainter* painter) { drawFrame(painter); });
}

void ListBox::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    m_frameOnTop->setGeometry(rect());
    m_frameOnTop->raise();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    // Enter opens the selected entry as a double-click does, so the keyboard reaches everything
    // the mouse does. Held down, it opens the entry once, not once per repeat.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        selectionModel()->hasSelection()) {
        event->accept();
        if (!event->isAutoRepeat())
            emit DblClick();
        return;
    }
    QListView::keyPressEvent(event);
}

QRect ListBox::visualRect(const QModelIndex& index) const {
    if (!isVisible())
        return {};
    return QListView::visualRect(index);
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index,
                                                              const QEvent* event) const {
    // The user moves the selection but never empties it: a click on the blank area below the
    // entries, or Ctrl with a click or Space on the selected entry, leaves it where it is. Only
    // the program's own members (RemoveItem, Clear) take a selection away.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (command.testFlag(QItemSelectionModel::Deselect) ||
        command.testFlag(QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return command;
}

void ListBox::setDisplayFormatter(ListModel::DisplayFormatter formatter) {
    m_entries->model()->setDisplayFormatter(std::move(formatter));
}

void ListBox::setSpokenFormatter(ListModel::DisplayFormatter formatter) {
    m_entries->model()->setSpokenFormatter(std::move(formatter));
}

void ListBox::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::MouseFocusReason)
        return; // the click chooses the row
    const bool byKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                        reason == Qt::ShortcutFocusReason;
    if (byKeys && ListCount() > 0 && selectionMode() != QAbstractItemView::NoSelection) {
        // The user is on the selected row, or, with none selected, on the first: the row a
        // screen reader reads on entering is the one Down moves on from and Space selects.
        // Entering selects nothing: passing through a list on the way to a button must not
        // hand that button an entry the user never chose, and a selection, once made, cannot
        // be taken back.
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        const QModelIndex row =
            selected.isEmpty() ? m_entries->model()->index(0) : selected.first();
        selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
    }
    // Qt tells assistive technology of the list itself only after this, which makes a screen
    // reader say the list and not the row; the row follows once it has.
    QTimer::singleShot(0, this, [list = QPointer<ListBox>(this)] {
        if (list && list->hasFocus() && list->currentIndex().isValid())
            list->announceCurrentRow();
    });
}

void ListBox::announceCurrentRow() {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    // One column, no hidden rows: the row is the child.
    event.setChild(currentIndex().row());
    QAccessible::updateAccessibility(&event);
}

void ListBox::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    // Qt lets assistive technology select rows of a disabled view unless it allows no selection.
    if (event->type() == QEvent::EnabledChange)
        setSelectionMode(isEnabled() ? QAbstractItemView::SingleSelection
                                     : QAbstractItemView::NoSelection);
}

} // namespace quellmark
