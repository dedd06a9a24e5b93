// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/FrameAccessibility.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QList>

namespace quellmark {
namespace {

QString withoutAccessKeyMarker(const QString& caption) {
    QString read;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            // "&&" shows one ampersand; a single one marks the access key and is not read.
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                read += caption.at(++i);
            continue;
        }
        read += caption.at(i);
    }
    return read;
}

constexpr char kNeverShown[] = "quellmark_neverShownToReaders";

// Qt's own interface for a group box names a frame that has no caption after the frame it lies
// in (it borrows the title of a group box parent as if it were a label), and lists every child
// widget, also those that are never on screen.
class FrameInterface final : public QAccessibleWidget {
public:
    explicit FrameInterface(QGroupBox* frame)
        : QAccessibleWidget(frame, QAccessible::Grouping) {}

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        const QString name = widget()->accessibleName();
        if (!name.isEmpty())
            return name;
        return withoutAccessKeyMarker(static_cast<QGroupBox*>(widget())->title());
    }

    int childCount() const override { return int(offered().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = offered();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        return int(offered().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    // The same children as Qt's own interface offers, less those never shown.
    QList<QWidget*> offered() const {
        QList<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && !child->property(kNeverShown).toBool())
                children.append(child);
        }
        return children;
    }
};

QAccessibleInterface* frameInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("QGroupBox"))
        if (auto* frame = qobject_cast<QGroupBox*>(object))
            return new FrameInterface(frame);
    return nullptr;
}

} // namespace

void installFrameAccessibility() {
    // Later factories are asked first, so this one comes before Qt's own.
    QAccessible::installFactory(&frameInterface);
}

void neverShownToReaders(QWidget* control) {
    control->setProperty(kNeverShown, true);
}

} // namespace quellmark
