// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/Panels.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace quellmark {
namespace {

// Moves keyboard focus into a panel laid over a window and back out when it is hidden, and takes
// the controls beneath out of the tab order by setting their focus policy to NoFocus. Both showing
// and hiding change visibility first, then recompute the covered set, and only then move the
// focus. Panels shown or hidden from elsewhere reach the same recomputation through the event
// filter, but move no focus.
bool takesTab(const QWidget* control) {
    return (control->focusPolicy() & Qt::TabFocus) && control->isVisible() && control->isEnabled();
}

} // namespace

Panels::Panels(QWidget* client, std::vector<QWidget*> panels, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_panels(std::move(panels)) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_client->isAncestorOf(now))
            m_lastFocus = now;
    });
    // A panel shown or hidden some other way still covers exactly while it shows.
    for (QWidget* panel : m_panels)
        panel->installEventFilter(this);
}

bool Panels::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        cover();
    return QObject::eventFilter(watched, event);
}

void Panels::show(QWidget* panel) {
    QWidget* focused = QApplication::focusWidget();
    QWidget* opener = focused && m_client->isAncestorOf(focused) ? focused : m_lastFocus.data();
    // When the focus is already inside the panel, as when it is shown twice, the opener recorded
    // earlier stays.
    if (!opener || !panel->isAncestorOf(opener))
        m_openers[panel] = opener;
    panel->setVisible(true);
    cover();
    if (QWidget* first = firstControlOf(panel))
        first->setFocus(Qt::OtherFocusReason);
}

void Panels::hide(QWidget* panel) {
    QWidget* focused = QApplication::focusWidget();
    // Read before the panel is hidden, because hiding it takes the focus off its controls.
    const bool focusWithin = !focused || panel->isAncestorOf(focused) || focused == panel;
    panel->setVisible(false);
    // Gives the opener its focus policy back; until then takesTab() would refuse it.
    cover();
    const QPointer<QWidget> opener = m_openers[panel];
    if (focusWithin && opener && takesTab(opener))
        opener->setFocus(Qt::OtherFocusReason);
}

bool Panels::covered(const QWidget* control) const {
    return std::any_of(m_covered.begin(), m_covered.end(),
                       [control](const auto& kept) { return kept.first == control; });
}

void Panels::cover() {
    // Restoring comes first, so the policies saved below are the controls' own. A control under
    // two panels is saved once: after the first it has NoFocus and is skipped.
    for (const auto& [control, policy] : m_covered)
        if (control)
            control->setFocusPolicy(policy);
    m_covered.clear();
    for (QWidget* panel : m_panels) {
        if (panel->isHidden())
            continue;
        const QRect over = panel->geometry();
        for (QWidget* control : m_client->findChildren<QWidget*>()) {
            if (control->focusPolicy() == Qt::NoFocus || panel->isAncestorOf(control) ||
                !stackedBelow(control, panel))
                continue;
            const QRect place(control->mapTo(m_client, QPoint(0, 0)), control->size());
            // A control that sticks out stays reachable: with a panel 200 wide at x 0, one at x
            // 150 and 60 wide is not covered.
            if (!over.contains(place))
                continue;
            m_covered.emplace_back(control, control->focusPolicy());
            control->setFocusPolicy(Qt::NoFocus);
        }
    }
}

bool Panels::stackedBelow(const QWidget* control, const QWidget* panel) const {
    const QWidget* outermost = control;
    // Stacking order compares only siblings, so climb to the client's direct child.
    while (outermost->parentWidget() && outermost->parentWidget() != m_client)
        outermost = outermost->parentWidget();
    // A raised child comes last among its parent's children.
    const QObjectList& stack = m_client->children();
    return stack.indexOf(outermost) < stack.indexOf(panel);
}

QWidget* Panels::firstControlOf(QWidget* panel) const {
    // Along the window's tab order from its start, as the keyboard goes.
    QWidget* start = m_client->window();
    // The chain is a ring; coming back to the window ends the search.
    for (QWidget* control = start->nextInFocusChain(); control && control != start;
         control = control->nextInFocusChain()) {
        if (panel->isAncestorOf(control) && takesTab(control))
            return control;
    }
    return nullptr;
}

} // namespace quellmark
