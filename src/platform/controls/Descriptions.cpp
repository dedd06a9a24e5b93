// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/Descriptions.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace quellmark {
namespace {

constexpr char kHint[] = "quellmark_hint";

class HintBack final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            auto* control = static_cast<QWidget*>(watched);
            control->setAccessibleDescription(control->property(kHint).toString());
            control->removeEventFilter(this);
        }
        return false;
    }
};

HintBack* hintBack() {
    static HintBack* one = new HintBack(QCoreApplication::instance());
    return one;
}

} // namespace

void describeWith(QWidget* control, const QString& hint) {
    control->setProperty(kHint, hint);
    control->setAccessibleDescription(hint);
}

void tellResult(QWidget* control, const QString& result) {
    control->setAccessibleDescription(result);
    // Installed once however many results come: a second install only moves it to the front.
    control->installEventFilter(hintBack());
}

} // namespace quellmark
