// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QPointer>
#include <QString>

namespace quellmark {

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void Clear() = 0;
    virtual void SetText(const QString& text) = 0;
    // Plain text marked secret for clipboard managers, so that those that honour the mark keep
    // it out of their history. Returns the copy's token: random, so that the clipboard can tell
    // this copy from any other without anyone keeping the text.
    virtual QByteArray SetSecretText(const QString& text) = 0;
    // True while the clipboard holds the copy that SetSecretText answered with this token:
    // anything copied since, by this program or another, holds something else.
    virtual bool HoldsSecretText(const QByteArray& token) const = 0;
    // The held copy, if it is this one, stays on offer but hands out nothing from now on, and
    // the program no longer holds its text.
    virtual void WithholdSecretText(const QByteArray& token) = 0;
    // For a program about to end: waits, briefly, until the desktop has taken the last Clear.
    virtual void WaitForClear() = 0;
    // True where the desktop may refuse a clear from a window that is not active or has had no
    // input since the copy (GNOME on Wayland), and takes a refused clear as the copy's end,
    // offering a snapshot of its text in its place.
    virtual bool ClearNeedsFreshInput() const = 0;
};

// The system clipboard; SetText leaves plain text as its only format, SetSecretText plain text,
// the mark and the token.
class QtClipboardService final : public ClipboardService {
public:
    void Clear() override;
    void SetText(const QString& text) override;
    QByteArray SetSecretText(const QString& text) override;
    bool HoldsSecretText(const QByteArray& token) const override;
    void WithholdSecretText(const QByteArray& token) override;
    void WaitForClear() override;
    bool ClearNeedsFreshInput() const override;

private:
    // The last secret copy this service put on the clipboard; the clipboard owns it, and
    // deletes it once something else takes its place.
    QPointer<QMimeData> m_secret;
};

} // namespace quellmark
