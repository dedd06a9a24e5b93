// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quellmark {

// The username and password boxes of one workspace, as the handlers see them: text read and
// written at the moment the handler asks, so the boxes themselves stay the only copy.
class LoginBoxes {
public:
    virtual ~LoginBoxes() = default;
    virtual QString username() const = 0;
    virtual QString password() const = 0;
    virtual void setUsername(const QString& text) = 0;
    virtual void setPassword(const QString& text) = 0;
};

} // namespace quellmark
