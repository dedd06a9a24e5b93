// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/services/ClipboardService.h"
#include "platform/services/FileDialogService.h"
#include "platform/services/MessageService.h"
#include "platform/services/ShellService.h"

#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

namespace quellmark::testing {

// Records each prompt instead of showing a box.
class RecordingMessages final : public MessageService {
public:
    void MsgBox(const QString& prompt) override { shown << prompt; }
    QStringList shown;
};

// Every effect of a handler, in the order it happened, written by the services that share it.
struct EffectLog {
    QStringList events;
};

// Writes each prompt into an effect log, as "say:" and the prompt, instead of showing a box.
class LoggedMessages final : public MessageService {
public:
    explicit LoggedMessages(EffectLog& log)
        : m_log(log) {}
    void MsgBox(const QString& prompt) override { m_log.events << QStringLiteral("say:") + prompt; }

private:
    EffectLog& m_log;
};

// Answers each dialog with the next scripted name, or a cancel; records every request.
class ScriptedFileDialogs final : public FileDialogService {
public:
    void queueFile(const QString& path) { m_answers.push_back(Answer{false, path}); }
    void queueCancel() { m_answers.push_back(Answer{true, {}}); }
    std::optional<QString> getOpenFileName(const FileDialogRequest& request) override;
    std::optional<QString> getSaveFileName(const FileDialogRequest& request) override;

    struct Shown {
        bool save;
        FileDialogRequest request;
    };
    std::vector<Shown> shown;

private:
    std::optional<QString> answer(bool save, const FileDialogRequest& request);
    struct Answer {
        bool cancel;
        QString path;
    };
    std::deque<Answer> m_answers;
};

// Records what would have gone to the desktop: addresses exactly as handed over, each answered
// with `outcome`.
class RecordingShell final : public ShellService {
public:
    OpenOutcome openAddress(const QString& address, const WhenNotOpened&) override {
        addresses << address;
        return outcome;
    }
    bool openLocalFile(const QString& path, const WhenNotOpened&) override {
        localFiles << path;
        return localFileOpens;
    }
    QStringList addresses;
    QStringList localFiles;
    OpenOutcome outcome = OpenOutcome::Opened;
    bool localFileOpens = true;
};

// Records the clipboard calls in order ("clear", "set:<text>", "secret:<text>", "withhold") and
// holds what the last of them left. Each secret copy gets the next token of a count.
class RecordingClipboard final : public ClipboardService {
public:
    void Clear() override {
        calls << QStringLiteral("clear");
        m_secret.reset();
    }
    void SetText(const QString& text) override {
        calls << QStringLiteral("set:") + text;
        m_secret.reset();
    }
    QByteArray SetSecretText(const QString& text) override {
        calls << QStringLiteral("secret:") + text;
        m_secret = QByteArray::number(++m_copies);
        return *m_secret;
    }
    bool HoldsSecretText(const QByteArray& token) const override { return m_secret == token; }
    void WithholdSecretText(const QByteArray& token) override {
        if (m_secret == token)
            calls << QStringLiteral("withhold");
    }
    void WaitForClear() override {}
    bool ClearNeedsFreshInput() const override { return clearNeedsFreshInput; }
    QStringList calls;
    // As on GNOME under Wayland.
    bool clearNeedsFreshInput = false;

private:
    std::optional<QByteArray> m_secret;
    int m_copies = 0;
};

} // namespace quellmark::testing
