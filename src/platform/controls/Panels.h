// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <map>
#include <utility>
#include <vector>

class QWidget;

namespace quellmark {

// Panels that a window shows over its other controls (a frame raised in front of them). A shown
// panel takes the keyboard over: focus moves into it, Tab and Shift+Tab pass over every control
// that lies wholly beneath it, as they pass over hidden ones, and hiding it gives the focus back
// to what had it when the panel was shown. The window's tab order is otherwise kept.
class Panels final : public QObject {
public:
    // The panels are children of `client`; a panel lies over whatever is stacked beneath it.
    Panels(QWidget* client, std::vector<QWidget*> panels, QObject* parent = nullptr);

    void show(QWidget* panel);
    void hide(QWidget* panel);

    // Whether the keyboard passes over `control` because a shown panel covers it.
    bool covered(const QWidget* control) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls beneath the shown panels take no focus; all others get theirs back.
    void cover();
    bool stackedBelow(const QWidget* control, const QWidget* panel) const;
    QWidget* firstControlOf(QWidget* panel) const;

    QWidget* m_client;
    std::vector<QWidget*> m_panels;
    std::map<QWidget*, QPointer<QWidget>> m_openers;
    std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> m_covered;
    // The last control of the client to have had the focus: a menu holds the focus while its
    // command runs, and the focus goes back to the control when the panel is hidden.
    QPointer<QWidget> m_lastFocus;
};

} // namespace quellmark
