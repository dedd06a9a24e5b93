// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/LineEditAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

namespace quellmark {
namespace {

bool hidesText(const QLineEdit* box) {
    return box->echoMode() != QLineEdit::Normal;
}

// What assistive technology may know of `text` in `box`: the text itself in a plain box, one
// mask per character where the box shows masks, nothing where it shows nothing.
QString readable(const QLineEdit* box, const QString& text) {
    switch (box->echoMode()) {
    case QLineEdit::Normal:
        return text;
    case QLineEdit::NoEcho:
        return {};
    case QLineEdit::Password:
    case QLineEdit::PasswordEchoOnEdit:
        break;
    }
    return QString(text.size(), QChar(kReaderMask));
}

class LineEditInterface final : public QAccessibleWidget,
                                public QAccessibleTextInterface,
                                public QAccessibleEditableTextInterface {
public:
    explicit LineEditInterface(QLineEdit* box)
        : QAccessibleWidget(box, QAccessible::EditableText) {
        addControllingSignal(QStringLiteral("textChanged(QString)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(kind);
    }

    void setText(QAccessible::Text kind, const QString& text) override {
        if (kind != QAccessible::Value) {
            QAccessibleWidget::setText(kind, text);
            return;
        }
        change(text);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (box()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        state.passwordEdit = hidesText(box());
        state.selectableText = true;
        return state;
    }

    // Selection and caret: offsets count characters, which the masks keep one for one.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !box()->hasSelectedText() || shown().isEmpty())
            return;
        *startOffset = box()->selectionStart();
        *endOffset = *startOffset + box()->selectionLength();
    }
    int selectionCount() const override {
        return box()->hasSelectedText() && !shown().isEmpty() ? 1 : 0;
    }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            box()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0)
            box()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override {
        if (startOffset > endOffset)
            return {};
        return shown().mid(startOffset, endOffset - startOffset);
    }
    // A box holds one line. Qt's own search for the pieces around an offset can loop for ever
    // at some offsets, so the pieces are found here: a character, a word (a run of blanks or of
    // other characters), or the whole line for every larger piece.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override {
        int start = -1;
        int end = -1;
        if (!pieceAt(caretIfAsked(offset), boundary, &start, &end) || start == 0)
            return none(startOffset, endOffset);
        return piece(start - 1, boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override {
        int start = -1;
        int end = -1;
        if (!pieceAt(caretIfAsked(offset), boundary, &start, &end) || end >= characterCount())
            return none(startOffset, endOffset);
        return piece(end, boundary, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        return piece(caretIfAsked(offset), boundary, startOffset, endOffset);
    }
    int characterCount() const override { return int(shown().size()); }

    QRect characterRect(int offset) const override {
        const QString onScreen = box()->displayText();
        if (offset < 0 || offset >= onScreen.size() || shown().isEmpty())
            return {};
        // Measured from the caret, whose place Qt tells, along the text the box draws.
        const QFontMetrics metrics(box()->font());
        const QRect caret = box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int x = caret.center().x() + metrics.horizontalAdvance(onScreen.left(offset)) -
                      metrics.horizontalAdvance(onScreen.left(box()->cursorPosition()));
        const QRect rect(x, caret.top(), metrics.horizontalAdvance(onScreen.at(offset)),
                         caret.height());
        return QRect(box()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        box()->setCursorPosition(endIndex);
        box()->setCursorPosition(startIndex);
    }
    // A box has no attributes of its own: one run, the whole text.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = count;
        return {};
    }

    void deleteText(int startOffset, int endOffset) override {
        change(box()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString& text) override {
        change(box()->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        change(box()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    QLineEdit* box() const { return static_cast<QLineEdit*>(widget()); }
    QString shown() const { return readable(box(), box()->text()); }
    // -2 asks for the text at the caret.
    int caretIfAsked(int offset) const { return offset == -2 ? cursorPosition() : offset; }

    static QString none(int* startOffset, int* endOffset) {
        *startOffset = *endOffset = -1;
        return {};
    }

    QString piece(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                  int* endOffset) const {
        if (!pieceAt(offset, boundary, startOffset, endOffset))
            return none(startOffset, endOffset);
        return text(*startOffset, *endOffset);
    }

    // The piece holding `offset`; at the end of the text, the last piece (a reader asks there
    // for the line the caret is on).
    bool pieceAt(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const {
        const QString all = shown();
        const int count = int(all.size());
        if (offset < 0 || offset > count || count == 0)
            return false;
        switch (boundary) {
        case QAccessible::CharBoundary:
            if (offset == count)
                return false;
            *start = offset;
            *end = offset + 1;
            return true;
        case QAccessible::WordBoundary: {
            const int at = offset == count ? count - 1 : offset;
            const bool blank = all.at(at).isSpace();
            *start = at;
            while (*start > 0 && all.at(*start - 1).isSpace() == blank)
                --*start;
            *end = at + 1;
            while (*end < count && all.at(*end).isSpace() == blank)
                ++*end;
            return true;
        }
        case QAccessible::SentenceBoundary:
        case QAccessible::ParagraphBoundary:
        case QAccessible::LineBoundary:
        case QAccessible::NoBoundary:
            break;
        }
        *start = 0;
        *end = count;
        return true;
    }

    // As typing would: not in a box the user cannot type in, and only what its validator takes.
    void change(QString text) {
        if (box()->isReadOnly() || !box()->isEnabled())
            return;
        if (const QValidator* validator = box()->validator()) {
            int position = 0;
            if (validator->validate(text, position) != QValidator::Acceptable)
                return;
        }
        box()->setText(text);
    }
};

QAccessibleInterface* lineEditInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("QLineEdit"))
        if (auto* box = qobject_cast<QLineEdit*>(object))
            return new LineEditInterface(box);
    return nullptr;
}

QAccessible::UpdateHandler nextHandler = nullptr;

void maskingHandler(QAccessibleEvent* event);

// On to the handler installed before, or to the platform (the AT-SPI bridge) when there was none:
// Qt delivers there itself only while no handler is installed.
void deliver(QAccessibleEvent* event) {
    if (nextHandler) {
        nextHandler(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&maskingHandler);
}

// The last control a screen reader was told has the focus.
QPointer<QObject> toldFocus;

// A box taking the focus by Tab moves its caret and selects its text before Qt tells that it
// has the focus. A reader takes the caret's move for the focus arriving, silently, and then
// hears the focus as news of nothing: the box is never read. Until the focus is told, the
// reader learns the caret and selection from the box itself when it reads it.
bool aheadOfFocus(QAccessibleEvent* event) {
    if (event->type() == QAccessible::Focus) {
        toldFocus = event->object();
        return false;
    }
    if (event->type() != QAccessible::TextCaretMoved &&
        event->type() != QAccessible::TextSelectionChanged)
        return false;
    auto* box = qobject_cast<QLineEdit*>(event->object());
    return box && box->hasFocus() && toldFocus != box;
}

QLineEdit* hidingBox(QAccessibleEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(event->object());
    return box && hidesText(box) ? box : nullptr;
}

void maskingHandler(QAccessibleEvent* event) {
    // Qt has already applied a list's change to its cache of rows before it called this
    // handler, and would apply it once more, mixing up its rows, if the event went through
    // updateAccessibility() again. The AT-SPI bridge (Qt 6.4) does nothing with it; a screen
    // reader asks for the rows afresh.
    if (event->type() == QAccessible::TableModelChanged && !nextHandler)
        return;
    if (aheadOfFocus(event))
        return;
    QLineEdit* box = hidingBox(event);
    if (!box) {
        deliver(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent masked(box, inserted->changePosition(),
                                          readable(box, inserted->textInserted()));
        masked.setCursorPosition(inserted->cursorPosition());
        if (box->echoMode() != QLineEdit::NoEcho)
            deliver(&masked);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent masked(box, removed->changePosition(),
                                          readable(box, removed->textRemoved()));
        masked.setCursorPosition(removed->cursorPosition());
        if (box->echoMode() != QLineEdit::NoEcho)
            deliver(&masked);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent masked(box, updated->changePosition(),
                                          readable(box, updated->textRemoved()),
                                          readable(box, updated->textInserted()));
        masked.setCursorPosition(updated->cursorPosition());
        if (box->echoMode() != QLineEdit::NoEcho)
            deliver(&masked);
        return;
    }
    default:
        // Caret and selection events carry offsets only.
        deliver(event);
        return;
    }
}

} // namespace

void installLineEditAccessibility() {
    static bool factoryInstalled = false;
    if (!factoryInstalled) {
        // Later factories are asked first, so this one comes before Qt's own.
        QAccessible::installFactory(&lineEditInterface);
        factoryInstalled = true;
    }
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&maskingHandler);
    if (previous != &maskingHandler)
        nextHandler = previous;
}

} // namespace quellmark
