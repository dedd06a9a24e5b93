// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/EnterPresses.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>

namespace quellmark {
namespace {

class EnterPresses final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, which is masked out; with Shift, Ctrl or Alt
        // held the key goes on to the button as usual.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->isEnabled())
            return false;
        // A repeat is still swallowed below, so that it cannot travel on and set off a dialog's
        // default button.
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};

// One filter serves every button, since it keeps no state. The application object must exist
// before the first call, which makes it the parent.
EnterPresses* filter() {
    // Lives with the application, as the buttons it serves do.
    static EnterPresses* one = new EnterPresses(QCoreApplication::instance());
    return one;
}

} // namespace

void pressOnEnter(QAbstractButton* button) {
    button->installEventFilter(filter());
}

} // namespace quellmark
