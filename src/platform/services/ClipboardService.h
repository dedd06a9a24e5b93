// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quellmark {

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void Clear() = 0;
    virtual void SetText(const QString& text) = 0;
    // Plain text marked secret for clipboard managers, so that those that honour the mark keep
    // it out of their history.
    virtual void SetSecretText(const QString& text) = 0;
    // True while the clipboard holds this text with the secret mark, as SetSecretText left it:
    // anything copied since, by this program or another, holds something else.
    virtual bool HoldsSecretText(const QString& text) const = 0;
};

// The system clipboard; SetText leaves plain text as its only format, SetSecretText plain text
// and the mark.
class QtClipboardService final : public ClipboardService {
public:
    void Clear() override;
    void SetText(const QString& text) override;
    void SetSecretText(const QString& text) override;
    bool HoldsSecretText(const QString& text) const override;
};

} // namespace quellmark
