// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FormControls.h"

#include "app/Form1.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quellmark::testing {
namespace {

// The window's objects by name; a name that more than one of them has maps to null.
class Named final {
public:
    // Walks all descendants of the form, at any depth, and files them by object name. Objects
    // without a name cannot be asked for and are left out.
    explicit Named(Form1& form) {
        for (QObject* object : form.findChildren<QObject*>()) {
            const QString name = object->objectName();
            if (name.isEmpty())
                continue;
            const auto found = m_objects.constFind(name);
            // The first object with a name is stored and a second one replaces it with null; a
            // third finds the null entry and leaves it null. Repeats are no error at this point,
            // since Qt itself gives inner widgets the same name, such as the viewports of scroll
            // areas. They matter only when get() is asked for such a name.
            m_objects.insert(name, found == m_objects.constEnd() ? object : nullptr);
        }
    }

    // Returns the one object with this name as the wanted type, and never null: a missing name, a
    // repeated name and a wrong type each end the test program with a message of their own.
    template <typename Control> Control* get(const char* name) const {
        const auto found = m_objects.constFind(QLatin1String(name));
        if (found == m_objects.constEnd())
            qFatal("the window has no control named %s", name);
        if (!found.value())
            qFatal("the window has more than one control named %s", name);
        // The cast also accepts a class derived from Control, so only an unrelated type is
        // refused.
        auto* control = qobject_cast<Control*>(found.value());
        if (!control)
            qFatal("the window's %s is a %s, not a %s", name,
                   found.value()->metaObject()->className(), Control::staticMetaObject.className());
        return control;
    }

private:
    // The pointers are borrowed from the form, which owns the objects, and the map is not updated
    // when the form gains or loses children.
    QHash<QString, QObject*> m_objects;
};

} // namespace

// Looks up every control once and returns plain pointers to them. They stay valid only as long as
// the form and its controls live, so a test that opens a new window has to call this again.
FormControls controlsOf(Form1& form) {
    const Named named(form);
    FormControls controls{};
// The member and the object name come from the same word, so the two cannot drift apart:
// QUELLMARK_CONTROL(QLabel, Label1) becomes controls.Label1 = named.get<QLabel>("Label1"). A
// control renamed in the window alone stops at run time with its name in the message.
#define QUELLMARK_CONTROL(type, name) controls.name = named.get<type>(#name)
    QUELLMARK_CONTROL(QGroupBox, Frame1);
    QUELLMARK_CONTROL(QGroupBox, Frame2);
    QUELLMARK_CONTROL(QGroupBox, Frame3);
    QUELLMARK_CONTROL(QGroupBox, Frame6);
    QUELLMARK_CONTROL(QGroupBox, Frame7);
    QUELLMARK_CONTROL(QGroupBox, Frame8);
    QUELLMARK_CONTROL(ListBox, List1);
    QUELLMARK_CONTROL(ListBox, List2);
    QUELLMARK_CONTROL(ListBox, List3);
    QUELLMARK_CONTROL(ListBox, List4);
    QUELLMARK_CONTROL(ListBox, List5);
    QUELLMARK_CONTROL(QLineEdit, Text1);
    QUELLMARK_CONTROL(QLineEdit, Text2);
    QUELLMARK_CONTROL(QPlainTextEdit, Text3);
    QUELLMARK_CONTROL(QLineEdit, Text4);
    QUELLMARK_CONTROL(QLineEdit, Text5);
    QUELLMARK_CONTROL(QPushButton, Command1);
    QUELLMARK_CONTROL(QPushButton, Command2);
    QUELLMARK_CONTROL(QPushButton, Command3);
    QUELLMARK_CONTROL(QPushButton, Command4);
    QUELLMARK_CONTROL(QPushButton, Command5);
    QUELLMARK_CONTROL(QPushButton, Command6);
    QUELLMARK_CONTROL(QPushButton, Command7);
    QUELLMARK_CONTROL(QPushButton, Command8);
    QUELLMARK_CONTROL(QPushButton, Command9);
    QUELLMARK_CONTROL(QPushButton, Command10);
    QUELLMARK_CONTROL(QPushButton, Command11);
    QUELLMARK_CONTROL(QPushButton, Command12);
    QUELLMARK_CONTROL(QPushButton, Command13);
    QUELLMARK_CONTROL(QPushButton, Command14);
    QUELLMARK_CONTROL(QPushButton, Command15);
    QUELLMARK_CONTROL(QPushButton, Command16);
    QUELLMARK_CONTROL(QPushButton, Command17);
    QUELLMARK_CONTROL(QPushButton, Command18);
    QUELLMARK_CONTROL(QPushButton, Command29);
    QUELLMARK_CONTROL(QLabel, Label1);
    QUELLMARK_CONTROL(QLabel, Label2);
    QUELLMARK_CONTROL(QLabel, Label3);
    QUELLMARK_CONTROL(QLabel, Label4);
    QUELLMARK_CONTROL(QLabel, Label5);
    QUELLMARK_CONTROL(QLabel, Label6);
    QUELLMARK_CONTROL(QLabel, Label7);
    QUELLMARK_CONTROL(QLabel, Label8);
    QUELLMARK_CONTROL(QLabel, Label9);
    QUELLMARK_CONTROL(QLabel, Label10);
    QUELLMARK_CONTROL(QLabel, Label11);
    QUELLMARK_CONTROL(QLabel, Label12);
    QUELLMARK_CONTROL(QLabel, Label13);
    QUELLMARK_CONTROL(QLabel, Label14);
    QUELLMARK_CONTROL(QLabel, Label22);
    QUELLMARK_CONTROL(QMenu, mnuHelp);
    QUELLMARK_CONTROL(QAction, mnuLoadHelp);
    QUELLMARK_CONTROL(QAction, mnuDisclaimer);
    QUELLMARK_CONTROL(QMenu, mnuExit);
    QUELLMARK_CONTROL(QAction, mnuQuit);
    QUELLMARK_CONTROL(QFrame, keyringWait);
    QUELLMARK_CONTROL(QLabel, keyringWaitText);
    QUELLMARK_CONTROL(QPushButton, keyringWaitCancel);
#undef QUELLMARK_CONTROL
    // Taken straight from the form's own member instead of being looked up by name, so the checks
    // in get() do not apply to it.
    controls.CDialog1 = &form.CDialog1;
    return controls;
}

} // namespace quellmark::testing
