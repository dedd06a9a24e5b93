// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FormFixture.h"

#include "app/DataFiles.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace quellmark::testing {

FormFixture::FormFixture() = default;

FormFixture::~FormFixture() {
    if (m_form) {
        // Let the window go the way the program lets it go.
        m_form->mnuQuit_Click();
    }
}

void FormFixture::writeFile(const QString& name, const QByteArray& bytes) const {
    QFile file(QDir(folder()).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(file.fileName()));
}

void FormFixture::copyShippedData() const {
    QList<const char*> names(std::begin(kDataFiles), std::end(kDataFiles));
    names << "index.html";
    for (const char* name : names) {
        QFile source(QDir(QStringLiteral(QUELLMARK_SOURCE_DATA_DIR)).filePath(QLatin1String(name)));
        if (!source.open(QIODevice::ReadOnly))
            qFatal("missing shipped data file %s", name);
        writeFile(QLatin1String(name), source.readAll());
    }
}

Form1& FormFixture::open() {
    return openIn(folder());
}

Form1& FormFixture::openIn(const QString& programFolder) {
    Services services{messages, fileDialogs, shell, clipboard};
    if (passwordLifetime)
        services.passwordLifetime = *passwordLifetime;
    m_form = std::make_unique<Form1>(programFolder, services);
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qFatal("window not exposed");
    return *m_form;
}

void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

void selectEntry(ListBox& list, int row) {
    list.selectionModel()->setCurrentIndex(list.model()->index(row, 0),
                                           QItemSelectionModel::ClearAndSelect);
}

void selectRow(ListBox* list, int row) {
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

void doubleClickRow(ListBox* list, int row) {
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    // A real double-click: the press that selects, then the double-click event.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void typeInto(QLineEdit* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
}

QByteArray crlfLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n"; // Latin-1 and Windows-1252 agree on the separator
    return bytes;
}

} // namespace quellmark::testing
