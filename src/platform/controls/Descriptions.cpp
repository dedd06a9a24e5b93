// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/Descriptions.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QWidget>

namespace quellmark {
namespace {

constexpr char kNoticeName[] = "quellmark_notice";

// Nothing on screen: no size worth drawing, no background, no mouse, no focus.
class Notice final : public QWidget {
public:
    explicit Notice(QWidget* window)
        : QWidget(window) {
        setObjectName(QLatin1String(kNoticeName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 1, 1);
    }
};

// Notice has no Q_OBJECT, so Qt asks for it under the class name QWidget, which plain widgets
// share; the object name singles it out. Null leaves every other object to the remaining
// factories.
QAccessibleInterface* noticeInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("QWidget") && object->objectName() == QLatin1String(kNoticeName))
        if (auto* notice = qobject_cast<QWidget*>(object))
            return new QAccessibleWidget(notice, QAccessible::Notification);
    return nullptr;
}

} // namespace

void describeWith(QWidget* control, const QString& hint) {
    control->setAccessibleDescription(hint);
}

void makeNotice(QWidget* window) {
    if (window->findChild<QWidget*>(QLatin1String(kNoticeName), Qt::FindDirectChildrenOnly))
        return;
    static bool factoryInstalled = false;
    if (!factoryInstalled) {
        // Factories serve the whole process, so one installation covers the notices of all
        // windows.
        QAccessible::installFactory(&noticeInterface);
        factoryInstalled = true;
    }
    auto* notice = new Notice(window);
    notice->setAccessibleName(QStringLiteral("Notice"));
    // An explicit hide keeps the notice from appearing along with its window, which would have it
    // spoken before there is a message.
    notice->hide();
}

void announce(QWidget* window, const QString& message) {
    makeNotice(window);
    auto* notice =
        window->findChild<QWidget*>(QLatin1String(kNoticeName), Qt::FindDirectChildrenOnly);
    // Showing a widget that is already visible does nothing, so a second message would go unspoken
    // without this. The name is set in between, ready when the notice shows.
    notice->hide();
    notice->setAccessibleName(message);
    notice->show();
}

} // namespace quellmark
