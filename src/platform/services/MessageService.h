// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace quellmark {

// Every message of the program: a modal box with the prompt, one OK button and the program's
// title. Handlers only ever go through this seam, so tests can read what was shown.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual void MsgBox(const QString& prompt) = 0;
};

class QtMessageService final : public MessageService {
public:
    explicit QtMessageService(QWidget* parent = nullptr);
    void setParent(QWidget* parent) { m_parent = parent; }
    void MsgBox(const QString& prompt) override;

private:
    QWidget* m_parent;
};

} // namespace quellmark
