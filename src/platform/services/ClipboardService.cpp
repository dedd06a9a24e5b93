// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/ClipboardService.h"

#include "platform/services/SecretMarks.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTimer>
#include <array>

namespace quellmark {
namespace {

const QString kPlainText = QStringLiteral("text/plain");
// Our own entry beside the mark: the copy's token, which says "this very copy" and nothing about
// the text.
const QString kCopyToken = QStringLiteral("application/x-quellmark-copy-token");
// How long Quit waits at most for the compositor's answer to a clear; it comes in milliseconds
// unless the compositor refused the clear, when no answer comes.
constexpr std::chrono::milliseconds kClearAnswerLimit{2000};

QByteArray newToken() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()),
                      static_cast<qsizetype>(sizeof words))
        .toHex();
}

// A password on offer. The platform asks it for its data each time another program pastes, so
// once withheld it still stands as the clipboard's owner but answers every request with nothing.
class SecretMimeData final : public QMimeData {
public:
    SecretMimeData(const QString& text, QByteArray token)
        : m_text(text)
        , m_token(std::move(token)) {}

    const QByteArray& token() const { return m_token; }
    void withhold() {
        m_withheld = true;
        m_text = QString();
        // Whatever the platform stored beside our own answers (Qt's Wayland client adds a UTF-8
        // twin of the text) goes too.
        clear();
    }

    QStringList formats() const override {
        QStringList all{kPlainText};
        for (const ClipboardMark& mark : secretClipboardMarks())
            all << mark.format;
        return all << kCopyToken;
    }
    bool hasFormat(const QString& format) const override { return formats().contains(format); }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override {
        if (m_withheld)
            return {};
        if (format == kPlainText)
            return type.id() == QMetaType::QByteArray ? QVariant(m_text.toUtf8())
                                                      : QVariant(m_text);
        for (const ClipboardMark& mark : secretClipboardMarks()) {
            if (format == mark.format)
                return mark.value;
        }
        if (format == kCopyToken)
            return m_token;
        return {};
    }

private:
    QString m_text;
    QByteArray m_token;
    bool m_withheld = false;
};

} // namespace

void QtClipboardService::Clear() {
    QGuiApplication::clipboard()->clear();
}

void QtClipboardService::SetText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QByteArray QtClipboardService::SetSecretText(const QString& text) {
    QByteArray token = newToken();
    m_secret = new SecretMimeData(text, token);
    QGuiApplication::clipboard()->setMimeData(m_secret); // the clipboard takes ownership
    return token;
}

bool QtClipboardService::HoldsSecretText(const QByteArray& token) const {
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    if (!held)
        return false;
    // Our own copy, still owned by this process: asked directly, since a withheld one answers
    // nobody.
    if (const auto* ours = dynamic_cast<const SecretMimeData*>(held))
        return ours->token() == token;
    // The list of formats first: what another program copied since is never fetched whole.
    return held->hasFormat(kCopyToken) && held->hasFormat(secretClipboardMarks().front().format) &&
           held->data(kCopyToken) == token;
}

void QtClipboardService::WithholdSecretText(const QByteArray& token) {
    // The clipboard hands back the very object it was given while this process owns it.
    if (!m_secret || QGuiApplication::clipboard()->mimeData() != m_secret)
        return;
    auto* ours = static_cast<SecretMimeData*>(m_secret.data());
    if (ours->token() == token)
        ours->withhold();
}

void QtClipboardService::WaitForClear() {
    QEventLoop wait;
    if (ClearNeedsFreshInput()) {
        // A Wayland compositor that finds a client gone drops what it had not read from it yet,
        // and the program would end with its clear unread: mutter would take the copy for lost
        // and offer its snapshot. It answers a clear by telling the focused window that the
        // clipboard is empty; Qt shows our own copy until then.
        QClipboard* clipboard = QGuiApplication::clipboard();
        QObject::connect(clipboard, &QClipboard::dataChanged, &wait, [clipboard, &wait] {
            const QMimeData* held = clipboard->mimeData();
            if (!held || held->formats().isEmpty())
                wait.quit();
        });
        QTimer::singleShot(kClearAnswerLimit, &wait, &QEventLoop::quit);
    } else {
        // Qt sends what waits for the window system when its event loop is about to wait; one
        // pass of a loop that may wait sends it.
        QTimer::singleShot(0, &wait, &QEventLoop::quit);
    }
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

bool QtClipboardService::ClearNeedsFreshInput() const {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace quellmark
