// SPDX-License-Identifier: GPL-3.0-or-later
// Text boxes as assistive technology reads them, through Qt's accessibility interfaces in the
// process (the events they send: tests/app/reader_events.cpp; the window over the AT-SPI bus:
// tests/app/screen_reader.cpp). A password box gives away how many characters it holds, never
// which.
#include "platform/controls/LineEditAccessibility.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

using namespace quellmark;

namespace {

QString masks(qsizetype count) {
    return QString(count, QChar(kReaderMask));
}

const QString kPassword = QStringLiteral("Secr3t!x");

// Every text the interface offers for a box, from every question a screen reader asks.
QStringList everythingSaid(QAccessibleInterface* box) {
    QStringList said;
    for (const QAccessible::Text kind :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
        said << box->text(kind);
    QAccessibleTextInterface* text = box->textInterface();
    const int count = text->characterCount();
    said << text->text(0, count);
    for (int offset = 0; offset <= count; ++offset) {
        for (const QAccessible::TextBoundaryType boundary :
             {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary,
              QAccessible::SentenceBoundary, QAccessible::NoBoundary}) {
            int start = 0;
            int end = 0;
            said << text->textAtOffset(offset, boundary, &start, &end)
                 << text->textBeforeOffset(offset, boundary, &start, &end)
                 << text->textAfterOffset(offset, boundary, &start, &end);
        }
    }
    return said;
}

} // namespace

class LineEditAccessibilityTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void passwordBoxSaysHowManyNeverWhich();
    void plainBoxReadsWhole();
    void piecesAroundAnOffset_data();
    void piecesAroundAnOffset();
    void readerEditsPasswordBox();
    void readOnlyBoxRefusesReaderEdits();
};

void LineEditAccessibilityTest::initTestCase() {
    installLineEditAccessibility();
    installLineEditAccessibility();
}

void LineEditAccessibilityTest::passwordBoxSaysHowManyNeverWhich() {
    QLineEdit box;
    box.setEchoMode(QLineEdit::Password);
    box.setAccessibleName(QStringLiteral("Password:"));
    box.setText(kPassword);
    box.setSelection(2, 3);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(read && read->textInterface() && read->editableTextInterface());
    QCOMPARE(read->role(), QAccessible::EditableText);
    QVERIFY(read->state().passwordEdit);

    QAccessibleTextInterface* text = read->textInterface();
    QCOMPARE(text->characterCount(), kPassword.size());
    QCOMPARE(read->text(QAccessible::Value), masks(kPassword.size()));
    QCOMPARE(text->text(0, text->characterCount()), masks(kPassword.size()));
    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(3, QAccessible::LineBoundary, &start, &end),
             masks(kPassword.size()));
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(2, 5));
    // The selection's own text, as a reader asks for it.
    QCOMPARE(text->text(start, end), masks(3));
    for (const QString& said : everythingSaid(read)) {
        for (const QChar c : kPassword)
            QVERIFY2(!said.contains(c) || said == QLatin1String("Password:"), qPrintable(said));
    }
}

// A plain box is read whole: its whole text is one attribute run, so a reader that reads run by
// run does not lose the last character ("alic" for "alice").
void LineEditAccessibilityTest::plainBoxReadsWhole() {
    QLineEdit box;
    box.setText(QStringLiteral("alice"));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&box);
    QAccessibleTextInterface* text = read->textInterface();
    QVERIFY(!read->state().passwordEdit);
    QCOMPARE(read->text(QAccessible::Value), QStringLiteral("alice"));
    QCOMPARE(text->text(0, 5), QStringLiteral("alice"));
    int start = -1;
    int end = -1;
    for (int offset = 0; offset < 5; ++offset) {
        text->attributes(offset, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, 5));
    }
    QCOMPARE(text->textAtOffset(4, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("alice"));
    QVERIFY(text->characterRect(0).isValid());
}

void LineEditAccessibilityTest::piecesAroundAnOffset_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("boundary");
    QTest::addColumn<QStringList>("beforeAtAfter");
    const QString text = QStringLiteral("ab  cd");
    const auto row = [](const char* name, int offset, QAccessible::TextBoundaryType boundary,
                        QStringList pieces) {
        QTest::newRow(name) << offset << int(boundary) << pieces;
    };
    row("character", 1, QAccessible::CharBoundary, {"a", "b", " "});
    row("first character", 0, QAccessible::CharBoundary, {"", "a", "b"});
    row("after the last character", 6, QAccessible::CharBoundary, {"", "", ""});
    row("word", 1, QAccessible::WordBoundary, {"", "ab", "  "});
    row("blanks", 2, QAccessible::WordBoundary, {"ab", "  ", "cd"});
    row("last word, at the end", 6, QAccessible::WordBoundary, {"  ", "cd", ""});
    for (const auto& [name, boundary] : {std::pair{"line", QAccessible::LineBoundary},
                                         {"sentence", QAccessible::SentenceBoundary},
                                         {"paragraph", QAccessible::ParagraphBoundary},
                                         {"whole", QAccessible::NoBoundary}}) {
        for (const int offset : {0, 3, 6})
            QTest::addRow("%s at %d", name, offset)
                << offset << int(boundary) << QStringList{"", text, ""};
    }
}

// Every piece a reader asks for is found, at every offset (Qt's own search loops for ever at
// some), and in a password box the same pieces hold masks.
void LineEditAccessibilityTest::piecesAroundAnOffset() {
    QFETCH(int, offset);
    QFETCH(int, boundary);
    QFETCH(QStringList, beforeAtAfter);
    for (const bool password : {false, true}) {
        QLineEdit box;
        box.setText(QStringLiteral("ab  cd"));
        if (password)
            box.setEchoMode(QLineEdit::Password);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(&box)->textInterface();
        const auto type = QAccessible::TextBoundaryType(boundary);
        int start = 0;
        int end = 0;
        QStringList pieces{text->textBeforeOffset(offset, type, &start, &end),
                           text->textAtOffset(offset, type, &start, &end),
                           text->textAfterOffset(offset, type, &start, &end)};
        QStringList expected = beforeAtAfter;
        if (password) {
            // The masks are one word: blanks are masked too.
            if (type == QAccessible::WordBoundary)
                expected = {QString(), masks(6), QString()};
            else
                for (QString& piece : expected)
                    piece = masks(piece.size());
        }
        QCOMPARE(pieces, expected);
    }
}

// A screen reader's user may fill the box through the reader: it takes the text, and what it
// says back is masks again.
void LineEditAccessibilityTest::readerEditsPasswordBox() {
    QLineEdit box;
    box.setEchoMode(QLineEdit::Password);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&box);
    read->setText(QAccessible::Value, QStringLiteral("abc"));
    read->editableTextInterface()->insertText(3, QStringLiteral("de"));
    read->editableTextInterface()->deleteText(0, 1);
    QCOMPARE(box.text(), QStringLiteral("bcde"));
    QCOMPARE(read->text(QAccessible::Value), masks(4));
}

void LineEditAccessibilityTest::readOnlyBoxRefusesReaderEdits() {
    QLineEdit box;
    box.setText(QStringLiteral("kept"));
    box.setReadOnly(true);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(read->state().readOnly && !read->state().editable);
    read->setText(QAccessible::Value, QStringLiteral("changed"));
    read->editableTextInterface()->replaceText(0, 4, QStringLiteral("x"));
    QCOMPARE(box.text(), QStringLiteral("kept"));
}

QTEST_MAIN(LineEditAccessibilityTest)
#include "tst_line_edit_accessibility.moc"
